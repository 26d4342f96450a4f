#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <linux/sockios.h>

#include "BaseClasses/VarnexSocket.h"
#include "Platform/FileOutStream.h"
#include "Platform/Socket.h"
#include "Platform/StopSignals.h"
#include "ScriptedManager.h"
#include "Simulator/GpusimProcess.h"
#include "Simulator/SimulatorClass.h"

// Sends to the manager, the closing drain and a stop signal with a manager
// that does not read: the sends' limit on their own, then the real gpusim
// against a scripted manager.

namespace {

std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

const char* const kLostLink = "ERROR: The link to the simulation manager failed after ";

// A process that has ended (a zombie not yet waited for, or gone).
bool Ended(pid_t pid) {
  char state = ProcessState(pid);
  return state == 'Z' || state == '\0';
}

// Waits (30 s at most) until thread tid sleeps, as a send waiting for room
// does; false when it never did.
bool ThreadSleeps(const std::atomic<long>& tid) {
  for (int i = 0; i < 30000; i++) {
    if (tid != 0 && ProcessState(static_cast<pid_t>(tid.load())) == 'S') return true;
    usleep(1000);
  }
  return false;
}

int Unread(int fd) {
  int n = -1;
  ioctl(fd, FIONREAD, &n);
  return n;
}

// A local socket pair whose first end is filled until it takes no more: a
// peer that reads nothing.
struct FullPair {
  int link = -1;
  int peer = -1;
  FullPair() {
    int fds[2];
    if (platform::SocketPair(fds) != 0) throw std::runtime_error("socketpair");
    link = fds[0];
    peer = fds[1];
    std::string chunk(65536, 'x');
    while (send(link, chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
    }
  }
  ~FullPair() {
    if (link >= 0) close(link);
    if (peer >= 0) close(peer);
  }
};

}  // namespace

// The limit counts the time the sends wait with the peer taking nothing.
// Room that appears without the peer taking a byte (here a send buffer made
// larger, as the system does on its own) is filled, but does not start the
// limit afresh: a peer that takes nothing costs the limit once, not twice.
// The room comes two thirds into the limit, where a fresh start would end
// the send a further whole limit later.
TEST(LinkSend, ASendFailsWhenThePeerTakesNothingForTheLimitThoughRoomAppeared) {
  int fds[2];
  ASSERT_EQ(0, platform::SocketPair(fds));
  int small = 32768;
  ASSERT_EQ(0, setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small));
  const int limitMs = 12000;
  const int roomAfterMs = 8000;
  std::string big(4 << 20, 'x');
  std::atomic<long> tid{0};
  std::atomic<std::int64_t> start{0};
  int result = 0;
  int err = 0;
  platform::SendFailure why = platform::SendFailure::None;
  std::int64_t elapsed = 0;
  std::thread sender([&] {
    platform::SendProgress progress;
    start = NowMs();
    tid = syscall(SYS_gettid);
    result = platform::SocketSendAll(fds[0], big.data(), static_cast<int>(big.size()), limitMs,
                                     &progress, &why);
    err = errno;
    elapsed = NowMs() - start;
  });
  const bool waited = ThreadSleeps(tid);
  std::int64_t roomAt = -1;
  int unreadBefore = 0;
  if (waited) {
    while (NowMs() < start + roomAfterMs) usleep(10000);
    // Room for half again what is queued; a poll for room wakes only when
    // three quarters of the buffer are free, so nothing wakes the send.
    int queued = 0;
    EXPECT_EQ(0, ioctl(fds[0], SIOCOUTQ, &queued));
    unreadBefore = Unread(fds[1]);
    int larger = queued * 5 / 4;
    EXPECT_EQ(0, setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &larger, sizeof larger));
    roomAt = NowMs() - start;
  }
  sender.join();
  ASSERT_TRUE(waited) << "the send never waited for room";
  // The send has waited no longer than the time since its start: room made
  // within the limit finds it still waiting. Room made later (a test held
  // up for seconds) proves less, but fails nothing.
  if (roomAt < limitMs)
    EXPECT_GT(Unread(fds[1]), unreadBefore) << "the room was filled";
  else
    std::printf("[ note ] the room came %lld ms after the send's start, past the limit\n",
                static_cast<long long>(roomAt));
  EXPECT_EQ(-1, result);
  EXPECT_EQ(platform::SendFailure::TimedOut, why);
  EXPECT_EQ(ETIMEDOUT, err);
  EXPECT_GE(elapsed, limitMs - 500);
  // A fresh start at the room would end the send at about 20 s.
  EXPECT_LT(elapsed, limitMs + 4000) << "the room started the limit afresh";
  close(fds[0]);
  close(fds[1]);
}

