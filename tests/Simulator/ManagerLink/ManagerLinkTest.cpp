#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <dirent.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedManager.h"
#include "Simulator/GpusimProcess.h"

// The real gpusim served by a scripted simulation manager over loopback.

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) n++;
  return n;
}

void WriteFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(nullptr, f);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A CSV file: its observation lines and the BATCHES of its closing line.
CsvCounts ReadCsv(const std::string& path) { return CountCsv(ReadFile(path)); }

// Observations per variable of a data record (the same for every variable).
long long PerVariable(const LinkMessage& m) {
  return m.blockList.empty() ? 0 : static_cast<long long>(m.blockList[0].values.size());
}

// The result files hold every report the run made: the binary file's
// records fill it exactly, its header and the CSV closing line show the
// replications those records hold, and the CSV has 12 lines for each.
void ExpectCompleteFiles(const std::string& dir, const std::string& csv, const std::string& bin) {
  long long fromBin = -1;
  if (!bin.empty()) {
    std::string file = ReadFile(dir + "/" + bin);
    std::vector<LinkMessage> records;
    ASSERT_TRUE(BinRecords(file, records)) << "records fill the binary file";
    fromBin = 0;
    for (const LinkMessage& r : records) fromBin += PerVariable(r);
    EXPECT_EQ(fromBin, HeaderField(file.substr(0, 256), "BATCHES="));
  }
  if (!csv.empty()) {
    CsvCounts c = ReadCsv(dir + "/" + csv);
    EXPECT_TRUE(c.closed);
    EXPECT_EQ(c.observations, 12 * c.batches);
    if (fromBin >= 0) {
      EXPECT_EQ(fromBin, c.batches);
    }
  }
}

// A run of a hundred reports of 500 replications.
const char* const kLongRun = "50000";

// Connects and sends `bytes` while the simulator is stopped: they wait in
// the link before its first replication, so the first poll reads them
// however slowly this process is scheduled.
void ConnectAndSendBeforeTheRun(ScriptedManager& m, const std::string& bytes) {
  ASSERT_TRUE(StopProcess(m.Pid()));
  ASSERT_TRUE(m.Connect());
  ASSERT_TRUE(m.Send(bytes));
  ASSERT_EQ(0, kill(m.Pid(), SIGCONT));
}

// Stops the simulator once it has taken the link for the manager's (its
// listening socket is gone) while the bytes sent before the run still wait
// unread in it: between the wait for a manager and the first poll. False,
// the simulator left running, when its first poll had come by then.
bool StopBetweenTakingAndFirstPoll(ScriptedManager& m) {
  for (int i = 0; i < 30000; i++) {
    if (!StopProcess(m.Pid())) return false;
    if (!ListeningOn(m.Port())) {
      if (UnreadOnPort(m.Port()) > 0) return true;
      kill(m.Pid(), SIGCONT);
      return false;
    }
    kill(m.Pid(), SIGCONT);
    usleep(1000);
  }
  return false;
}

std::vector<LinkMessage> Split(const std::string& stream) {
  std::vector<LinkMessage> messages;
  EXPECT_TRUE(SplitMessages(stream, messages)) << "the link carries whole messages";
  return messages;
}

// The line that says a lost link, and the reports it counts (-1: no line).
const char* const kLostLink = "ERROR: The link to the simulation manager failed after ";
long long LostLinkReports(const std::string& err) {
  std::size_t at = err.find(kLostLink);
  if (at == std::string::npos) return -1;
  EXPECT_EQ(std::string::npos, err.find(kLostLink, at + 1)) << "said once";
  return std::atoll(err.c_str() + at + std::strlen(kLostLink));
}

}  // namespace

