#include "Platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include "Platform/StopSignals.h"

namespace platform {

int SocketLibraryStart(int wantMajor, int wantMinor, int* gotMajor, int* gotMinor) {
  // POSIX sockets need no start-up and grant whatever is asked.
  *gotMajor = wantMajor;
  *gotMinor = wantMinor;
  return 0;
}

void SocketLibraryRelease() {}

int SocketCreate() { return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }

int SocketBind(int fd, std::uint16_t port) {
  sockaddr_in addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(port);
  return ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ? 0 : -1;
}

int SocketLocalPort(int fd) {
  sockaddr_in addr;
  socklen_t len = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return -1;
  return ntohs(addr.sin_port);
}

int SocketListen(int fd, int backlog) { return ::listen(fd, backlog); }

int SocketAccept(int fd) {
  for (;;) {
    sockaddr_in peer;
    socklen_t len = sizeof peer;
    int c = ::accept4(fd, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_CLOEXEC);
    if (c < 0 && errno == EINTR) continue;
    return c;
  }
}

namespace {

// Acknowledgements wake no poll: a send waiting for room, and the closing
// drain, look at what the peer has taken this often.
constexpr int SendLookMs = 100;
constexpr int DrainLookMs = 50;
// A peer that sends without pause still lets the drain look at its clocks
// after this many bytes discarded.
constexpr int DrainDiscardRound = 65536;

// Bytes sent on the connection that the peer has not yet acknowledged, or
// -1 when the socket cannot say.
int Unacknowledged(int fd) {
  int n = 0;
  return ::ioctl(fd, SIOCOUTQ, &n) == 0 ? n : -1;
}

// One wait of a send that found no room, up to SendLookMs: acknowledgements
// wake no poll for room. Returns None when the send may try again, else why
// it fails (with the wait's errno in *failureErrno for Failed).
SendFailure WaitForThePeerToTake(int fd, int timeoutMs, SendProgress& seen, int* failureErrno) {
  // Only the peer taking bytes is progress: room alone may come from a
  // send buffer the system enlarged while the peer took nothing.
  int unacked = Unacknowledged(fd);
  if (unacked >= 0 && seen.unacked >= 0 && unacked < seen.unacked) seen.waitedMs = 0;
  seen.unacked = unacked;
  // A stop signal gives the send up rather than wait for a peer that reads
  // nothing: it is looked for with the signals held back, and the wait lets
  // them in, so one that comes in between still ends it.
  StopSignalsHeld held;
  if (held.ReceivedOrPending() != 0) return SendFailure::StopSignal;
  std::int64_t left = timeoutMs - seen.waitedMs;
  if (left <= 0) return SendFailure::TimedOut;
  if (left > SendLookMs) left = SendLookMs;
  pollfd p;
  p.fd = fd;
  p.events = POLLOUT;
  p.revents = 0;
  timespec wait;
  wait.tv_sec = static_cast<time_t>(left / 1000);
  wait.tv_nsec = static_cast<long>(left % 1000) * 1000000;
  const std::int64_t waitStart = MonotonicMs();
  int w = ::ppoll(&p, 1, &wait, &held.Before());
  int waitErrno = errno;
  seen.waitedMs += MonotonicMs() - waitStart;
  if (w < 0 && waitErrno != EINTR) {
    *failureErrno = waitErrno;
    return SendFailure::Failed;
  }
  return SendFailure::None;
}

}  // namespace

int SocketSendAll(int fd, const char* bytes, int n, int timeoutMs, SendProgress* progress,
                  SendFailure* why) {
  SendProgress thisSendOnly;
  SendProgress& seen = progress != nullptr ? *progress : thisSendOnly;
  SendFailure failure = SendFailure::None;
  int failureErrno = 0;
  int sent = 0;
  while (sent < n) {
    ssize_t r = ::send(fd, bytes + sent, static_cast<std::size_t>(n - sent),
                       MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r > 0) {
      sent += static_cast<int>(r);
      // Our own bytes raise the count: they are no fall. A socket that
      // cannot count takes a byte passed for progress instead.
      if (seen.unacked >= 0)
        seen.unacked += r;
      else
        seen.waitedMs = 0;
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      failure = WaitForThePeerToTake(fd, timeoutMs, seen, &failureErrno);
      if (failure == SendFailure::None) continue;
      break;
    }
    failure = SendFailure::Failed;
    failureErrno = r == 0 ? EPIPE : errno;
    break;
  }
  // Set here, after the signal mask is back (a handler run then may change
  // errno): the caller reads why the send failed from *why or errno.
  if (why != nullptr) *why = failure;
  if (failure == SendFailure::None) return n;
  errno = failure == SendFailure::StopSignal ? EINTR
          : failure == SendFailure::TimedOut ? ETIMEDOUT
                                             : failureErrno;
  return -1;
}

int SocketRecv(int fd, char* buffer, int n) {
  for (;;) {
    ssize_t r = ::recv(fd, buffer, static_cast<std::size_t>(n), 0);
    if (r < 0 && errno == EINTR) continue;
    return static_cast<int>(r);
  }
}

int SocketShutdown(int fd) { return ::shutdown(fd, SHUT_RDWR); }

unsigned SocketRoundTripUs(int fd) {
  tcp_info info;
  std::memset(&info, 0, sizeof info);
  socklen_t len = sizeof info;
  if (::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &len) != 0) return 0;
  // An older system may fill less than the whole structure.
  if (len < offsetof(tcp_info, tcpi_rtt) + sizeof info.tcpi_rtt) return 0;
  return info.tcpi_rtt;
}