// The time waited carries from one send to the next on a connection: two
// sends that each wait over half the limit, with room appearing between
// them without the peer taking a byte, fail once the limit is spent in all
// (about 16 s), not once each send has waited the limit (about 25 s).
TEST(LinkSend, TheWaitedTimeCarriesAcrossTheSendsOfOneConnection) {
  int fds[2];
  ASSERT_EQ(0, platform::SocketPair(fds));
  int small = 32768;
  ASSERT_EQ(0, setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof small));
  std::string chunk(65536, 'x');
  while (send(fds[0], chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL) > 0) {
  }
  const int limitMs = 16000;
  // Room comes after the first send has waited over half the limit; coming
  // up to 7 s late, it still lets that send complete within the limit.
  const int roomAfterMs = 9000;
  const std::string first(16384, 'a');
  const std::string second(4 << 20, 'b');
  std::atomic<long> tid{0};
  std::atomic<std::int64_t> start{0};
  int firstResult = 0, secondResult = 0;
  platform::SendFailure firstWhy = platform::SendFailure::None;
  platform::SendFailure secondWhy = platform::SendFailure::None;
  std::int64_t firstTook = 0, bothTook = 0;
  std::thread sender([&] {
    platform::SendProgress progress;
    start = NowMs();
    tid = syscall(SYS_gettid);
    firstResult = platform::SocketSendAll(fds[0], first.data(), static_cast<int>(first.size()),
                                          limitMs, &progress, &firstWhy);
    firstTook = NowMs() - start;
    if (firstResult < 0) return;
    secondResult = platform::SocketSendAll(fds[0], second.data(),
                                           static_cast<int>(second.size()), limitMs, &progress,
                                           &secondWhy);
    bothTook = NowMs() - start;
  });
  const bool waited = ThreadSleeps(tid);
  std::int64_t roomAt = -1;
  if (waited) {
    while (NowMs() < start + roomAfterMs) usleep(10000);
    // Room for the whole first send and a part of the second, the peer
    // still taking nothing.
    int larger = 131072;
    EXPECT_EQ(0, setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &larger, sizeof larger));
    roomAt = NowMs() - start;
  }
  sender.join();
  close(fds[0]);
  close(fds[1]);
  ASSERT_TRUE(waited) << "the first send never waited for room";
  if (firstResult < 0 && roomAt >= limitMs)
    GTEST_SKIP() << "the room came " << roomAt
                 << " ms after the first send's start, past the limit";
  ASSERT_EQ(static_cast<int>(first.size()), firstResult)
      << "failure " << static_cast<int>(firstWhy) << ", room after " << roomAt << " ms";
  EXPECT_GE(firstTook, roomAfterMs) << "the first send waited over half the limit";
  EXPECT_EQ(-1, secondResult);
  EXPECT_EQ(platform::SendFailure::TimedOut, secondWhy);
  EXPECT_GE(bothTook, limitMs - 500);
  EXPECT_LT(bothTook, limitMs + 4500) << "each send had a limit of its own";
  std::printf("[ measured ] first send %lld ms, both %lld ms\n", static_cast<long long>(firstTook),
              static_cast<long long>(bothTook));
}

// A peer that reads slowly is served, in the pieces a report goes in: what
// it takes keeps the sends going, though the buffer does not free enough
// within the time allowed to wake a poll for room (three quarters of it,
// over 100 KB, here about 3 s).
TEST(LinkSend, APeerThatReadsSlowlyIsServed) {
  int fds[2];
  ASSERT_EQ(0, platform::SocketPair(fds));
  const int limitMs = 2000;
  const int piece = 8192;
  std::string data(40 * piece, '\0');  // 320 KB
  for (std::size_t i = 0; i < data.size(); i++) data[i] = static_cast<char>(i * 7);
  std::string got;
  std::thread reader([&] {
    char buf[4096];
    while (got.size() < data.size()) {
      ssize_t r = read(fds[1], buf, sizeof buf);
      if (r <= 0) break;
      got.append(buf, static_cast<std::size_t>(r));
      usleep(80000);  // about 50 KB/s: a tenth of the limit per piece taken
    }
  });
  platform::SendProgress progress;
  for (std::size_t at = 0; at < data.size(); at += piece) {
    platform::SendFailure why = platform::SendFailure::None;
    ASSERT_EQ(piece, platform::SocketSendAll(fds[0], data.data() + at, piece, limitMs, &progress, &why))
        << "at byte " << at << ", failure " << static_cast<int>(why);
  }
  reader.join();
  EXPECT_TRUE(got == data);
  close(fds[0]);
  close(fds[1]);
}

