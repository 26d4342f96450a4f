/*
 * Drives a gpusim process as a scripted manager. The constructor starts it with -w and a port.
 * WaitForPort scans the captured standard output for the REGISTER line, and Connect or
 * ConnectWithReceiveBuffer then opens a loopback link on that port into _fd, which every send and
 * read method uses. ReadMessage and SplitMessages split the simulator's bytes by their 4-byte
 * big-endian length field, and the free socket functions read /proc/net/tcp to see whether bytes
 * on the link were consumed. Wait drains the output pipe and reaps the process once, caching the
 * status in _status, where -2 means not yet reaped.
 */
#include "ScriptedManager.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Simulator/GpusimProcess.h"

namespace {

std::int64_t NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Uses the monotonic clock so that the deadlines built from it are not moved by changes to the
  // wall clock.
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Sign-extends the 16-bit field, so the bytes FF FF give -1.
int I16(const std::string& s, std::size_t at) { return static_cast<std::int16_t>(BigEndian16(s, at)); }

// Parses one message starting at `at`; its length, or 0 when malformed.
std::size_t ParseOne(const std::string& s, std::size_t at, LinkMessage& m) {
  // Fewer than 4 bytes left means the length field itself is cut off.
  if (s.size() - at < 4) return 0;
  std::uint32_t len = BigEndian32(s, at);
  // The length counts the whole message including its own field, e.g. 00 00 00 0A, two signed
  // bytes, then a 4-byte pid.
  if (len == 10) {  // hello or answer
    if (s.size() - at < 10) return 0;
    m.kind = LinkMessage::Hello;
    m.marker = static_cast<signed char>(s[at + 4]);
    m.code = static_cast<signed char>(s[at + 5]);
    m.pid = BigEndian32(s, at + 6);
    m.bytes = s.substr(at, 10);
    return 10;
  }
  if (len == 12) {  // CPU time: 16 bytes in all
    // A length of 12 stands for 16 bytes, and it is taken only when the fifth byte is -2;
    // otherwise the message is malformed and is not tried as a data record.
    if (s.size() - at < 16 || static_cast<signed char>(s[at + 4]) != -2) return 0;
    m.kind = LinkMessage::CpuTime;
    m.clientId = static_cast<signed char>(s[at + 5]);
    m.experiment = I16(s, at + 6);
    m.seconds = BigEndianDouble(s, at + 8);
    m.bytes = s.substr(at, 16);
    return 16;
  }
  // Any other length is left to DecodeDataRecord, whose returned size becomes the message length;
  // 0 from it means malformed.
  DataRecord record;
  std::size_t n = DecodeDataRecord(s, at, record);
  if (n == 0) return 0;
  m.kind = LinkMessage::Data;
  m.bytes = s.substr(at, n);
  m.clientId = record.clientId;
  m.experiment = record.experiment;
  m.blocks = static_cast<int>(record.blocks.size());
  m.blockList = std::move(record.blocks);
  return n;
}

}  // namespace

// Appends without clearing out, so messages parsed before a malformed one stay in it; an empty
// stream gives true with nothing added.
bool SplitMessages(const std::string& stream, std::vector<LinkMessage>& out) {
  std::size_t at = 0;
  while (at < stream.size()) {
    LinkMessage m;
    std::size_t n = ParseOne(stream, at, m);
    if (n == 0) return false;
    out.push_back(m);
    at += n;
  }
  return true;
}

bool BinRecords(const std::string& file, std::vector<LinkMessage>& out) {
  // A file of exactly 256 bytes is only a header and gives true with no records.
  if (file.size() < 256) return false;
  std::string body = file.substr(256);
  std::size_t at = 0;
  while (at < body.size()) {
    LinkMessage m;
    if (body.size() - at < 9) return false;
    std::size_t n = ParseOne(body, at, m);
    // A hello or CPU-time message in the body makes the whole file fail.
    if (n == 0 || m.kind != LinkMessage::Data) return false;
    out.push_back(m);
    at += n;
  }
  return true;
}

// Uses the first occurrence of field; with "BATCHES=", the text "BATCHES=12\n" gives 12, and a
// field followed by no digits gives 0, not -1.
long long HeaderField(const std::string& text, const std::string& field) {
  std::size_t p = text.find(field);
  if (p == std::string::npos) return -1;
  return std::atoll(text.c_str() + p + field.size());
}

std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

ScriptedManager::ScriptedManager(const std::vector<std::string>& args, const std::string& dir,
                                 const std::string& port, int timeoutSeconds)
    : _dir(dir) {
  // -w and -p come before the caller's arguments.
  std::vector<std::string> all = {"-w", "-p", port};
  all.insert(all.end(), args.begin(), args.end());
  _pid = StartGpusim(all, dir, "", timeoutSeconds, &_outFd);
}

ScriptedManager::~ScriptedManager() {
  // The process is killed only while Wait has not reaped it and the start gave a pid; the Wait
  // after the kill reaps it.
  CloseLink();
  if (_status == -2 && _pid > 0) {
    kill(_pid, SIGKILL);
    Wait();
  }
  if (_outFd >= 0) close(_outFd);
}