int SocketFirstSignWithin(int fd, int timeoutMs, unsigned char* firstByte) {
  const std::int64_t deadline = MonotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
  // Once the peer has closed its sending side the socket stays readable:
  // from then on only a hang-up or an error ends the wait early.
  bool endSeen = false;
  for (;;) {
    std::int64_t left = deadline - MonotonicMs();
    if (left < 0) left = 0;
    pollfd p;
    p.fd = fd;
    p.events = endSeen ? 0 : POLLIN;
    p.revents = 0;
    int w = ::poll(&p, 1, static_cast<int>(left));
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return 0;  // nothing seen
    if (w == 0) return 0;
    // A peer that sent bytes and then reset (or closed before the greeting
    // came, which the greeting's bounce shows) has gone although a peek
    // would still find its first byte: the hang-up is looked for first.
    if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) return -1;
    char byte;
    ssize_t r = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r > 0) {
      *firstByte = static_cast<unsigned char>(byte);
      return 1;
    }
    if (r == 0) {
      endSeen = true;
      continue;
    }
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
  }
}

bool SocketGoneWithin(int fd, int timeoutMs) {
  const std::int64_t deadline = MonotonicMs() + (timeoutMs > 0 ? timeoutMs : 0);
  for (;;) {
    std::int64_t left = deadline - MonotonicMs();
    if (left < 0) left = 0;
    // No event asked for: only a hang-up or an error ends the wait.
    pollfd p;
    p.fd = fd;
    p.events = 0;
    p.revents = 0;
    int w = ::poll(&p, 1, static_cast<int>(left));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0;
  }
}