// The closing drain on a link whose peer takes nothing: what the peer sends
// is no progress, and a stop signal that came before ends it soon.
TEST(LinkSend, TheClosingDrainIsHeldOnlyByAPeerTakingBytes) {
  struct Case {
    const char* what;
    bool peerSends;
    bool stoppedBefore;
    int idleMs;
    int afterStopMs;
    std::int64_t atLeastMs;
    std::int64_t lessThanMs;
  } cases[] = {
      {"a peer that sends every 20 ms", true, false, 1000, 0, 1000, 4000},
      {"a stop signal before it", false, true, 60000, 500, 500, 1500},
      {"a stop signal before it, the peer sending", true, true, 60000, 500, 500, 1500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FullPair p;
    std::atomic<bool> done{false};
    std::thread sender([&] {
      // Ten seconds at most: longer than any bound below.
      for (int i = 0; i < 500 && !done && c.peerSends; i++) {
        if (send(p.peer, "\1", 1, MSG_NOSIGNAL) != 1) break;
        usleep(20000);
      }
    });
    if (c.stoppedBefore) FirstStopSignal = SIGTERM;
    std::int64_t start = NowMs();
    platform::SocketDrainBeforeClose(p.link, c.idleMs, c.afterStopMs);
    std::int64_t elapsed = NowMs() - start;
    FirstStopSignal = 0;
    done = true;
    sender.join();
    EXPECT_GE(elapsed, c.atLeastMs);
    EXPECT_LT(elapsed, c.lessThanMs);
  }
}

// A ping or switch answer given up for a stop signal (the manager reads
// nothing) ends the link without a lost-link line; one whose manager has
// gone is a lost link. The switch makes its binary file either way.
TEST(LinkSend, APingOrSwitchAnswerGivenUpForAStopIsNoLostLink) {
  struct Case {
    const char* what;
    bool switchCommand;
    bool stop;
    bool peerGone;
  } cases[] = {
      {"a ping, a stop, the manager reading nothing", false, true, false},
      {"a ping, the manager gone", false, false, true},
      {"a switch, a stop, the manager reading nothing", true, true, false},
      {"a switch, the manager gone", true, false, true},
  };
  // One simulator for all: a process builds one reward model.
  std::string a0 = "gpusim", a1 = "-n", a2 = "2";
  char* argv[] = {&a0[0], &a1[0], &a2[0], nullptr};
  std::unique_ptr<SimulatorClass> sim(new SimulatorClass(3, argv));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    sim->SimControl = 0;
    sim->ManagerSendGivenUpForStop = false;
    sim->ManagerLinkLost = false;
    const std::string dir = c.switchCommand ? MakeTempDir() : "";
    const std::string binPath = dir + "/switched.bin";
    const std::string command = c.switchCommand ? "\3" + binPath + ";;" : std::string("\1");
    FullPair p;
    ASSERT_EQ(static_cast<ssize_t>(command.size()), write(p.peer, command.data(), command.size()));
    if (c.peerGone) {
      close(p.peer);
      p.peer = -1;
    }
    sim->SimMgrSocket = new VarnexSocket(false);
    sim->SimMgrSocket->Adopt(p.link);
    p.link = -1;
    if (c.stop) FirstStopSignal = SIGTERM;
    testing::internal::CaptureStderr();
    sim->ListenToSimMgr(sim->SimMgrSocket);
    sim->EndManagerLink();
    std::string err = testing::internal::GetCapturedStderr();
    FirstStopSignal = 0;
    EXPECT_EQ(2, sim->SimControl) << "the run stops";
    EXPECT_EQ(c.stop, sim->ManagerSendGivenUpForStop);
    EXPECT_EQ(!c.stop, sim->ManagerLinkLost);
    EXPECT_EQ(!c.stop, Contains(err, kLostLink)) << err;
    if (!c.switchCommand) continue;
    struct stat made;
    EXPECT_TRUE(stat(binPath.c_str(), &made) == 0 && S_ISREG(made.st_mode))
        << "the switch made its file";
    EXPECT_NE(nullptr, sim->FileBin);
    // The next switch row makes a file of its own.
    if (sim->FileBin != nullptr) {
      sim->FileBin->close();
      delete sim->FileBin;
      sim->FileBin = nullptr;
    }
    delete[] sim->BinFilename;
    sim->BinFilename = nullptr;
    unlink(binPath.c_str());
    rmdir(dir.c_str());
  }
}

