/*
 * Wraps the platform socket calls for one connection or listener, printing failures to standard
 * error and keeping them in per-object state: ErrorString for the last message, _lastCallFailed
 * for Select and the RecvBlock forms, _sendFailure for sends and _lastRecvEnd for how a terminated
 * read ended. Constructing a socket tries to start the socket library the first time only. A
 * failed send blocks further sends until Adopt or Accept resets the state for a new connection.
 */
#include "BaseClasses/VarnexSocket.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>

#include "Platform/Socket.h"

bool VarnexSocket::InitializeSocketLibrary() {
  // Set before trying: a failed start-up is not retried.
  static bool alreadyInitialized = false;
  // After the first call, failed or not, every call returns true.
  if (alreadyInitialized) return true;
  alreadyInitialized = true;
  int major = 0;
  int minor = 0;
  int code = platform::SocketLibraryStart(1, 1, &major, &minor);
  if (code != 0) {
    std::cerr << "Failure in enabling socket library: error= " << code << std::endl;
    return false;
  }
  // A library that starts at a version other than 1.1 is released again and reported as a failure.
  if (major != 1 || minor != 1) {
    platform::SocketLibraryRelease();
    std::cerr << "Requested bad version of WinSock" << std::endl;
    std::cerr << "Request for version " << 1 << "." << 1 << " failed."
              << "Received version " << major << "." << minor << " instead." << std::endl;
    return false;
  }
  return true;
}

void VarnexSocket::Fail(const char* text) { ErrorString = text; }

VarnexSocket::VarnexSocket(bool openFD) {
  InitializeSocketLibrary();
  // Without openFD no descriptor is created here; Adopt or Accept can supply one later.
  if (!openFD) return;
  _socket = platform::SocketCreate();
  if (_socket == -1) {
    Fail("error in socket creation");
    std::cerr << ErrorString << std::endl;
  }
}

VarnexSocket::~VarnexSocket() { Close(); }

void VarnexSocket::Adopt(int fd) {
  Close();
  _socket = fd;
  ResetSends();
}

bool VarnexSocket::Bind(int port, bool reportFailure) {
  if (platform::SocketBind(_socket, static_cast<unsigned short>(port)) == 0) return true;
  // errno is saved before the stream write and restored before return, so the caller still sees
  // the bind error; reportFailure only silences the message.
  int err = errno;
  // A port in use (Linux 98, BSD 48) is what a port search expects.
  if (err != 98 && err != 48) {
    Fail("error in bind.  errno=");
    if (reportFailure)
      std::cerr << ErrorString << err << " (Port=" << port << ")" << std::endl;
  }
  errno = err;
  return false;
}

int VarnexSocket::LocalPort() const {
  return _socket == -1 ? -1 : platform::SocketLocalPort(_socket);
}

bool VarnexSocket::Listen(int queueSize) {
  if (platform::SocketListen(_socket, queueSize) == 0) return true;
  int err = errno;
  Fail("error in listen");
  std::cerr << ErrorString << err << std::endl;
  return false;
}

bool VarnexSocket::Select(int millisec_timeout) {
  _lastCallFailed = false;
  // A stop signal ends the wait (for a manager's connection) at once; the
  // caller looks for it and the run stops before its next firing.
  int r = platform::SocketWaitReadableUnlessStopped(_socket, millisec_timeout);
  if (r > 0) return true;
  // An interrupted wait returns false with _lastCallFailed still false, as a timeout does; only a
  // real error sets it.
  if (r < 0 && errno == EINTR) return false;
  if (r < 0) {
    int err = errno;
    _lastCallFailed = true;
    Fail("error in select");
    std::cerr << ErrorString << err << std::endl;
  }
  return false;
}

bool VarnexSocket::Accept(VarnexSocket& ret) {
  // Any connection ret already held is closed first, and its send state is reset so a failure on
  // the old connection does not block the new one.
  ret.Close();
  int c = platform::SocketAccept(_socket);
  if (c == -1) {
    Fail("error in accept: ");
    std::cerr << ErrorString << std::endl;
    return false;
  }
  ret._socket = c;
  ret.ResetSends();
  return true;
}

void VarnexSocket::ResetSends() {
  _sendFailure = SendFailure::None;
  _sendProgress = platform::SendProgress();
}

int VarnexSocket::Send(const char* buffer, int n) {
  // Once a send has failed, later calls return -1 without trying until ResetSends.
  if (_sendFailure != SendFailure::None || _socket == -1) return -1;
  SendFailure why = SendFailure::None;
  int r = platform::SocketSendAll(_socket, buffer, n, SendTimeoutMs, &_sendProgress, &why);
  if (r >= 0) return r;
  _sendFailure = why != SendFailure::None ? why : SendFailure::Failed;
  return -1;
}

