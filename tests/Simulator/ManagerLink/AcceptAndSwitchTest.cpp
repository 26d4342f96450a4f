#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "BaseClasses/VarnexSocket.h"
#include "Platform/FileOutStream.h"
#include "Platform/Socket.h"
#include "Platform/StopSignals.h"
#include "Simulator/ManagerCommands.h"
#include "ScriptedManager.h"
#include "Simulator/GpusimProcess.h"
#include "Simulator/Run/RunHarness.h"
#include "Simulator/SimulatorClass.h"

// Which connection the simulator takes for its manager's, and the switch to
// a binary result file: cut short by a stop signal, and written through the
// descriptor that made it.

// Sets the simulator's hook between the switch file's creation and its
// first write.
struct SwitchFileSeam {
  static void Set(void (*hook)(const char* name)) { SimulatorClass::AfterSwitchFileCreated = hook; }
};

// Sets the simulator's hook between the accept wait's look for a stop
// signal and each wait.
struct AcceptWaitSeam {
  static void Set(void (*hook)()) { SimulatorClass::BeforeAcceptWait = hook; }
};

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

void SendAll(int fd, const std::string& bytes) {
  ASSERT_EQ(static_cast<ssize_t>(bytes.size()), send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL));
}

void ResetConnection(int fd) {
  linger l;
  l.l_onoff = 1;
  l.l_linger = 0;
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  close(fd);
}

// Reads what arrives on fd until its end (0 or a reset) or timeoutMs.
std::string ReadUntilEnd(int fd, bool* ended, int timeoutMs) {
  std::string all;
  *ended = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  char buf[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t r = recv(fd, buf, sizeof buf, 0);
    if (r <= 0) {
      *ended = true;
      break;
    }
    all.append(buf, static_cast<std::size_t>(r));
  }
  return all;
}

// Reads the link to its end once the run is over (the run then ends with
// status 0) and splits what came into messages.
void ReadWholeRun(ScriptedManager& m, std::vector<LinkMessage>& messages) {
  bool closed = false;
  std::string stream = m.ReadToEnd(&closed);
  EXPECT_TRUE(closed);
  ASSERT_EQ(0, m.Wait()) << m.Err();
  ASSERT_TRUE(SplitMessages(stream, messages));
}

// Standard error up to the closing line: what went wrong in the run.
std::string ErrorsOf(const ScriptedManager& m) {
  std::string err = m.Err();
  return err.substr(0, err.find("SIMULATOR::MAIN()-GOOD EXIT"));
}

}  // namespace

// A manager that waits for the greeting before it sends anything (the usual
// order) is not held up by the watch for strays: its first report comes
// within tens of milliseconds on this machine. The best of three runs
// counts, so one slow start on a loaded machine does not.
TEST(ManagerAccept, ASilentManagerGetsItsFirstReportWithoutDelay) {
  long long best = -1;
  for (int run = 0; run < 3; run++) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::string dir = MakeTempDir();
    ScriptedManager m({"-n", "1", "-N", "3"}, dir);
    ASSERT_GT(m.WaitForPort(), 0) << m.Err();
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(m.Connect());
    LinkMessage greeting, first;
    ASSERT_TRUE(m.ReadMessage(greeting));
    ASSERT_EQ(LinkMessage::Hello, greeting.kind);
    ASSERT_TRUE(m.ReadMessage(first));
    ASSERT_EQ(LinkMessage::CpuTime, first.kind);
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
    if (best < 0 || ms < best) best = ms;
    bool closed = false;
    m.ReadToEnd(&closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(0, m.Wait()) << m.Err();
  }
  EXPECT_LT(best, 150) << "milliseconds from the connect to the first report";
}

namespace {

SimulatorClass* g_waiting = nullptr;
bool g_connectFirst = false;
int g_client = -1;

// Raises a stop signal where the wait has looked for one and is about to
// wait; first connects a client when asked, so that a connection is
// pending.
void StopBeforeTheWait() {
  if (g_connectFirst && g_client < 0)
    g_client = ConnectToLoopback(g_waiting->ConnectionSocket->LocalPort());
  raise(SIGTERM);
}

}  // namespace