bool ScriptedManager::ReadOut(int waitMs) {
  if (_outFd < 0) return false;
  pollfd p{_outFd, POLLIN, 0};
  // The poll only delays; its result is ignored and the reads below decide.
  if (waitMs > 0) poll(&p, 1, waitMs);
  char buf[4096];
  for (;;) {
    ssize_t r = read(_outFd, buf, sizeof buf);
    if (r > 0) {
      _out.append(buf, static_cast<std::size_t>(r));
      continue;
    }
    if (r < 0 && errno == EINTR) continue;
    // EAGAIN means the pipe is drained for now but still open; end of file or any other error
    // closes it, so later calls return false at once.
    if (r < 0 && errno == EAGAIN) return true;
    close(_outFd);
    _outFd = -1;
    return false;
  }
}

std::string ScriptedManager::Out() {
  ReadOut(0);
  return _out;
}

std::string ScriptedManager::Err() const { return ReadFile(_dir + "/.stderr"); }

int ScriptedManager::WaitForPort(int timeoutMs) {
  std::int64_t deadline = NowMs() + timeoutMs;
  // Matches e.g. "REGISTER:  Port: [40123]\n", giving 40123; the newline is required, so a
  // half-written line is not taken.
  static const std::regex line("REGISTER:  Port: \\[([0-9]+)\\]\n");
  for (;;) {
    // The search runs over all of _out, so a line read by an earlier call is still found.
    bool open = ReadOut(0);
    std::smatch m;
    if (std::regex_search(_out, m, line)) {
      _port = std::stoi(m[1]);
      return _port;
    }
    std::int64_t left = deadline - NowMs();
    if (!open || left <= 0) return -1;
    ReadOut(static_cast<int>(left));
  }
}

int ConnectToLoopback(int port) {
  // A -1 from WaitForPort fails here without creating a socket.
  if (port < 0) return -1;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

bool SocketOnPort(int port, const char* state, bool remote, long* unacked, long* unread,
                  int* stateFound) {
  char hexPort[8];
  // /proc/net/tcp writes ports as four uppercase hex digits after a colon: port 8080 gives
  // ":1F90".
  std::snprintf(hexPort, sizeof hexPort, ":%04X", static_cast<unsigned>(port));
  std::istringstream table(ReadFile("/proc/net/tcp"));
  std::string line;
  std::getline(table, line);  // the column names
  while (std::getline(table, line)) {
    // sl local_address rem_address st tx_queue:rx_queue ...
    std::istringstream fields(line);
    std::string sl, local, peer, st, queues;
    fields >> sl >> local >> peer >> st >> queues;
    const std::string& address = remote ? peer : local;
    // With a state given, only that state matches; with nullptr, every state but listening ("0A")
    // does.
    if (state != nullptr ? st != state : st == "0A") continue;
    if (address.size() < 5 || address.substr(address.size() - 5) != hexPort) continue;
    // The queue column is "tx:rx", two 8-digit hex fields, 17 characters in all.
    if (queues.size() != 17) continue;
    if (unacked != nullptr) *unacked = std::strtol(queues.substr(0, 8).c_str(), nullptr, 16);
    if (unread != nullptr) *unread = std::strtol(queues.substr(9).c_str(), nullptr, 16);
    if (stateFound != nullptr) *stateFound = static_cast<int>(std::strtol(st.c_str(), nullptr, 16));
    // The first matching row wins.
    return true;
  }
  return false;
}

bool ListeningOn(int port) { return SocketOnPort(port, "0A", false, nullptr, nullptr); }

long UnreadOnPort(int port) {
  long unread = -1;
  return SocketOnPort(port, "01", false, nullptr, &unread) ? unread : -1;
}

bool ReadBySimulatorOnPort(int port) {
  // Up to 30000 checks with 1 ms sleeps between them. The remote-port check finds the manager's
  // socket, the local one the simulator's, and both must read 0 in the same check.
  for (int i = 0; i < 30000; i++) {
    long unacked = -1;
    long unread = -1;
    if (SocketOnPort(port, "01", true, &unacked, nullptr) && unacked == 0 &&
        SocketOnPort(port, "01", false, nullptr, &unread) && unread == 0)
      return true;
    usleep(1000);
  }
  return false;
}

bool ScriptedManager::Connect() {
  _fd = ConnectToLoopback(_port);
  return _fd >= 0;
}

bool ScriptedManager::Send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a send to a gone peer into an error instead of SIGPIPE; partial sends
    // loop until every byte is out.
    ssize_t r = send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (r < 0 && errno == EINTR) continue;
    // A send of 0 bytes is treated as failure, so the loop cannot spin.
    if (r <= 0) return false;
    sent += static_cast<std::size_t>(r);
  }
  return true;
}