TEST(ManagerLink, ServesAWholeRunAndTheBinaryFileHoldsWhatItSent) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/tr.txt", "earlier trace\n");
  ScriptedManager m(
      {"-n", "2", "-N", "25", "-c", "7", "-b", "out.bin", "-a", "out.csv", "-m", "-f", "tr"}, dir);
  ASSERT_GT(m.WaitForPort(), 0) << m.Out() << m.Err();
  ASSERT_TRUE(m.Connect());

  std::string greeting;
  ASSERT_TRUE(m.ReadExactly(10, greeting));
  std::uint32_t pid = static_cast<std::uint32_t>(m.Pid());
  EXPECT_EQ(Bytes({0, 0, 0, 10, 0xFF, 0x01, static_cast<int>(pid >> 24) & 0xFF,
                   static_cast<int>(pid >> 16) & 0xFF, static_cast<int>(pid >> 8) & 0xFF,
                   static_cast<int>(pid & 0xFF)}),
            greeting);

  LinkMessage first;
  ASSERT_TRUE(m.ReadMessage(first));
  // One manager: once it is connected the port takes no other client.
  EXPECT_EQ(-1, ConnectToLoopback(m.Port()));
  bool closed = false;
  std::string rest = m.ReadToEnd(&closed);
  EXPECT_TRUE(closed);
  ASSERT_EQ(0, m.Wait()) << m.Err();

  std::vector<LinkMessage> messages = Split(first.bytes + rest);
  ASSERT_EQ(26u, messages.size());
  std::string sentData;
  for (int r = 0; r < 13; r++) {
    SCOPED_TRACE("report " + std::to_string(r + 1));
    const LinkMessage& cpu = messages[2 * r];
    const LinkMessage& data = messages[2 * r + 1];
    ASSERT_EQ(LinkMessage::CpuTime, cpu.kind);
    EXPECT_EQ(16u, cpu.bytes.size());
    EXPECT_EQ(Bytes({0, 0, 0, 12, 0xFE, 7, 0, 0}), cpu.bytes.substr(0, 8));
    EXPECT_GE(cpu.seconds, 0.0);
    if (r > 0) {
      EXPECT_GE(cpu.seconds, messages[2 * r - 2].seconds);
    }
    ASSERT_EQ(LinkMessage::Data, data.kind);
    EXPECT_EQ(7, data.clientId);
    EXPECT_EQ(0, data.experiment);
    ASSERT_EQ(12, data.blocks);
    std::size_t n = (r < 12) ? 2 : 1;
    EXPECT_EQ(9 + 12 * 7 + 8 * 12 * n, data.bytes.size());
    for (int v = 0; v < 12; v++) {
      EXPECT_EQ(v, data.blockList[v].variable);
      EXPECT_EQ(1, data.blockList[v].kind);
      EXPECT_EQ(n, data.blockList[v].values.size());
    }
    sentData += data.bytes;
  }
  // The first ten reports go out one pass each; the 11th and 12th wait and
  // leave with the last in one pass, with its CPU seconds.
  EXPECT_EQ(messages[20].seconds, messages[24].seconds);
  EXPECT_EQ(messages[22].seconds, messages[24].seconds);

  std::string bin = ReadFile(dir + "/out.bin");
  ASSERT_GE(bin.size(), 256u);
  EXPECT_EQ(sentData, bin.substr(256));
  EXPECT_EQ(25, HeaderField(bin.substr(0, 256), "BATCHES="));
  ExpectCompleteFiles(dir, "out.csv", "out.bin");

  std::string out = m.Out();
  EXPECT_EQ(1u, Count(out, "REGISTER:  Port: ["));
  EXPECT_TRUE(Contains(out, "REGISTER:  Port: [" + std::to_string(m.Port()) + "]\n"));
  EXPECT_TRUE(Contains(out, "Actions fired: 1400\n"));
  EXPECT_TRUE(Contains(out, "SIMULATOR::MAIN()-GOOD EXIT"));
  // The text trace file took its name once the manager was connected.
  std::string trace = ReadFile(dir + "/tr.txt");
  EXPECT_FALSE(Contains(trace, "earlier trace"));
  EXPECT_TRUE(Contains(trace, "DISPATCHER")) << trace.substr(0, 400);
}

TEST(ManagerLink, PingIsAnsweredAndAQuitAfterTheTenthReportLosesNoReport) {
  std::string dir = MakeTempDir();
  // No -N: only the manager ends this run.
  ScriptedManager m({"-n", "2", "-a", "out.csv", "-b", "out.bin"}, dir);
  ASSERT_GT(m.WaitForPort(), 0);
  ASSERT_TRUE(m.Connect());
  ASSERT_TRUE(m.Send(Bytes({1})));

  std::vector<LinkMessage> received;
  int data = 0;
  while (data < 10) {
    LinkMessage msg;
    ASSERT_TRUE(m.ReadMessage(msg)) << m.Err();
    if (msg.kind == LinkMessage::Data) data++;
    received.push_back(msg);
  }
  ASSERT_TRUE(m.Send(Bytes({2})));
  bool closed = false;
  std::string rest = m.ReadToEnd(&closed);
  EXPECT_TRUE(closed);
  ASSERT_EQ(0, m.Wait()) << m.Err();

  std::vector<LinkMessage> after = Split(rest);
  received.insert(received.end(), after.begin(), after.end());
  std::vector<std::string> sent;
  int pings = 0;
  int quitAnswers = 0;
  for (const LinkMessage& msg : received) {
    if (msg.kind == LinkMessage::Data) sent.push_back(msg.bytes);
    if (msg.kind == LinkMessage::Hello) {
      EXPECT_EQ(static_cast<std::uint32_t>(m.Pid()), msg.pid);
    }
    if (msg.kind == LinkMessage::Hello && msg.marker == -1) {
      EXPECT_EQ(1, msg.code);
      pings++;
    }
    if (msg.kind == LinkMessage::Hello && msg.marker == -2) {
      EXPECT_EQ(2, msg.code);
      quitAnswers++;
    }
  }
  EXPECT_EQ(2, pings) << "the greeting and the ping's answer";
  EXPECT_EQ(1, quitAnswers);
  ASSERT_EQ(LinkMessage::Hello, received.back().kind) << "nothing is sent after the quit answer";

  // Every report made is in the files, the one of the quit included; the
  // manager got the first of them.
  std::vector<LinkMessage> records;
  ASSERT_TRUE(BinRecords(ReadFile(dir + "/out.bin"), records));
  ASSERT_GT(records.size(), sent.size());
  for (std::size_t i = 0; i < sent.size(); i++) EXPECT_EQ(sent[i], records[i].bytes);
  for (const LinkMessage& r : records) EXPECT_EQ(2, PerVariable(r));
  ExpectCompleteFiles(dir, "out.csv", "out.bin");
  EXPECT_TRUE(Contains(m.Out(), "SOCKET::Quit\n"));
  EXPECT_EQ(-1, LostLinkReports(m.Err())) << "a quit is no lost link";
}