namespace {

// The simulator's end of the link (the connection on the manager's port):
// its TCP state (1 established, 4 closing with bytes still to go) and the
// bytes it has sent that are not yet acknowledged.
struct SimulatorEnd {
  int state = -1;
  long unacked = -1;
};
SimulatorEnd SimulatorEndOf(int port) {
  SimulatorEnd end;
  if (!SocketOnPort(port, nullptr, false, &end.unacked, nullptr, &end.state)) return SimulatorEnd();
  return end;
}

constexpr int kFinWait1 = 4;

// A manager that reads nothing and sends: a ping every half second, or a
// flood of pings as fast as the link takes them. Each Step does a little of
// it and pauses briefly.
class SendingManager {
 public:
  SendingManager(ScriptedManager& m, bool flood) : _m(m), _flood(flood), _nextPing(NowMs()) {}
  void Step() {
    if (_flood) {
      if (_m.SendNow(_pings) <= 0) usleep(1000);
      return;
    }
    if (NowMs() >= _nextPing) {
      _m.SendNow(Bytes({1}));
      _nextPing += 500;
    }
    usleep(1000);
  }

 private:
  ScriptedManager& _m;
  const bool _flood;
  std::int64_t _nextPing;
  const std::string _pings = std::string(4096, '\1');
};

}  // namespace

// A manager that takes nothing more once the run has finished, but pings
// every half second or floods the link, holds the process for the drain's
// idle time only (5 s), not for as long as it keeps sending.
TEST(LinkSend, AFinishedRunIsNotHeldByAManagerThatSendsButReadsNothing) {
  for (bool flood : {false, true}) {
    SCOPED_TRACE(flood ? "floods" : "pings");
    std::string dir = MakeTempDir();
    // One report of about 1.9 MB.
    ScriptedManager m({"-n", "20000", "-N", "20000"}, dir, "0", 120);
    ASSERT_GT(m.WaitForPort(), 0);
    // A small window: what the manager does not read stays with the
    // simulator.
    ASSERT_TRUE(m.ConnectWithReceiveBuffer(16384));
    std::string head;
    ASSERT_TRUE(m.ReadExactly(10 + 16, head));
    // Reads slowly until the simulator has sent all and ends its sending
    // (its end of the link is closing), then reads no more.
    std::int64_t deadline = NowMs() + 60000;
    SimulatorEnd end;
    while ((end = SimulatorEndOf(m.Port())).state != kFinWait1) {
      ASSERT_LT(NowMs(), deadline) << "the simulator never ended its sending";
      ASSERT_GE(m.ReadSome(4096, 1000), 0) << "the link ended early";
      usleep(2000);
    }
    ASSERT_GT(end.unacked, 1) << "the simulator has bytes the manager has not taken";
    std::int64_t start = NowMs();
    SendingManager manager(m, flood);
    while (!Ended(m.Pid()) && NowMs() - start < 30000) manager.Step();
    std::int64_t held = NowMs() - start;
    EXPECT_LT(held, 15000) << "what the manager sent held the finished run";
    EXPECT_EQ(0, m.Wait()) << m.Err();
    EXPECT_TRUE(Contains(m.Out(), "SIMULATOR::MAIN()-GOOD EXIT"));
    EXPECT_FALSE(Contains(m.Err(), kLostLink)) << m.Err();
    std::printf("[ measured ] %s after the run: held %lld ms\n", flood ? "floods" : "pings",
                static_cast<long long>(held));
  }
}