// A stop signal that lands between the wait's look for one and its wait for
// a manager's connection ends the wait at once, not when the wait's poll
// (here made 30 s long) is over, and a connection pending then is neither
// accepted nor greeted. Nothing is said: the stop ends the start-up.
TEST(ManagerAccept, AStopBetweenTheLookAndTheWaitEndsTheWaitAtOnce) {
  InstallStopSignalHandlers();
  testing::internal::CaptureStdout();
  std::unique_ptr<SimulatorClass> sim = MakeSimulator({"-w", "-p", "0"});
  testing::internal::GetCapturedStdout();
  sim->AcceptSelectDelay = 30000;
  g_waiting = sim.get();
  AcceptWaitSeam::Set(StopBeforeTheWait);
  for (bool pending : {false, true}) {
    SCOPED_TRACE(pending ? "a connection pending" : "no connection");
    FirstStopSignal = 0;
    g_connectFirst = pending;
    g_client = -1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    auto start = std::chrono::steady_clock::now();
    VarnexSocket* manager = sim->WaitForSimMgrConnection(60000);
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ(nullptr, manager);
    delete manager;
    EXPECT_EQ(SIGTERM, StopSignalReceived());
    EXPECT_LT(ms, 10000) << "the wait went on after the stop";
    if (!pending) continue;
    ASSERT_GE(g_client, 0);
    // The listening socket goes, and with it the connection never accepted.
    delete sim->ConnectionSocket;
    sim->ConnectionSocket = nullptr;
    bool ended = false;
    EXPECT_EQ("", ReadUntilEnd(g_client, &ended, 30000)) << "no greeting";
    EXPECT_TRUE(ended);
    close(g_client);
  }
  AcceptWaitSeam::Set(nullptr);
  FirstStopSignal = 0;
}

// Clients that are no manager connect first: each is passed over and the
// manager that connects behind it gets the whole run. All connect while the
// simulator is stopped, so each has done what it does before the simulator
// looks at it.
TEST(ManagerAccept, StraysArePassedOverForTheManagerBehindThem) {
  enum Then { Close, Reset, StayOpen };
  struct Case {
    const char* what;
    std::string bytes;
    Then then;
  } cases[] = {
      {"an HTTP request, then a close", "GET / HTTP/1.0\r\n\r\n", Close},
      {"an HTTP request, then a reset", "GET / HTTP/1.0\r\n\r\n", Reset},
      // The greeting bounces off a client gone: a byte waiting that looks
      // like a command does not make it the manager.
      {"a command byte, then a close", Bytes({1}), Close},
      // A TLS client hello: no command byte first, and the client waits.
      {"a TLS hello that waits for an answer", Bytes({0x16, 0x03, 0x01, 0x00, 0x04, 0x01, 0, 0, 0}),
       StayOpen},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = MakeTempDir();
    ScriptedManager m({"-n", "2", "-N", "20", "-b", "out.bin"}, dir);
    ASSERT_GT(m.WaitForPort(), 0);
    ASSERT_TRUE(StopProcess(m.Pid()));
    int stray = ConnectToLoopback(m.Port());
    ASSERT_GE(stray, 0);
    SendAll(stray, c.bytes);
    if (c.then == Close) close(stray);
    if (c.then == Reset) ResetConnection(stray);
    ASSERT_TRUE(m.Connect());
    ASSERT_EQ(0, kill(m.Pid(), SIGCONT));

    std::vector<LinkMessage> messages;
    ReadWholeRun(m, messages);
    if (HasFatalFailure()) return;
    ASSERT_EQ(1u + 2 * 10, messages.size()) << "the greeting and 10 reports";
    std::string sent;
    for (const LinkMessage& msg : messages) {
      if (msg.kind == LinkMessage::Data) sent += msg.bytes;
    }
    EXPECT_EQ(sent, ReadFile(dir + "/out.bin").substr(256));
    EXPECT_EQ("", ErrorsOf(m));
    if (c.then == StayOpen) {
      // Greeted, then let go rather than kept waiting.
      bool ended = false;
      std::string got = ReadUntilEnd(stray, &ended, 30000);
      EXPECT_TRUE(ended);
      close(stray);
    }
  }
}