TEST(ManagerLink, SwitchMakesANewBinaryFileWithANewLimitAndClosesTheLink) {
  std::string dir = MakeTempDir();
  ScriptedManager m({"-n", "2", "-a", "out.csv"}, dir);
  ASSERT_GT(m.WaitForPort(), 0);
  ASSERT_TRUE(m.Connect());
  // The terminator arrives in two pieces: the second is sent once the
  // simulator has read the first.
  ASSERT_TRUE(m.Send(Bytes({3}) + "sw.bin;6;"));
  ASSERT_TRUE(ReadBySimulatorOnPort(m.Port()));
  ASSERT_TRUE(m.Send(";"));
  bool closed = false;
  std::string stream = m.ReadToEnd(&closed);
  EXPECT_TRUE(closed) << "the link closes after the answer";
  ASSERT_EQ(0, m.Wait()) << m.Err();

  std::vector<LinkMessage> messages = Split(stream);
  ASSERT_GE(messages.size(), 2u);
  EXPECT_EQ(Bytes({0, 0, 0, 10, 0xFF, 0x03}), messages.back().bytes.substr(0, 6));
  ExpectCompleteFiles(dir, "out.csv", "");
  CsvCounts csv = ReadCsv(dir + "/out.csv");
  EXPECT_GE(csv.batches, 6) << "the switch's limit ends the run";
  // The new file holds the reports written after it was made (the one of
  // the switch's poll at least); its header shows the run's total.
  std::string file = ReadFile(dir + "/sw.bin");
  std::vector<LinkMessage> records;
  ASSERT_TRUE(BinRecords(file, records));
  ASSERT_FALSE(records.empty());
  long long held = 0;
  for (const LinkMessage& r : records) held += PerVariable(r);
  EXPECT_LE(held, csv.batches);
  EXPECT_EQ(csv.batches, HeaderField(file.substr(0, 256), "BATCHES="));
  EXPECT_EQ("", m.Err().substr(0, m.Err().find("SIMULATOR::MAIN()-GOOD EXIT")));
}

TEST(ManagerLink, SwitchWithABinaryFileGivenOnlyClosesTheLink) {
  std::string dir = MakeTempDir();
  ScriptedManager m({"-n", "500", "-N", kLongRun, "-b", "out.bin"}, dir);
  ASSERT_GT(m.WaitForPort(), 0);
  ConnectAndSendBeforeTheRun(m, Bytes({3}) + "sw.bin;6;;");
  bool closed = false;
  std::string stream = m.ReadToEnd(&closed);
  EXPECT_TRUE(closed);
  ASSERT_EQ(0, m.Wait()) << m.Err();
  std::vector<LinkMessage> messages = Split(stream);
  EXPECT_EQ(Bytes({0, 0, 0, 10, 0xFF, 0x03}), messages.back().bytes.substr(0, 6));
  EXPECT_FALSE(Exists(dir + "/sw.bin"));
  EXPECT_EQ(std::atoll(kLongRun),
            HeaderField(ReadFile(dir + "/out.bin").substr(0, 256), "BATCHES="))
      << "the limit stays the command line's";
  ExpectCompleteFiles(dir, "", "out.bin");
}