int SocketWaitReadableUnlessStopped(int fd, int timeoutMs) {
  const bool limited = timeoutMs >= 0;
  const std::int64_t deadline = MonotonicMs() + (limited ? timeoutMs : 0);
  for (;;) {
    pollfd p;
    p.fd = fd;
    p.events = POLLIN;
    p.revents = 0;
    // What has arrived is taken whether or not a stop came.
    int r = ::poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) {
      std::int64_t left = deadline - MonotonicMs();
      if (limited && left <= 0) return 0;
      // The stop signals are held back while they are looked for, and the
      // wait lets them in: one that comes in between still ends it.
      StopSignalsHeld held;
      if (held.ReceivedOrPending() != 0) {
        errno = EINTR;
        return -1;
      }
      timespec wait;
      wait.tv_sec = static_cast<time_t>(left / 1000);
      wait.tv_nsec = static_cast<long>(left % 1000) * 1000000;
      r = ::ppoll(&p, 1, limited ? &wait : nullptr, &held.Before());
      if (r < 0 && errno == EINTR) continue;  // looked at again above
      if (r < 0) return -1;
      if (r == 0) continue;
    }
    if (p.revents & POLLNVAL) {
      errno = EBADF;
      return -1;
    }
    return 1;  // data, a pending connection, the peer's end or an error to read
  }
}

void SocketDrainBeforeClose(int fd, int idleMs, int afterStopMs) {
  ::shutdown(fd, SHUT_WR);  // fails only on a connection already gone
  const std::int64_t start = MonotonicMs();
  // A stop signal that came before (the one that ended the run) shortens
  // the drain to afterStopMs; one during it ends it at once.
  const bool stoppedBefore = StopSignalReceived() != 0;
  std::int64_t lastProgress = start;
  int lastUnacked = -1;
  char discard[4096];
  for (;;) {
    // What the peer sends is discarded, and is no progress: a peer that
    // keeps sending but takes nothing must not hold the close.
    int discarded = 0;
    for (;;) {
      ssize_t r = ::recv(fd, discard, sizeof discard, MSG_DONTWAIT);
      if (r > 0) {
        discarded += static_cast<int>(r);
        if (discarded >= DrainDiscardRound && (idleMs > 0 || StopSignalReceived() != 0)) break;
        continue;
      }
      if (r < 0 && errno == EINTR) continue;
      if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      return;  // the peer closed, or the connection failed
    }
    if (idleMs <= 0) return;
    if (!stoppedBefore && StopSignalReceived() != 0) return;
    int unacked = Unacknowledged(fd);
    int unread = 0;
    if (unacked < 0 || ::ioctl(fd, FIONREAD, &unread) != 0) return;
    if (unacked == 0 && unread == 0) return;
    const std::int64_t now = MonotonicMs();
    if (lastUnacked >= 0 && unacked < lastUnacked) lastProgress = now;
    lastUnacked = unacked;
    std::int64_t end = lastProgress + idleMs;
    if (stoppedBefore && start + afterStopMs < end) end = start + afterStopMs;
    std::int64_t left = end - now;
    if (left <= 0) return;
    pollfd p;
    p.fd = fd;
    p.events = POLLIN;
    p.revents = 0;
    ::poll(&p, 1, static_cast<int>(left < DrainLookMs ? left : DrainLookMs));
  }
}

void SocketClose(int fd) {
  // A close cut short by a signal has still released the descriptor on
  // Linux: it is never retried.
  ::close(fd);
}

int SocketPair(int fds[2]) { return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds); }

int SocketConnect(int fd, const char* hostname, std::uint16_t port) {
  addrinfo hints;
  std::memset(&hints, 0, sizeof hints);
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(hostname, nullptr, &hints, &found) != 0 || found == nullptr) {
    errno = EHOSTUNREACH;
    return -1;
  }
  sockaddr_in addr;
  std::memcpy(&addr, found->ai_addr, sizeof addr);
  ::freeaddrinfo(found);
  addr.sin_port = htons(port);
  // Not retried on EINTR: the connection then goes on in the background.
  return ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 ? 0 : -1;
}

std::int64_t MonotonicMs() {
  timespec ts;
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SleepUntilMs(std::int64_t until) {
  for (;;) {
    std::int64_t left = until - MonotonicMs();
    if (left <= 0 || StopSignalReceived() != 0) return;
    ::poll(nullptr, 0, static_cast<int>(left));
  }
}

long ProcessId() { return static_cast<long>(::getpid()); }

}  // namespace platform