int VarnexSocket::Recv(char* buffer, int n) {
  if (n <= 0) return 0;
  return platform::SocketRecv(_socket, buffer, n);
}

int VarnexSocket::RecvBlock(char* buffer, int n) {
  _lastCallFailed = false;
  int total = 0;
  // Stops early when the peer closes or an error occurs and returns what arrived: asking for 10
  // bytes and getting 4 then a close returns 4 with _lastCallFailed false.
  while (total < n) {
    int r = platform::SocketRecv(_socket, buffer + total, n - total);
    if (r < 0) _lastCallFailed = true;
    if (r <= 0) break;
    total += r;
  }
  return total;
}

int VarnexSocket::RecvBlock(char* buffer, int buflen, const char* endstr, int timeout_ms) {
  int total = 0;
  // buffer needs buflen + 1 bytes, since the byte after the last one read is always set to zero.
  buffer[0] = '\0';
  const int endlen = static_cast<int>(std::strlen(endstr));
  // With timeout_ms zero the deadline is now, so each wait is 0; with a negative one each wait is
  // -1.
  const std::int64_t deadline = platform::MonotonicMs() + (timeout_ms > 0 ? timeout_ms : 0);
  for (;;) {
    // The terminator test comes first, so a terminator that also fills the buffer reports
    // RecvTerminated: with "\r\n" and "OK\r\n" read, total is 4 and bytes 2 and 3 match.
    if (total >= endlen && std::memcmp(buffer + total - endlen, endstr, endlen) == 0) {
      _lastRecvEnd = RecvTerminated;
      break;
    }
    if (total >= buflen) {
      _lastRecvEnd = RecvFull;
      break;
    }
    if (_socket == -1) {
      _lastRecvEnd = RecvFailed;
      break;
    }
    int wait = -1;
    if (timeout_ms >= 0) {
      std::int64_t left = deadline - platform::MonotonicMs();
      wait = left > 0 ? static_cast<int>(left) : 0;
    }
    // One byte at a time: nothing after the terminator is taken.
    int ready = platform::SocketWaitReadableUnlessStopped(_socket, wait);
    if (ready <= 0) {
      _lastRecvEnd = ready == 0 ? RecvTimeUp : errno == EINTR ? RecvStopped : RecvFailed;
      break;
    }
    int r = platform::SocketRecv(_socket, buffer + total, 1);
    if (r != 1) {
      _lastRecvEnd = r == 0 ? RecvPeerClosed : RecvFailed;
      break;
    }
    buffer[++total] = '\0';
  }
  // Only RecvFailed counts as a failed call; a timeout, a stop or a peer close does not.
  _lastCallFailed = _lastRecvEnd == RecvFailed;
  return total;
}

void VarnexSocket::Close() {
  if (_socket == -1) return;
  // A peer that has already gone (or a socket never connected) leaves
  // nothing to shut down: not an error.
  if (platform::SocketShutdown(_socket) != 0 && errno != ENOTCONN) {
    int err = errno;
    Fail("error in shutdown.  errno=");
    std::cerr << ErrorString << err << std::endl;
  }
  platform::SocketClose(_socket);
  // Setting -1 makes a second Close, and later LocalPort or RoundTripUs calls, see no socket.
  _socket = -1;
}

void VarnexSocket::CloseAfterDrain(int idleMs, int afterStopMs) {
  if (_socket == -1) return;
  platform::SocketDrainBeforeClose(_socket, idleMs, afterStopMs);
  Close();
}

VarnexSocket::PeerSign VarnexSocket::FirstSignWithin(int timeoutMs, unsigned char* firstByte) {
  if (_socket == -1) return PeerGone;
  switch (platform::SocketFirstSignWithin(_socket, timeoutMs, firstByte)) {
    case -1:
      return PeerGone;
    case 1:
      return PeerSentByte;
    default:
      return PeerSilent;
  }
}

bool VarnexSocket::PeerGoneWithin(int timeoutMs) {
  return _socket == -1 || platform::SocketGoneWithin(_socket, timeoutMs);
}

unsigned VarnexSocket::RoundTripUs() const {
  return _socket == -1 ? 0 : platform::SocketRoundTripUs(_socket);
}

bool VarnexSocket::Connect(const char* hostname, int port) {
  if (platform::SocketConnect(_socket, hostname, static_cast<unsigned short>(port)) == 0)
    return true;
  int err = errno;
  Fail("error in connect: errno=");
  std::cerr << ErrorString << err << std::endl;
  return false;
}