// A limit raised above the packets' size (-N below -n) makes every packet
// in circulation grow, the squares packet too, which keeps no observations.
// The switch is read at the poll of the run's last report: the run, already
// finishing, ends there with every report in the files.
TEST(ManagerLink, ASwitchThatRaisesTheLimitGrowsEveryPacket) {
  std::string dir = MakeTempDir();
  ScriptedManager m({"-n", "100", "-N", "10", "-a", "out.csv"}, dir);
  ASSERT_GT(m.WaitForPort(), 0);
  ConnectAndSendBeforeTheRun(m, Bytes({3}) + "sw.bin;30;;");
  bool closed = false;
  m.ReadToEnd(&closed);
  EXPECT_TRUE(closed);
  ASSERT_EQ(0, m.Wait()) << m.Err();
  ExpectCompleteFiles(dir, "out.csv", "sw.bin");
  EXPECT_EQ(10, ReadCsv(dir + "/out.csv").batches);
}

// A switch that cannot make a new file makes none and touches nothing; its
// limit still holds when it names a file. The run goes on to its files, or
// ends with status 1 when none is left.
TEST(ManagerLink, RefusedSwitchFilesAreNeverOpened) {
  struct Case {
    const char* what;
    std::string text;
    bool withCsv;
    int status;
    const char* err;
    bool newLimit;
  } cases[] = {
      {"an existing file", "other.bin;5;;", true, 0, "exists already", true},
      {"the run's own CSV file", "out.csv;5;;", true, 0, "exists already", true},
      {"an empty name", ";50;;", true, 0, "names no binary result file", false},
      {"a FIFO, with no result file left", "pipe;;", false, 1, "exists already", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = MakeTempDir();
    WriteFile(dir + "/other.bin", "keep me");
    ASSERT_EQ(0, mkfifo((dir + "/pipe").c_str(), 0644));
    std::vector<std::string> args = {"-n", "500"};
    if (c.withCsv) args.insert(args.end(), {"-N", kLongRun, "-a", "out.csv"});
    ScriptedManager m(args, dir);
    ASSERT_GT(m.WaitForPort(), 0);
    ConnectAndSendBeforeTheRun(m, Bytes({3}) + c.text);
    bool closed = false;
    m.ReadToEnd(&closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(c.status, m.Wait());
    std::string err = m.Err();
    EXPECT_TRUE(Contains(err, c.err)) << err;
    EXPECT_EQ("keep me", ReadFile(dir + "/other.bin"));
    EXPECT_FALSE(Exists(dir + "/50"));
    if (c.withCsv) {
      CsvCounts csv = ReadCsv(dir + "/out.csv");
      if (c.newLimit) {
        // Already passed at the poll that read it: one more replication.
        EXPECT_LT(csv.batches, std::atoll(kLongRun)) << "the switch's limit ends the run";
        EXPECT_EQ(1, csv.batches % 500);
      } else {
        EXPECT_EQ(std::atoll(kLongRun), csv.batches) << "the limit stays the command line's";
      }
      ExpectCompleteFiles(dir, "out.csv", "");
    } else {
      EXPECT_TRUE(Contains(err, "ERROR: No result file is left")) << err;
      EXPECT_FALSE(Contains(err, "GOOD EXIT"));
    }
  }
}

// A manager gone by the time its command is answered. The command waits
// in the link before the run and the link is reset once the simulator has
// taken it for the manager's (a reset seen before marks a stray) and before
// its first poll, the simulator stopped in between: that poll finds the
// command, and nothing is sent between the greeting and it.
// A failed answer to a switch is a lost link: the run stops after the report
// of that poll, which still reaches the result files, the new one included.
// A quit whose answer fails is no lost link.
TEST(ManagerLink, ACommandWhoseAnswerFailsStopsTheRun) {
  struct Case {
    const char* what;
    std::string command;
    bool lost;
  } cases[] = {
      {"switch", Bytes({3}) + "sw.bin;100000;;", true},
      {"quit", Bytes({2}), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = MakeTempDir();
    // Ten reports of 10000, if nothing stopped the run. A run whose first
    // poll came before the simulator could be stopped is tried again.
    std::unique_ptr<ScriptedManager> run;
    for (int tries = 0; run == nullptr; tries++) {
      ASSERT_LT(tries, 5) << "the first poll never waited for the stop";
      run.reset(new ScriptedManager({"-n", "10000", "-N", "100000", "-a", "out.csv"}, dir));
      ASSERT_GT(run->WaitForPort(), 0);
      ConnectAndSendBeforeTheRun(*run, c.command);
      std::string greeting;
      ASSERT_TRUE(run->ReadExactly(10, greeting));
      if (!StopBetweenTakingAndFirstPoll(*run)) {
        run.reset();
        dir = MakeTempDir();
      }
    }
    ScriptedManager& m = *run;
    m.ResetLink();
    ASSERT_EQ(0, kill(m.Pid(), SIGCONT));
    EXPECT_EQ(0, m.Wait()) << m.Err();
    EXPECT_FALSE(Contains(m.Out(), "Error reading socket")) << "the command was read whole";
    CsvCounts csv = ReadCsv(dir + "/out.csv");
    EXPECT_LT(csv.batches, 100000) << "the run stops at the poll that read the command";
    EXPECT_EQ(0, csv.batches % 10000);
    long long before = csv.batches / 10000 - 1;  // reports sent before that poll
    if (c.lost) {
      EXPECT_EQ(before, LostLinkReports(m.Err())) << m.Err();
      // Only the report of the switch's poll went to the new file; its
      // header counts the whole run.
      std::vector<LinkMessage> records;
      ASSERT_TRUE(BinRecords(ReadFile(dir + "/sw.bin"), records));
      ASSERT_EQ(1u, records.size());
      EXPECT_EQ(10000, PerVariable(records[0]));
      EXPECT_EQ(csv.batches, HeaderField(ReadFile(dir + "/sw.bin").substr(0, 256), "BATCHES="));
    } else {
      EXPECT_EQ(-1, LostLinkReports(m.Err())) << m.Err();
      EXPECT_TRUE(Contains(m.Out(), "SOCKET::Quit\n"));
    }
    ExpectCompleteFiles(dir, "out.csv", "");
  }
}

// (A first byte that is no command marks a stray: the invalid byte follows
// a ping.)
TEST(ManagerLink, AnInvalidCommandByteIsReportedAndTheRunGoesOn) {
  std::string dir = MakeTempDir();
  ScriptedManager m({"-n", "500", "-N", kLongRun}, dir);
  ASSERT_GT(m.WaitForPort(), 0);
  ConnectAndSendBeforeTheRun(m, Bytes({1, 9}));
  bool closed = false;
  std::string stream = m.ReadToEnd(&closed);
  EXPECT_TRUE(closed);
  ASSERT_EQ(0, m.Wait());
  std::vector<LinkMessage> messages = Split(stream);
  EXPECT_EQ(2u + 2 * 100, messages.size())
      << "the greeting, the ping's answer and 100 reports, no other answer";
  EXPECT_TRUE(Contains(m.Err(), "!! Invalid Response Received by Client \n!! Simulation\n"))
      << m.Err();
}

// A manager that goes away ends the run through the failed sends: no hang,
// a good exit, and every report in the files.
TEST(ManagerLink, AManagerThatDisconnectsStopsTheRunWithCompleteFiles) {
  for (std::size_t readBeforeClosing : {std::size_t{10}, std::size_t{10 + 16 + 40}}) {
    SCOPED_TRACE(readBeforeClosing);
    std::string dir = MakeTempDir();
    // No -N: only the lost link ends this run.
    ScriptedManager m({"-n", "2", "-a", "out.csv", "-b", "out.bin"}, dir);
    ASSERT_GT(m.WaitForPort(), 0);
    ASSERT_TRUE(m.Connect());
    std::string bytes;
    ASSERT_TRUE(m.ReadExactly(readBeforeClosing, bytes));
    m.CloseLink();
    EXPECT_EQ(0, m.Wait()) << m.Err();
    ExpectCompleteFiles(dir, "out.csv", "out.bin");
    EXPECT_GT(ReadCsv(dir + "/out.csv").batches, 0);
    std::string out = m.Out();
    EXPECT_TRUE(Contains(out, "Actions fired: "));
    EXPECT_TRUE(Contains(out, "SIMULATOR::MAIN()-GOOD EXIT"));
    // Said once, with the reports the simulator had sent in full (those the
    // manager read, and any it had not read yet when it went).
    std::string err = m.Err();
    long long sent = LostLinkReports(err);
    std::vector<LinkMessage> records;
    ASSERT_TRUE(BinRecords(ReadFile(dir + "/out.bin"), records));
    EXPECT_GE(sent, 0) << err;
    EXPECT_LT(sent, static_cast<long long>(records.size())) << "the last report went to the files only";
    EXPECT_TRUE(Contains(err, " sent to it in full; the run stopped there, and the result files "
                              "hold every report it made\n"))
        << err;
  }
}

namespace {

// Waits (up to timeoutMs) until process pid sleeps, as it does in a send
// that waits for the manager to read; false when it never did.
bool SleepsWithin(pid_t pid, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 5) {
    if (ProcessState(pid) == 'S') return true;
    usleep(5000);
  }
  return false;
}

}  // namespace

// A stop signal while a send waits on a manager that reads nothing gives
// the send up: the link ends without an ERROR line, every report made is in
// the result files, and the status is 128 + the signal number, long before
// the send's own limit of 60 s.
TEST(ManagerLink, AStopSignalEndsASendToAManagerThatReadsNothing) {
  std::string dir = MakeTempDir();
  // No -N: only the stop ends this run.
  ScriptedManager m({"-n", "1000", "-a", "out.csv", "-b", "out.bin"}, dir, "0", 40);
  ASSERT_GT(m.WaitForPort(), 0);
  ASSERT_TRUE(m.Connect());
  // Reports are made (the binary file has a record) and the connection is
  // full: the simulator sleeps in its send.
  std::string bin;
  for (int tries = 0; tries < 3000 && (bin = ReadFile(dir + "/out.bin")).size() <= 256; tries++)
    usleep(10000);
  ASSERT_GT(bin.size(), 256u);
  ASSERT_TRUE(SleepsWithin(m.Pid(), 30000));
  kill(m.Pid(), SIGTERM);
  EXPECT_EQ(128 + SIGTERM, m.Wait());
  EXPECT_EQ("", m.Err());
  ExpectCompleteFiles(dir, "out.csv", "out.bin");
  EXPECT_GT(ReadCsv(dir + "/out.csv").batches, 0);
}

TEST(ManagerLink, ABusyPortIsPassedOverForTheNextOne) {
  int busy = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = 0;
  ASSERT_EQ(0, bind(busy, reinterpret_cast<sockaddr*>(&addr), sizeof addr));
  ASSERT_EQ(0, listen(busy, 1));
  socklen_t len = sizeof addr;
  ASSERT_EQ(0, getsockname(busy, reinterpret_cast<sockaddr*>(&addr), &len));
  int port = ntohs(addr.sin_port);

  std::string dir = MakeTempDir();
  ScriptedManager m({"-n", "2", "-N", "4"}, dir, std::to_string(port));
  int announced = m.WaitForPort();
  EXPECT_GT(announced, port);
  EXPECT_LT(announced, port + 50);
  ASSERT_TRUE(m.Connect());
  bool closed = false;
  m.ReadToEnd(&closed);
  EXPECT_TRUE(closed);
  EXPECT_EQ(0, m.Wait());
  EXPECT_EQ("", m.Err().substr(0, m.Err().find("SIMULATOR::MAIN()-GOOD EXIT")))
      << "a port in use is passed over silently";
  close(busy);
}

// The wait is 60 s: this test takes that long.
TEST(ManagerLink, NoManagerWithinTheWaitEndsWithStatusOneAndNoFileTouched) {
  std::string dir = MakeTempDir();
  WriteFile(dir + "/old.csv", "earlier results\n");
  WriteFile(dir + "/tr.txt", "earlier trace\n");
  ScriptedManager m({"-N", "2", "-a", "old.csv", "-b", "new.bin", "-m", "-x", "-f", "tr"}, dir, "0",
                    150);
  ASSERT_GT(m.WaitForPort(), 0);
  EXPECT_EQ(1, m.Wait());
  std::string err = m.Err();
  EXPECT_EQ(0u, err.rfind("ERROR: No simulation manager connected within 60 s", 0)) << err;
  EXPECT_EQ(1u, Count(err, "\n")) << err;
  EXPECT_EQ(1u, Count(m.Out(), "REGISTER:  Port: ["));
  EXPECT_FALSE(Contains(m.Out(), "Actions fired"));
  EXPECT_EQ("earlier results\n", ReadFile(dir + "/old.csv"));
  EXPECT_FALSE(Exists(dir + "/new.bin"));
  // The trace files too are made only once a manager is connected.
  EXPECT_EQ("earlier trace\n", ReadFile(dir + "/tr.txt"));
  EXPECT_FALSE(Exists(dir + "/tr.xml"));
}

// A switch whose text does not end in ";;", or holds a control byte
// anywhere (a NUL would end the name early and drop the limit), makes no
// file and leaves the limit as it was; it is answered, the link is closed,
// the run goes on to its other result file, and one line says why without
// printing the text. A text that never ends is given up after 10 s.
TEST(ManagerLink, ASwitchThatMakesNoFileSaysWhy) {
  struct Case {
    const char* what;
    std::string text;
    bool closeSending;
    const char* said;
  } cases[] = {
      {"a text that never ends", "late.bin;5;", false,
       "did not end in \";;\" within 10 s; no file is made\n"},
      {"a manager that closes", "late.bin;5;", true,
       "did not end in \";;\": the simulation manager closed the link; no file is made\n"},
      {"a text longer than its buffer", "late.bin;5" + std::string(600, '0') + ";;", false,
       "did not end in \";;\" within 511 bytes; no file is made\n"},
      {"a NUL in the name", std::string("late\0evil.bin;7;;", 17), false,
       "holds the control byte 0x00 at position 5 of its text; no file is made and the limit "
       "is left as it was\n"},
      {"a line end in the name", "late\nevil.bin;7;;", false,
       "holds the control byte 0x0A at position 5 of its text; no file is made and the limit "
       "is left as it was\n"},
      {"DEL in the limit", "late.bin;7\x7f;;", false,
       "holds the control byte 0x7F at position 11 of its text; no file is made and the limit "
       "is left as it was\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = MakeTempDir();
    ScriptedManager m({"-n", "500", "-N", kLongRun, "-a", "out.csv"}, dir);
    ASSERT_GT(m.WaitForPort(), 0);
    ConnectAndSendBeforeTheRun(m, Bytes({3}) + c.text);
    if (c.closeSending) m.CloseSending();
    bool closed = false;
    std::string stream = m.ReadToEnd(&closed, 120000);
    EXPECT_TRUE(closed) << "the link is closed";
    EXPECT_EQ(0, m.Wait()) << m.Err();
    std::vector<LinkMessage> messages = Split(stream);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(Bytes({0, 0, 0, 10, 0xFF, 0x03}), messages.back().bytes.substr(0, 6))
        << "answered before the link closes";
    std::string err = m.Err();
    EXPECT_TRUE(Contains(err, "ERROR: The simulation manager's switch to a binary result file " +
                                  std::string(c.said)))
        << err;
    EXPECT_FALSE(Contains(err, "late")) << "the text is not printed";
    EXPECT_EQ(-1, LostLinkReports(err)) << "a switch closes the link on purpose";
    EXPECT_EQ(std::vector<std::string>{"out.csv"}, NamesIn(dir, false)) << "no file is made";
    EXPECT_EQ(std::atoll(kLongRun), ReadCsv(dir + "/out.csv").batches) << "the limit is unchanged";
    ExpectCompleteFiles(dir, "out.csv", "");
  }
}

// The search stops at 65535 (it never wraps to low ports): with that port
// taken nothing is bound, one line says so, and no result file is made.
TEST(ManagerLink, APortSearchThatBindsNothingEndsWithOneLine) {
  int busy = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_ANY);
  addr.sin_port = htons(65535);
  // Taken by another program already: just as good.
  if (bind(busy, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) listen(busy, 1);

  std::string dir = MakeTempDir();
  GpusimResult r = RunGpusim({"-w", "-p", "65535", "-N", "2", "-a", "out.csv"}, dir, "", 30);
  close(busy);
  EXPECT_EQ(1, r.status);
  EXPECT_EQ("ERROR: No port from 65535 to 65535 can be bound for the simulation manager: "
            "Address already in use\n",
            r.err);
  EXPECT_FALSE(Contains(r.out, "REGISTER"));
  EXPECT_FALSE(Exists(dir + "/out.csv"));
}

// A connection that cannot be accepted (no descriptor left for it) stays
// pending: the wait tries it once per poll instead of spinning on it, one
// error line after another.
TEST(ManagerLink, AConnectionThatCannotBeAcceptedIsTriedOncePerPoll) {
  std::string dir = MakeTempDir();
  ScriptedManager m({"-N", "2"}, dir, "0", 60);
  ASSERT_GT(m.WaitForPort(), 0) << m.Err();
  // Once it waits, the simulator may open no more descriptors: its limit
  // becomes its lowest free descriptor number.
  std::vector<bool> used;
  std::string fds = "/proc/" + std::to_string(m.Pid()) + "/fd";
  DIR* d = opendir(fds.c_str());
  ASSERT_NE(nullptr, d);
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::size_t fd = static_cast<std::size_t>(std::atoi(e->d_name));
    if (fd >= used.size()) used.resize(fd + 1, false);
    used[fd] = true;
  }
  closedir(d);
  rlim_t lowestFree = 0;
  while (lowestFree < used.size() && used[lowestFree]) lowestFree++;
  rlimit limit;
  ASSERT_EQ(0, prlimit(m.Pid(), RLIMIT_NOFILE, nullptr, &limit));
  limit.rlim_cur = lowestFree;
  ASSERT_EQ(0, prlimit(m.Pid(), RLIMIT_NOFILE, &limit, nullptr));

  // A poll takes 2 s: the try that finds the connection comes within the
  // poll in progress, and each later one 2 s after the one before, so n
  // seconds hold at most 2 + n / 2 tries. Spinning would make hundreds.
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(m.Connect());
  for (int i = 0; i < 30000 && Count(m.Err(), "error in accept: \n") < 2; i++) usleep(1000);
  ASSERT_EQ(0, kill(m.Pid(), SIGKILL));
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
  m.Wait();
  std::string err = m.Err();
  std::size_t failures = Count(err, "error in accept: \n");
  EXPECT_GE(failures, 2u) << "tried again at the next poll: " << err.substr(0, 400);
  EXPECT_LE(failures, 2u + static_cast<std::size_t>(ms.count() / 2000)) << "one try per poll in " << ms.count()
                                                                         << " ms";
}

// A manager connects the moment it reads the REGISTER line, without
// retrying: the port must accept by then. Repeated, since a port announced
// too early loses only a race.
TEST(ManagerLink, TheAnnouncedPortAcceptsTheMomentItIsAnnounced) {
  for (int start = 0; start < 25; start++) {
    SCOPED_TRACE("start " + std::to_string(start));
    std::string dir = MakeTempDir();
    ScriptedManager m({"-n", "1", "-N", "1"}, dir);
    ASSERT_GT(m.WaitForPort(), 0) << m.Err();
    ASSERT_TRUE(m.Connect()) << std::strerror(errno);
    // A command sent at once; whether it reaches the run's one poll does
    // not matter here.
    ASSERT_TRUE(m.Send(Bytes({1})));
    bool closed = false;
    std::string stream = m.ReadToEnd(&closed);
    EXPECT_TRUE(closed);
    ASSERT_EQ(0, m.Wait()) << m.Err();
    // The greeting first, the one report last.
    std::vector<LinkMessage> messages = Split(stream);
    ASSERT_GE(messages.size(), 3u);
    EXPECT_EQ(LinkMessage::Hello, messages.front().kind);
    EXPECT_EQ(LinkMessage::Data, messages.back().kind);
  }
}

// A client that connects and closes at once (a port scan, a health check)
// is not the manager: the wait goes on and the manager behind it is served.
// A manager that has only closed its sending side is kept. Either way every
// report reaches the manager and the link ends without an error.
TEST(ManagerLink, OnlyAClientThatIsGoneIsNotTakenForTheManager) {
  struct Case {
    const char* what;
    bool strayFirst;
    bool closeSending;
  } cases[] = {
      {"a client that connected and closed before the manager", true, false},
      {"a manager that closed its sending side at once", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = MakeTempDir();
    ScriptedManager m({"-n", "2", "-N", "20", "-b", "out.bin"}, dir);
    ASSERT_GT(m.WaitForPort(), 0);
    if (c.strayFirst) {
      // Connected and closed while the simulator is stopped: it accepts
      // a client already gone, however slowly this process runs.
      ASSERT_TRUE(StopProcess(m.Pid()));
      int stray = ConnectToLoopback(m.Port());
      ASSERT_GE(stray, 0);
      close(stray);
      ASSERT_EQ(0, kill(m.Pid(), SIGCONT));
    }
    ASSERT_TRUE(m.Connect());
    if (c.closeSending) m.CloseSending();
    bool closed = false;
    std::string stream = m.ReadToEnd(&closed);
    EXPECT_TRUE(closed);
    ASSERT_EQ(0, m.Wait()) << m.Err();
    std::vector<LinkMessage> messages = Split(stream);
    ASSERT_EQ(1u + 2 * 10, messages.size()) << "the greeting and 10 reports";
    EXPECT_EQ(LinkMessage::Hello, messages[0].kind);
    std::string sent;
    for (const LinkMessage& msg : messages) {
      if (msg.kind == LinkMessage::Data) sent += msg.bytes;
    }
    EXPECT_EQ(sent, ReadFile(dir + "/out.bin").substr(256));
    EXPECT_EQ("", m.Err().substr(0, m.Err().find("SIMULATOR::MAIN()-GOOD EXIT")));
  }
}

// A command that arrives after the run's last poll is never read. The link
// is closed only once the manager has every byte: closing on unread input
// would reset the link and drop what the manager had not yet received.
TEST(ManagerLink, ACommandAfterTheLastPollCostsASlowManagerNoByte) {
  std::string dir = MakeTempDir();
  // One report of 20000 observations per variable: about 1.9 MB.
  ScriptedManager m({"-n", "20000", "-N", "20000", "-b", "out.bin"}, dir);
  ASSERT_GT(m.WaitForPort(), 0);
  ASSERT_TRUE(m.Connect());
  // The greeting and the CPU-time message: the run's one poll is past.
  std::string head;
  ASSERT_TRUE(m.ReadExactly(10 + 16, head));
  ASSERT_TRUE(m.Send(Bytes({1})));
  bool orderly = false;
  std::string rest = m.ReadSlowlyToEnd(16384, 2, &orderly);
  EXPECT_TRUE(orderly) << "the link ends with the simulator's end of stream, not a reset";
  EXPECT_EQ(0, m.Wait()) << m.Err();
  std::vector<LinkMessage> records;
  ASSERT_TRUE(BinRecords(ReadFile(dir + "/out.bin"), records));
  ASSERT_EQ(1u, records.size());
  EXPECT_EQ(records[0].bytes.size(), rest.size());
  EXPECT_TRUE(records[0].bytes == rest) << "the whole data message, and no answer after it";
  EXPECT_EQ(-1, LostLinkReports(m.Err()));
}