// One stop signal ends a run with a manager within moments, whatever the
// manager does: it pings and reads nothing, or floods the link with
// commands. The signal comes while the simulator waits in a send, or while
// it computes with the link emptied (its last report then still goes out,
// and the close does not wait for the manager to take it). The run ends
// with its closing lines, complete files, status 128 + the signal, and no
// lost-link line.
TEST(LinkSend, OneStopSignalEndsARunWithAManagerWithinMoments) {
  struct Case {
    const char* what;
    bool flood;
    bool inASend;
  } cases[] = {
      {"pings, reads nothing, stop in a send", false, true},
      {"floods, stop in a send", true, true},
      {"pings, reads nothing, stop while computing", false, false},
      {"floods, stop while computing", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = MakeTempDir();
    // No -N: only the stop ends this run.
    ScriptedManager m({"-n", c.inASend ? "1000" : "300", "-a", "out.csv"}, dir, "0", 120);
    ASSERT_GT(m.WaitForPort(), 0);
    SendingManager manager(m, c.flood);
    std::int64_t deadline = NowMs() + 30000;
    if (c.inASend) {
      ASSERT_TRUE(m.Connect());
      while (CountCsv(ReadFile(dir + "/out.csv")).observations == 0) {
        ASSERT_LT(NowMs(), deadline) << "no report was made";
        manager.Step();
      }
      while (ProcessState(m.Pid()) != 'S') {
        ASSERT_LT(NowMs(), deadline) << "the simulator never waited in a send";
        manager.Step();
      }
      ASSERT_EQ(0, kill(m.Pid(), SIGTERM));
    } else {
      // The least window the system allows: the last report (about 29 KB)
      // fits in the simulator's buffer but not in the manager's, so the
      // close has bytes to wait for.
      ASSERT_TRUE(m.ConnectWithReceiveBuffer(1));
      int reports = 0;
      while (reports < 3) {
        LinkMessage message;
        ASSERT_TRUE(m.ReadMessage(message));
        if (message.kind == LinkMessage::Data) reports++;
      }
      ASSERT_TRUE(StopProcess(m.Pid()));
      // Everything the simulator sent is read: its next report finds room.
      for (;;) {
        ASSERT_LT(NowMs(), deadline);
        long got = m.ReadSome(65536, 10);
        ASSERT_GE(got, 0);
        if (got == 0 && SimulatorEndOf(m.Port()).unacked == 0) break;
      }
      ASSERT_EQ(0, kill(m.Pid(), SIGTERM));
      ASSERT_EQ(0, kill(m.Pid(), SIGCONT));
    }
    std::int64_t start = NowMs();
    while (!Ended(m.Pid()) && NowMs() - start < 20000) manager.Step();
    std::int64_t took = NowMs() - start;
    EXPECT_LT(took, 2500) << "about 1 s expected";
    EXPECT_EQ(128 + SIGTERM, m.Wait());
    std::string out = m.Out();
    EXPECT_TRUE(Contains(out, "Actions fired: ")) << out;
    EXPECT_TRUE(Contains(out, "CPU time (s): ")) << out;
    EXPECT_EQ("", m.Err());
    CsvCounts csv = CountCsv(ReadFile(dir + "/out.csv"));
    EXPECT_TRUE(csv.closed);
    EXPECT_GT(csv.batches, 0);
    EXPECT_EQ(12 * csv.batches, csv.observations);
    std::printf("[ measured ] %s: ended %lld ms after SIGTERM\n", c.what,
                static_cast<long long>(took));
  }
}

// A manager that has read quickly (so the system has grown the simulator's
// send buffer), stops, and once the simulator waits in a send takes one
// small piece more (room, but too little to wake a wait for room) loses the
// link once the sends have waited the 60 s limit after that piece with
// nothing more acknowledged: the process ends about 65 s after it (the
// limit, then the closing drain's 5 s), not after the limit twice over, as
// when the room that piece made counted as the start of a new limit after
// the first one ran out. The run ends as a lost link does: its line,
// status 0, the CSV complete.
TEST(LinkSend, AManagerThatStopsTakingLosesTheLinkAfterTheLimitOnce) {
  std::string dir = MakeTempDir();
  // Reports of about 1.9 MB, without end until the link is lost.
  ScriptedManager m({"-n", "20000", "-a", "out.csv"}, dir, "0", 280);
  ASSERT_GT(m.WaitForPort(), 0);
  ASSERT_TRUE(m.Connect());
  long taken = 0;
  while (taken < 20L * 1000 * 1000) {
    long got = m.ReadSome(65536, 30000);
    ASSERT_GT(got, 0) << "the link ended early";
    taken += got;
  }
  // The manager's buffer fills and the simulator's sends wait: what it has
  // not got acknowledged stops changing. (Were it still moving, the piece
  // below would only come earlier in the sends; the bound holds either way.)
  long before = -2;
  for (int i = 0; i < 60; i++) {
    SimulatorEnd end = SimulatorEndOf(m.Port());
    if (end.unacked > 0 && end.unacked == before) break;
    before = end.unacked;
    usleep(500000);
  }
  ASSERT_GT(m.ReadSome(65536, 30000), 0);
  const std::int64_t lastTaken = NowMs();
  EXPECT_EQ(0, m.Wait()) << m.Err();
  const std::int64_t held = NowMs() - lastTaken;
  std::printf("[ measured ] a manager that stopped taking held the run %lld ms\n",
              static_cast<long long>(held));
  EXPECT_GE(held, 55000) << "the limit is 60 s of sends waiting";
  EXPECT_LT(held, 100000) << "the limit ran more than once";
  EXPECT_TRUE(Contains(m.Err(), kLostLink)) << m.Err();
  CsvCounts csv = CountCsv(ReadFile(dir + "/out.csv"));
  EXPECT_TRUE(csv.closed);
  EXPECT_GT(csv.batches, 0);
  EXPECT_EQ(12 * csv.batches, csv.observations);
}