bool ScriptedManager::ConnectWithReceiveBuffer(int bytes) {
  if (_port < 0) return false;
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in addr;
  std::memset(&addr, 0, sizeof addr);
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(_port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The buffer size is set before connect so that it is in place when the connection is made.
  if (setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0 ||
      connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return false;
  }
  _fd = fd;
  return true;
}

long ScriptedManager::SendNow(const std::string& bytes) {
  for (;;) {
    // One send that does not wait; it may take only part of bytes, and the count says how much.
    ssize_t r = send(_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    return r < 0 ? -1 : static_cast<long>(r);
  }
}

long ScriptedManager::ReadSome(std::size_t max, int timeoutMs) {
  pollfd p{_fd, POLLIN, 0};
  int w = poll(&p, 1, timeoutMs);
  // A poll that times out or is interrupted counts as nothing received.
  if (w == 0 || (w < 0 && errno == EINTR)) return 0;
  if (w < 0) return -1;
  std::vector<char> buf(max);
  for (;;) {
    ssize_t r = recv(_fd, buf.data(), max, MSG_DONTWAIT);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    // A receive of 0 bytes (the peer's end) is reported as -1, the same as a failure.
    return r <= 0 ? -1 : static_cast<long>(r);
  }
}

bool ScriptedManager::ReadExactly(std::size_t n, std::string& out, int timeoutMs) {
  out.clear();
  std::int64_t deadline = NowMs() + timeoutMs;
  char buf[65536];
  while (out.size() < n) {
    std::int64_t left = deadline - NowMs();
    if (left <= 0) return false;
    pollfd p{_fd, POLLIN, 0};
    // A poll timeout or error only leads back to the deadline check.
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    std::size_t want = n - out.size();
    // Asks for no more than is still missing, so the bytes of the next message stay in the socket.
    ssize_t r = recv(_fd, buf, want < sizeof buf ? want : sizeof buf, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    out.append(buf, static_cast<std::size_t>(r));
  }
  return true;
}

bool ScriptedManager::ReadMessage(LinkMessage& out, int timeoutMs) {
  std::string head;
  if (!ReadExactly(4, head, timeoutMs)) return false;
  std::uint32_t len = BigEndian32(head, 0);
  // A length of 12 means 16 bytes; any other length counts itself, so a hello's 10 leaves 6 to
  // read.
  std::size_t total = (len == 12) ? 16 : len;
  // Lengths below 4 or above 64 MiB are refused before anything is allocated.
  if (total < 4 || total > (1u << 26)) return false;
  std::string rest;
  if (!ReadExactly(total - 4, rest, timeoutMs)) return false;
  std::vector<LinkMessage> one;
  // Re-parses the bytes, which must form exactly one message.
  if (!SplitMessages(head + rest, one) || one.size() != 1) return false;
  out = one[0];
  return true;
}

std::string ScriptedManager::ReadToEnd(bool* closed, int timeoutMs) {
  return ReadUntilEnd(65536, 0, closed, nullptr, timeoutMs);
}

std::string ScriptedManager::ReadSlowlyToEnd(std::size_t chunk, int pauseMs, bool* orderly,
                                             int timeoutMs) {
  return ReadUntilEnd(chunk, pauseMs, nullptr, orderly, timeoutMs);
}

std::string ScriptedManager::ReadUntilEnd(std::size_t chunk, int pauseMs, bool* closed,
                                          bool* orderly, int timeoutMs) {
  std::string all;
  std::int64_t deadline = NowMs() + timeoutMs;
  std::vector<char> buf(chunk);
  // Both flags start false, so a return when the time is up leaves them false.
  if (closed != nullptr) *closed = false;
  if (orderly != nullptr) *orderly = false;
  for (;;) {
    std::int64_t left = deadline - NowMs();
    if (left <= 0) return all;
    pollfd p{_fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    ssize_t r = recv(_fd, buf.data(), buf.size(), 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) {
      if (closed != nullptr) *closed = true;
      // A receive of 0 is an orderly end of stream; a failure such as a reset sets closed but
      // leaves orderly false.
      if (orderly != nullptr) *orderly = r == 0;
      return all;
    }
    all.append(buf.data(), static_cast<std::size_t>(r));
    // The pause keeps the reader slower than the simulator, so its sends back up.
    if (pauseMs > 0) usleep(static_cast<useconds_t>(pauseMs) * 1000);
  }
}

void ScriptedManager::CloseSending() {
  // Sends the end of stream while leaving the receiving side open.
  if (_fd >= 0) shutdown(_fd, SHUT_WR);
}

void ScriptedManager::CloseLink() {
  if (_fd >= 0) close(_fd);
  _fd = -1;
}

void ScriptedManager::ResetLink() {
  if (_fd >= 0) {
    linger l;
    l.l_onoff = 1;
    l.l_linger = 0;
    // Lingering on with a time of 0 makes close reset the connection instead of ending it in
    // order.
    setsockopt(_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  }
  CloseLink();
}

int ScriptedManager::Wait() {
  // Once reaped, the cached status is returned without a second waitpid.
  if (_status != -2) return _status;
  // Standard output ends with the process (whose own time limit bounds it).
  while (ReadOut(60000)) {
  }
  int wstatus = 0;
  while (waitpid(_pid, &wstatus, 0) < 0) {
    // Retries only on EINTR; any other error caches -1.
    if (errno != EINTR) return _status = -1;
  }
  // A process ended by a signal, such as the destructor's kill, gives -1.
  _status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return _status;
}