// A manager that sends its first command and closes its sending side at
// once (it still reads) is the manager: the command is answered at the
// first poll and every report reaches it.
TEST(ManagerAccept, AManagerThatSentACommandAndClosedItsSendingSideIsKept) {
  std::string dir = MakeTempDir();
  ScriptedManager m({"-n", "2", "-N", "20", "-b", "out.bin"}, dir);
  ASSERT_GT(m.WaitForPort(), 0);
  ASSERT_TRUE(StopProcess(m.Pid()));
  ASSERT_TRUE(m.Connect());
  ASSERT_TRUE(m.Send(Bytes({1})));
  m.CloseSending();
  ASSERT_EQ(0, kill(m.Pid(), SIGCONT));
  std::vector<LinkMessage> messages;
  ReadWholeRun(m, messages);
  if (HasFatalFailure()) return;
  ASSERT_EQ(2u + 2 * 10, messages.size()) << "the greeting, the ping's answer and 10 reports";
  EXPECT_EQ(LinkMessage::Hello, messages[1].kind) << "the ping is answered at the first poll";
  EXPECT_EQ(1, messages[1].code);
  EXPECT_EQ("", ErrorsOf(m));
}

// A stop signal while the simulator waits for the rest of a switch text
// ends the wait at once (not after its 10 s): the switch makes no file and
// changes no limit, one line says so, and the run ends as a stopped run
// does, with its result file complete.
TEST(ManagerSwitch, AStopSignalEndsTheWaitForTheSwitchText) {
  // With a result file, and without one: the stop ends the run, not the
  // switch that left no file.
  for (bool withCsv : {true, false}) {
    SCOPED_TRACE(withCsv ? "with -a" : "without a result file");
    std::string dir = MakeTempDir();
    std::vector<std::string> args = {"-n", "500", "-N", "50000"};
    if (withCsv) args.insert(args.end(), {"-a", "out.csv"});
    ScriptedManager m(args, dir, "0", 60);
    ASSERT_GT(m.WaitForPort(), 0);
    ASSERT_TRUE(StopProcess(m.Pid()));
    ASSERT_TRUE(m.Connect());
    ASSERT_TRUE(m.Send(Bytes({3}) + "late"));
    ASSERT_EQ(0, kill(m.Pid(), SIGCONT));
    // The text trickles in; each piece is read before the next is sent, and
    // the stop comes once the last has been read.
    for (const char* piece : {".b", "in;", "5;"}) {
      ASSERT_TRUE(ReadBySimulatorOnPort(m.Port()));
      ASSERT_TRUE(m.Send(piece));
    }
    ASSERT_TRUE(ReadBySimulatorOnPort(m.Port()));
    auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(0, kill(m.Pid(), SIGTERM));
    int status = m.Wait();
    long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count();
    EXPECT_EQ(128 + SIGTERM, status);
    EXPECT_LT(ms, 6000) << "the stop does not wait for the text's time limit";
    std::string err = m.Err();
    EXPECT_EQ(
        "ERROR: The simulation manager's switch to a binary result file did not end in \";;\": a "
        "stop signal ended the run; no file is made\n",
        err);
    std::string out = m.Out();
    EXPECT_TRUE(Contains(out, "Actions fired: ")) << out;
    EXPECT_TRUE(Contains(out, "CPU time (s): ")) << out;
    if (!withCsv) {
      EXPECT_TRUE(NamesIn(dir, false).empty()) << "no file is made";
      continue;
    }
    EXPECT_EQ(std::vector<std::string>{"out.csv"}, NamesIn(dir, false)) << "no file is made";
    CsvCounts csv = CountCsv(ReadFile(dir + "/out.csv"));
    EXPECT_TRUE(csv.closed);
    EXPECT_EQ(12 * csv.batches, csv.observations);
    EXPECT_EQ(500, csv.batches) << "the report of the switch's poll, and no limit of 5";
  }
}

