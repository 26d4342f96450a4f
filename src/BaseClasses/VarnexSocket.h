#ifndef VARNEXSOCKET_H
#define VARNEXSOCKET_H

#include "Platform/Socket.h"

// One TCP stream socket behind a small blocking interface: the listening
// socket of the manager link, or the connection to the manager. A failing
// start-up, socket creation, bind (except on a port in use), listen,
// select, accept, shutdown or connect keeps a fixed error text in the object
// and writes it on standard error; send and receive failures show only in
// their results.
class VarnexSocket {
 public:
  // Sends that wait this long in all with the peer acknowledging nothing
  // have failed.
  static const int SendTimeoutMs = 60000;

  // Why the first failed send on the connection failed (None: none has).
  using SendFailure = platform::SendFailure;

  // With openFD, a new IPv4 stream socket; without, an empty object that
  // Accept fills.
  explicit VarnexSocket(bool openFD);
  ~VarnexSocket();
  VarnexSocket(const VarnexSocket&) = delete;
  VarnexSocket& operator=(const VarnexSocket&) = delete;

  // Binds to the port on every local address. A failure other than a port
  // in use is written on standard error unless reportFailure is false (a
  // port search reports once for all ports).
  bool Bind(int port, bool reportFailure = true);
  bool Listen(int queueSize);
  // True only when the socket is readable within the time (0: a pure poll).
  // A stop signal ends the wait at once, wherever it lands, as a wait whose
  // time is up (no error); one that came before the call ends it too, unless
  // something has arrived already.
  bool Select(int millisec_timeout);
  // Accepts one pending connection into ret; on failure ret holds none.
  bool Accept(VarnexSocket& ret);
  // Sends all n bytes (short sends continued, never SIGPIPE); n, or -1 when
  // the connection failed, the peer took nothing for SendTimeoutMs of
  // waiting, or the send would have to wait after a stop signal. The first
  // failure marks the link dead: every later send fails at once, and
  // FirstSendFailure keeps why the first one failed.
  int Send(const char* buffer, int n);
  int Recv(char* buffer, int n);
  // Receives until n bytes have arrived, the peer closes or a receive fails;
  // returns the bytes received.
  int RecvBlock(char* buffer, int n);
  // Receives, one byte at a time so that nothing after the terminator is
  // taken, until the text ends with endstr, buflen bytes have arrived, the
  // peer closes, a receive fails, timeout_ms (-1: no limit) has passed or a
  // stop signal comes (also one that came before) while more is awaited; a
  // byte that has arrived is taken also at the deadline and after a stop.
  // buffer has room for buflen + 1 bytes and is NUL-terminated. Returns the
  // bytes received; LastRecvEnd says which of these ended it.
  int RecvBlock(char* buffer, int buflen, const char* endstr, int timeout_ms = -1);
  enum RecvEnd { RecvTerminated, RecvFull, RecvTimeUp, RecvStopped, RecvPeerClosed, RecvFailed };
  RecvEnd LastRecvEnd() const { return _lastRecvEnd; }
  // Shuts down and closes the socket; harmless without one.
  void Close();
  // Closes a connection without costing the peer what it has still to
  // receive: input left unread at the close would make the system reset the
  // connection and drop it. Ends the sending side, discards what the peer
  // sends, then closes; waits for the peer only with idleMs above 0 (see
  // platform::SocketDrainBeforeClose); after a stop signal that came
  // before, the wait ends at the latest afterStopMs from its start.
  void CloseAfterDrain(int idleMs, int afterStopMs = 0);
  // What the peer of a connection just greeted shows within timeoutMs,
  // without reading anything (see platform::SocketFirstSignWithin): it has
  // gone, a byte waits (put in *firstByte), or neither.
  enum PeerSign { PeerSilent, PeerGone, PeerSentByte };
  PeerSign FirstSignWithin(int timeoutMs, unsigned char* firstByte);
  // Whether a hang-up or an error is seen within timeoutMs, whatever waits
  // to be read. Reads nothing.
  bool PeerGoneWithin(int timeoutMs);
  // The connection's round-trip time as the system measures it, in
  // microseconds; 0 when unknown.
  unsigned RoundTripUs() const;
  bool Connect(const char* hostname, int port);
  const char* GetErrorString() const { return ErrorString; }

  // Whether the latest Select or RecvBlock of this object failed (as
  // opposed to timing out, being ended by a stop signal or finding the
  // connection closed); the error text may stem from an earlier call.
  bool LastCallFailed() const { return _lastCallFailed; }
  bool LinkDead() const { return _sendFailure != SendFailure::None; }
  SendFailure FirstSendFailure() const { return _sendFailure; }
  bool HoldsSocket() const { return _socket != -1; }
  // The port the socket is bound to, or -1.
  int LocalPort() const;
  // Takes over a connected descriptor (a socket pair in tests).
  void Adopt(int fd);

  static bool InitializeSocketLibrary();

 private:
  void Fail(const char* text);
  // A new connection starts with no send failed and no time waited.
  void ResetSends();

  int _socket = -1;
  const char* ErrorString = nullptr;
  bool _lastCallFailed = false;
  RecvEnd _lastRecvEnd = RecvTerminated;
  SendFailure _sendFailure = SendFailure::None;
  platform::SendProgress _sendProgress;
};

#endif
