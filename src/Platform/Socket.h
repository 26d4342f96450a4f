#ifndef GPUSIM_PLATFORM_SOCKET_H
#define GPUSIM_PLATFORM_SOCKET_H

#include <cstdint>

// The POSIX calls behind the engine's socket wrapper: IPv4 TCP stream
// sockets, one descriptor each (-1 for none). Every call retries on EINTR
// and reports a failure as -1 with errno set, unless it says otherwise.

namespace platform {

// Starts the socket library asking for a version; 0 on success, with the
// version granted. This platform needs no start-up: it always succeeds.
int SocketLibraryStart(int wantMajor, int wantMinor, int* gotMajor, int* gotMinor);
void SocketLibraryRelease();

// A new IPv4 stream socket, closed on exec.
int SocketCreate();
// Binds to the port on every local IPv4 address; 0 asks the system for a
// free port. 0 on success.
int SocketBind(int fd, std::uint16_t port);
// The local port a bound socket holds, or -1.
int SocketLocalPort(int fd);
int SocketListen(int fd, int backlog);
// Accepts one pending connection; the peer's address is dropped.
int SocketAccept(int fd);
// Why a send failed.
enum class SendFailure {
  None,
  StopSignal,  // it would have had to wait after a stop signal (errno EINTR)
  TimedOut,    // the peer took nothing for the time allowed (errno ETIMEDOUT)
  Failed,      // the connection failed (errno as the system set it)
};
// What the sends on one connection have seen of the peer taking bytes, kept
// from one send to the next: the time allowed runs while the sends wait for
// room, and only the peer acknowledging bytes gives it back. Room that
// appears without an acknowledgement (a send buffer the system enlarges)
// does not.
struct SendProgress {
  std::int64_t waitedMs = 0;  // waiting since the peer last took a byte
  // Bytes sent and not yet acknowledged, as last seen plus those sent
  // since; -1 unknown. Wide: a peer that keeps up lets it grow without a
  // look between.
  std::int64_t unacked = -1;
};
// Sends all n bytes, continuing short sends, never raising SIGPIPE. Fails
// when the connection fails, when the sends have waited timeoutMs in all
// (across the sends sharing `progress`; this send alone without it) with
// the peer acknowledging nothing, and when it would have to wait after a
// stop signal (StopSignals.h). Returns n, or -1 with errno set and the
// reason in *why (when given).
int SocketSendAll(int fd, const char* bytes, int n, int timeoutMs,
                  SendProgress* progress = nullptr, SendFailure* why = nullptr);
// One receive of at most n bytes: the count, 0 when the peer has closed the
// connection, -1 on failure.
int SocketRecv(int fd, char* buffer, int n);
// Shuts both directions down; 0, or -1 with errno (ENOTCONN when the peer
// has gone).
int SocketShutdown(int fd);
// The connection's smoothed round-trip time as the system measures it (on
// a connection just accepted: from its handshake), in microseconds; 0 when
// the system has no figure or cannot say.
unsigned SocketRoundTripUs(int fd);
// What the peer of a connection just greeted shows within timeoutMs,
// without reading anything: -1 it has gone (a hang-up or an error is seen,
// whether or not bytes wait to be read), 1 a byte waits (put in *firstByte,
// and still to be read), 0 neither (the end of its sending side alone is
// no sign: such a peer still takes what is sent).
int SocketFirstSignWithin(int fd, int timeoutMs, unsigned char* firstByte);
// Whether a hang-up or an error is seen on the connection within timeoutMs,
// whatever waits to be read (the end of the peer's sending side alone is
// none).
bool SocketGoneWithin(int fd, int timeoutMs);
// Waits up to timeoutMs (0: a pure poll; -1: no limit) until the socket is
// readable (a listening socket: a connection is pending; a connection: data
// or its end), or a stop signal (StopSignals.h) comes: one received before
// the call as well as one that arrives during it, wherever it lands. What
// has arrived already is readable all the same. 1 readable, 0 time up, -1
// failure, and -1 with errno EINTR for a stop.
int SocketWaitReadableUnlessStopped(int fd, int timeoutMs);
// Ends this side's sending (the peer reads the end after every byte sent)
// and reads and discards what the peer sends, so that closing the socket
// afterwards makes the system reset nothing the peer has yet to receive.
// With idleMs 0 only what has already arrived is discarded; otherwise it
// goes on until the peer closes or the connection fails, every byte sent is
// acknowledged with nothing left to read, idleMs pass without the peer
// acknowledging a byte (what it sends is no progress), or a stop signal
// (StopSignals.h) arrives. After a stop signal that came before it, it ends
// at the latest afterStopMs from its start.
void SocketDrainBeforeClose(int fd, int idleMs, int afterStopMs = 0);
void SocketClose(int fd);
// A connected pair of local stream sockets (for tests); 0 on success.
int SocketPair(int fds[2]);
// Resolves an IPv4 host name and connects; 0 on success.
int SocketConnect(int fd, const char* hostname, std::uint16_t port);

// Milliseconds on a clock that never goes back (deadlines).
std::int64_t MonotonicMs();
// Sleeps until that clock reads `until`; a stop signal (StopSignals.h)
// ends the sleep early.
void SleepUntilMs(std::int64_t until);
// This process's id.
long ProcessId();

}  // namespace platform

#endif
