#ifndef TESTS_SIMULATOR_MANAGERLINK_SCRIPTEDMANAGER_H
#define TESTS_SIMULATOR_MANAGERLINK_SCRIPTEDMANAGER_H

// A simulation manager for the tests: starts the real gpusim with -w,
// reads the port from its REGISTER line (through a pipe, as soon as the line
// is written), connects over 127.0.0.1 and speaks the link's messages. Every
// wait is bounded.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Simulator/DataRecords.h"

// A new connection to 127.0.0.1:port (its descriptor), or -1.
int ConnectToLoopback(int port);

// The IPv4 TCP socket in `state` ("0A" listening, "01" connected; nullptr:
// any state but listening) whose local port (or, with remote, whose peer's
// port) is `port`, from the system's table: its send queue (unacknowledged
// bytes), its receive queue (unread bytes) and its state (a number);
// false when there is none.
bool SocketOnPort(int port, const char* state, bool remote, long* unacked, long* unread,
                  int* stateFound = nullptr);
// From the system's table of IPv4 TCP sockets: whether a socket listens on
// the port, and the bytes waiting unread in the connection whose local port
// it is (the simulator's end of the manager's link; -1 when there is none).
bool ListeningOn(int port);
long UnreadOnPort(int port);
// Waits (30 s at most) until the simulator listening on the port has read
// every byte sent to it on its manager's link: nothing is unacknowledged at
// the manager's end, and nothing is left to receive at the simulator's.
bool ReadBySimulatorOnPort(int port);

// One message from the simulator, split by its length field.
struct LinkMessage {
  enum Kind { Hello, CpuTime, Data } kind = Data;
  std::string bytes;  // the whole message, length field included
  // Hello: marker, code, process id.
  int marker = 0;
  int code = 0;
  std::uint32_t pid = 0;
  // CpuTime: client id, experiment, seconds.
  int clientId = 0;
  int experiment = 0;
  double seconds = 0.0;
  // Data: blocks of (variable, kind, values).
  int blocks = 0;
  using Block = DataRecord::Block;
  std::vector<Block> blockList;
};

// Splits a byte stream into messages; false when the bytes do not end on a
// message boundary or a message is malformed.
bool SplitMessages(const std::string& stream, std::vector<LinkMessage>& out);

// The data records of a binary result file (after its 256-byte header).
bool BinRecords(const std::string& file, std::vector<LinkMessage>& out);
// A header field's number ("BATCHES=") or -1.
long long HeaderField(const std::string& text, const std::string& field);

class ScriptedManager {
 public:
  // Starts gpusim -w -p <port> <args> in dir, standard output to a pipe read
  // by this manager and standard error to a file there; the process is
  // killed after timeoutSeconds.
  ScriptedManager(const std::vector<std::string>& args, const std::string& dir,
                  const std::string& port = "0", int timeoutSeconds = 120);
  ~ScriptedManager();
  ScriptedManager(const ScriptedManager&) = delete;
  ScriptedManager& operator=(const ScriptedManager&) = delete;

  // The port of the REGISTER line, or -1 when none came within the time.
  int WaitForPort(int timeoutMs = 30000);
  // Connects to 127.0.0.1:port; false on failure.
  bool Connect();
  // Sends bytes; false on failure.
  bool Send(const std::string& bytes);
  // Connects as Connect does with a receive buffer of `bytes` set first: a
  // manager that stops reading soon stops the simulator's sends.
  bool ConnectWithReceiveBuffer(int bytes);
  // Sends what the link takes at once of bytes, without waiting: the count,
  // 0 when it takes nothing now, -1 on failure.
  long SendNow(const std::string& bytes);
  // One read of at most max bytes within timeoutMs: the count, 0 when
  // nothing came, -1 at the end of the link or on failure.
  long ReadSome(std::size_t max, int timeoutMs);
  // Reads exactly n bytes (false at the end of the link or after the time).
  bool ReadExactly(std::size_t n, std::string& out, int timeoutMs = 30000);
  // Reads one whole message.
  bool ReadMessage(LinkMessage& out, int timeoutMs = 30000);
  // Reads until the simulator closes the link (or the time is up); returns
  // everything read. `closed` tells whether the end was seen.
  std::string ReadToEnd(bool* closed = nullptr, int timeoutMs = 60000);
  // The same for a manager slower than the simulator: `chunk` bytes at a
  // time, with a pause of pauseMs after each. `orderly` tells whether the
  // link ended with the simulator's end of stream, not a reset.
  std::string ReadSlowlyToEnd(std::size_t chunk, int pauseMs, bool* orderly, int timeoutMs = 60000);
  // Ends the manager's sending side only; it still reads.
  void CloseSending();
  void CloseLink();
  // Closes the link with a reset instead of an orderly end: the
  // simulator's next send on it fails.
  void ResetLink();
  // Waits for the process (bounded by its own time limit); its exit status,
  // or -1 when it was killed.
  int Wait();

  pid_t Pid() const { return _pid; }
  int Port() const { return _port; }
  // Standard output so far (all of it once Wait returned).
  std::string Out();
  std::string Err() const;
  std::string Dir() const { return _dir; }

 private:
  // Adds what the pipe holds to _out, waiting up to waitMs for the first
  // bytes; false once the pipe has ended.
  bool ReadOut(int waitMs);
  std::string ReadUntilEnd(std::size_t chunk, int pauseMs, bool* closed, bool* orderly, int timeoutMs);

  std::string _dir;
  pid_t _pid = -1;
  int _fd = -1;
  int _outFd = -1;
  std::string _out;
  int _port = -1;
  int _status = -2;
};

std::string Bytes(std::initializer_list<int> values);

#endif