// After a stop signal the switch text is still taken whole when it has
// arrived whole, but the reader waits for no byte more: an unfinished text
// ends at once (well within its 10 s), saying that a stop ended it.
TEST(ManagerSwitch, AfterAStopSignalTheSwitchTextIsReadOnlyAsFarAsItHasCome) {
  int fds[2];
  ASSERT_EQ(0, platform::SocketPair(fds));
  VarnexSocket link(false);
  link.Adopt(fds[0]);
  std::string bytes = Bytes({3}) + "a.bin;4;;" + Bytes({3}) + "b.b";
  ASSERT_EQ(static_cast<ssize_t>(bytes.size()), write(fds[1], bytes.data(), bytes.size()));
  FirstStopSignal = SIGTERM;
  ManagerCommand command;
  EXPECT_EQ(ManagerCommand::Switch, ReadManagerCommand(link, 0, command));
  EXPECT_STREQ("a.bin", command.name);
  EXPECT_EQ(4, command.limit);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ManagerCommand::SwitchIncomplete, ReadManagerCommand(link, 0, command));
  EXPECT_EQ(ManagerCommand::TextStopped, command.textEnd);
  EXPECT_EQ("b.b", std::string(command.text, command.length));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  FirstStopSignal = 0;
  close(fds[1]);
}

namespace {

std::string g_createdPath;

// Moves the file just created aside and puts another in its name's place.
void ReplaceTheCreatedFile(const char* name) {
  g_createdPath = std::string(name) + ".created";
  ASSERT_EQ(0, rename(name, g_createdPath.c_str()));
  int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(5, write(fd, "other", 5));
  close(fd);
}

}  // namespace

// The switch's binary file is written through the descriptor that created
// it: a file put in its name's place right after the creation is never
// reached, and the header lands in the file created.
TEST(ManagerSwitch, TheSwitchFileIsWrittenThroughTheDescriptorThatCreatedIt) {
  std::string dir = MakeTempDir();
  std::string path = dir + "/sw.bin";
  testing::internal::CaptureStdout();
  std::unique_ptr<SimulatorClass> sim = MakeSimulator({"-n", "2"});
  sim->CurPacket = sim->CreateDataPacket(sim->NumPVs);
  sim->CurSqrPacket = sim->CreateDataPacket(sim->NumPVs, false);
  int fds[2];
  ASSERT_EQ(0, platform::SocketPair(fds));
  sim->SimMgrSocket = new VarnexSocket(false);
  sim->SimMgrSocket->Adopt(fds[0]);
  std::string command = Bytes({3}) + path + ";7;;";
  ASSERT_EQ(static_cast<ssize_t>(command.size()), write(fds[1], command.data(), command.size()));

  SwitchFileSeam::Set(ReplaceTheCreatedFile);
  sim->ListenToSimMgr(sim->SimMgrSocket);
  SwitchFileSeam::Set(nullptr);
  testing::internal::GetCapturedStdout();

  char answer[10];
  ASSERT_EQ(10, read(fds[1], answer, sizeof answer));
  EXPECT_EQ(Bytes({0, 0, 0, 10, 0xFF, 0x03}), std::string(answer, 6));
  close(fds[1]);
  EXPECT_EQ(nullptr, sim->SimMgrSocket) << "the link is closed";
  ASSERT_NE(nullptr, sim->FileBin);
  EXPECT_EQ(7, sim->MaxNumOfBatches);
  sim->CloseBinFile(*sim->FileBin);
  EXPECT_FALSE(sim->FileBin->fail());
  delete sim->FileBin;
  sim->FileBin = nullptr;

  EXPECT_EQ("other", ReadFile(path)) << "the file in the name's place is untouched";
  std::string created = ReadFile(g_createdPath);
  ASSERT_EQ(256u, created.size()) << "the header, and no record yet";
  EXPECT_EQ(0, HeaderField(created, "BATCHES="));
  sim.reset();
  unlink(path.c_str());
  unlink(g_createdPath.c_str());
  rmdir(dir.c_str());
}
