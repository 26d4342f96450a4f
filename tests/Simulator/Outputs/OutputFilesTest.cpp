#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Simulator/GpusimProcess.h"
#include "Simulator/Outputs/OutputsProcess.h"

namespace {

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// A directory for a start-up stopped at its outputs: earlier results in
// keep.csv, and FIFOs without a reader as fifo and t.txt (a trace -f t);
// *before gets its names, which the start-up must leave as they are.
std::string FifoStartUpDir(std::vector<std::string>* before) {
  std::string dir = MakeTempDir();
  Write(dir + "/keep.csv", "previous results\n");
  EXPECT_EQ(mkfifo((dir + "/fifo").c_str(), 0644), 0);
  EXPECT_EQ(mkfifo((dir + "/t.txt").c_str(), 0644), 0);
  *before = NamesIn(dir);
  return dir;
}

bool Present(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// What a symbolic link in dir says, or "" when it is no link.
std::string Link(const std::string& dir, const std::string& link) {
  char target[4096];
  ssize_t n = readlink((dir + "/" + link).c_str(), target, sizeof target - 1);
  return n < 0 ? "" : std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

// A result file that is the program's own standard output or error would
// get the status and exit lines mixed into the results: refused at
// start-up, like two outputs naming one file, whatever name reaches it.
TEST(ResultFileOnStandardOutput, IsRefusedBeforeAnyReplication) {
  struct Case {
    std::vector<std::string> args;
    std::string stdoutName;  // in the run's directory; empty: a pipe
    bool append;
    std::string err;
  };
  const std::string tail = "\" and standard output are one file; each output needs a file of its own\n";
  const std::vector<Case> cases = {
      {{"-a", "/dev/stdout"}, "out.txt", false, "ERROR: The CSV result file (-a) \"/dev/stdout" + tail},
      {{"-b", "/dev/stdout"}, "out.txt", false, "ERROR: The binary result file (-b) \"/dev/stdout" + tail},
      {{"-a", "out.txt"}, "out.txt", true, "ERROR: The CSV result file (-a) \"out.txt" + tail},
      {{"-a", "r.csv", "-b", "/proc/self/fd/1"}, "", false,
       "ERROR: The binary result file (-b) \"/proc/self/fd/1" + tail},
      // Standard error goes to the file .stderr in the run's directory.
      {{"-a", "/dev/stderr"}, "out.txt", false,
       "ERROR: The CSV result file (-a) \"/dev/stderr\" and standard error are one file; each "
       "output needs a file of its own\n"},
      {{"-b", ".stderr"}, "out.txt", false,
       "ERROR: The binary result file (-b) \".stderr\" and standard error are one file; each "
       "output needs a file of its own\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " > " + c.stdoutName);
    std::string dir = MakeTempDir();
    Launch launch;
    launch.args = {"-N", "2"};
    launch.args.insert(launch.args.end(), c.args.begin(), c.args.end());
    launch.dir = dir;
    launch.stdoutPipe = c.stdoutName.empty();
    if (!launch.stdoutPipe) launch.stdoutPath = dir + "/" + c.stdoutName;
    launch.appendStdout = c.append;
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.err);
    // Only the option echoes reached standard output.
    EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("#VARNEX"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("VARNEX_SIM_BIN_FILE"), std::string::npos) << r.out;
    EXPECT_FALSE(Present(dir + "/r.csv"));
  }
  // Started without standard output or error, the program's messages go
  // nowhere, never into an output file that took their place.
  for (int closed = 1; closed <= 3; closed++) {
    SCOPED_TRACE("closed: " + std::to_string(closed));
    std::string dir = MakeTempDir();
    Launch launch;
    launch.args = {"-N", "2", "-m", "-f", "tr", "-a", "r.csv", "-b", "r.bin"};
    launch.dir = dir;
    launch.closeStdout = (closed & 1) != 0;
    launch.closeStderr = (closed & 2) != 0;
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 0);
    for (const char* name : {"tr.txt", "r.csv", "r.bin"}) {
      std::string text = ReadFile(dir + "/" + name);
      EXPECT_EQ(text.find("SIMULATOR::"), std::string::npos) << name;
      EXPECT_EQ(text.find("Actions fired"), std::string::npos) << name;
    }
    EXPECT_NE(ReadFile(dir + "/r.csv").find("\n#META_DATA,BATCHES=2\n"), std::string::npos);
  }
  // The null device is no file of anyone's: accepted as both.
  std::string dir = MakeTempDir();
  Launch quiet;
  quiet.args = {"-N", "2", "-a", "/dev/null"};
  quiet.dir = dir;
  quiet.stdoutPath = "/dev/null";
  Outcome r = Start(quiet);
  EXPECT_EQ(r.status, 0) << r.err;
}

// A result file named by a link whose target does not exist yet creates the
// target (the link stays, now pointing at the results), as the trace file
// does; the one-file check sees where such a link leads.
TEST(DanglingLinks, ResultFilesCreateTheTargetAndOneFileIsSeenThroughThem) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> links;  // link, target
    std::vector<std::string> args;
    std::string made;  // file the run creates (status 0); empty: refused
    std::string begins;
  };
  const std::string csv = "#VARNEX_SIM_ASCII_FILE,";
  const std::string bin = "VARNEX_SIM_BIN_FILE,256,";
  const std::vector<Case> cases = {
      {{{"dl", "target.csv"}}, {"-a", "dl"}, "target.csv", csv},
      {{{"dl", "target.bin"}}, {"-b", "dl"}, "target.bin", bin},
      {{{"sub/dl", "target.csv"}}, {"-a", "sub/dl"}, "sub/target.csv", csv},
      {{{"l1", "l2"}, {"l2", "sub/end.csv"}}, {"-a", "l1"}, "sub/end.csv", csv},
      {{{"tr.txt", "out.csv"}}, {"-a", "out.csv", "-f", "tr"}, "", ""},
      {{{"tr.txt", "sub/../out.bin"}}, {"-m", "-f", "tr", "-b", "out.bin"}, "", ""},
      {{{"l1", "t.csv"}, {"l2", "t.csv"}}, {"-a", "l1", "-b", "l2"}, "", ""},
      {{{"l1", "sub/t.csv"}, {"sub/l2", "t.csv"}}, {"-a", "l1", "-b", "sub/l2"}, "", ""},
  };
  for (const Case& c : cases) {
    std::string dir = MakeTempDir();
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    std::string trace;
    for (const auto& l : c.links) {
      ASSERT_EQ(symlink(l.second.c_str(), (dir + "/" + l.first).c_str()), 0);
      trace += l.first + " -> " + l.second + "; ";
    }
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    std::vector<std::string> args = {"-N", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    GpusimResult r = RunGpusim(args, dir);
    if (!c.made.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(ReadFile(dir + "/" + c.made).rfind(c.begins, 0), 0u);
      for (const auto& l : c.links) EXPECT_EQ(Link(dir, l.first), l.second);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("are one file; each output needs a file of its own\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos);
    // Nothing made: every link still leads nowhere.
    for (const auto& l : c.links) {
      struct stat st;
      EXPECT_NE(stat((dir + "/" + l.first).c_str(), &st), 0) << l.first << " leads to a file";
    }
    EXPECT_FALSE(Present(dir + "/out.csv"));
    EXPECT_FALSE(Present(dir + "/out.bin"));
  }
}

// A reader of standard output that has gone (`| grep -q Preparing`) costs
// nothing but the lines it would have read: the run goes on to its end, the
// files have their ends, and the status is 0.
TEST(ClosingOrder, FilesAreCompleteBeforeStandardOutputGetsItsLastLines) {
  std::string dir = MakeTempDir();
  Launch launch;
  launch.args = {"-N", "50000", "-a", "p.csv", "-b", "p.bin"};
  launch.dir = dir;
  launch.stdoutPipe = true;
  launch.closePipeAfter = "Preparing to run";
  Outcome r = Start(launch);
  EXPECT_EQ(r.status, 0) << r.signal << r.err;
  EXPECT_EQ(r.err, "SIMULATOR::MAIN()-GOOD EXIT\n");
  std::string csv = ReadFile(dir + "/p.csv");
  const std::string closing = "#META_DATA,BATCHES=50000\n";
  ASSERT_GE(csv.size(), closing.size());
  EXPECT_EQ(csv.substr(csv.size() - closing.size()), closing);
  std::string bin = ReadFile(dir + "/p.bin");
  ASSERT_GE(bin.size(), 256u);
  EXPECT_NE(bin.substr(0, 256).find(",BATCHES=50000,,"), std::string::npos);
}

// A result file whose last report or closing line does not fit (a file
// size limit, as on a full disk) ends the run with its line on standard
// error and status 1, and GOOD EXIT is never printed: it stands for status 0
// alone. The same run with room for every byte ends well.
TEST(ClosingOrder, GoodExitOnlyWhenEveryByteWasWritten) {
  struct Case {
    const char* option;
    const char* kind;
    long long shortBy;  // bytes the limit leaves out of the complete file
  };
  const Case cases[] = {
      {"-a", "CSV", 5},      // the closing line is cut
      {"-a", "CSV", 0},
      {"-b", "binary", 5},   // the last record is cut
      {"-b", "binary", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.option) + " short by " + std::to_string(c.shortBy));
    std::string dir = MakeTempDir();
    Launch whole;
    whole.args = {"-n", "3", "-N", "20", c.option, "whole.out"};
    whole.dir = dir;
    ASSERT_EQ(Start(whole).status, 0);
    long long size = static_cast<long long>(ReadFile(dir + "/whole.out").size());

    Launch limited = whole;
    limited.args.back() = "run.out";
    limited.fileSizeLimit = size - c.shortBy;
    Outcome r = Start(limited);
    if (c.shortBy == 0) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "SIMULATOR::MAIN()-GOOD EXIT\n");
      EXPECT_EQ(ReadFile(dir + "/run.out"), ReadFile(dir + "/whole.out"));
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, std::string("ERROR: Writing the ") + c.kind +
                         " result file run.out failed; the file is incomplete\n");
    EXPECT_EQ(r.out.find("GOOD EXIT"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("CPU time (s): "), std::string::npos) << r.out;
  }
}

namespace {

// Reads a FIFO to its end on a thread of its own, as `cat fifo` would, or
// closes it once it has `keep` bytes, as `head -c` would.
class FifoReader {
 public:
  explicit FifoReader(const std::string& path, std::size_t keep = std::string::npos) : _path(path) {
    if (mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
    _thread = std::thread([this, keep]() {
      int fd = open(_path.c_str(), O_RDONLY);
      if (fd < 0) {
        _done = true;
        return;
      }
      char buffer[4096];
      ssize_t n;
      while (_text.size() < keep && (n = read(fd, buffer, sizeof buffer)) > 0)
        _text.append(buffer, static_cast<std::size_t>(n));
      close(fd);
      _done = true;
    });
  }
  // What the writer sent. A reader still waiting for a writer (the run
  // never opened the FIFO) is let go by a writer of our own; one not yet
  // waiting is waited for (a minute at most: however loaded the machine,
  // its thread gets there).
  std::string Finish() {
    for (int tries = 0; tries < 60000 && !_done; tries++) {
      int fd = open(_path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) {
        close(fd);
        break;
      }
      usleep(1000);
    }
    _thread.join();
    return _text;
  }
  ~FifoReader() {
    if (_thread.joinable()) Finish();
  }

 private:
  std::string _path;
  std::string _text;
  std::atomic<bool> _done{false};
  std::thread _thread;
};

}  // namespace

// No file named by -a or -b loses its earlier contents unless the run starts
// its replications: a refusal at any point of the start-up (a device that
// takes nothing, a pipe where the binary header cannot be rewritten, a
// directory, an override the model refuses) leaves an existing result file
// as it was, and no temporary file behind. A run that starts replaces the
// file whole, keeping its permissions and the links that lead to it.
TEST(EarlierResults, StayUnlessTheRunStarts) {
  const std::string previous = "previous results\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;       // expected start of standard error
    bool replaced;         // keep.csv / keep.bin hold the run's results
  };
  const std::vector<Case> cases = {
      {{"-a", "keep.csv", "-b", "/dev/full"}, 1, "ERROR: Writing the binary result file /dev/full", false},
      {{"-b", "keep.bin", "-a", "/dev/full"}, 1, "ERROR: Writing the CSV result file /dev/full", false},
      {{"-a", "keep.csv", "-b", "fifo"}, 1, "ERROR: Writing the binary result file fifo", false},
      {{"-a", "hard.csv", "-b", "/dev/full"}, 1, "ERROR: Writing the binary result file /dev/full", false},
      {{"-a", "link.csv", "-b", "sub"}, 1, "ERROR: Unable to create binary result file sub: Is a directory", false},
      {{"-a", "keep.csv", "-b", "keep.bin", "-O", "s:size:12"}, 1, "", false},
      {{"-a", "link.csv", "-b", "keep.bin"}, 0, "SIMULATOR::MAIN()-GOOD EXIT\n", true},
      {{"-a", "hard.csv", "-b", "keep.bin"}, 0, "SIMULATOR::MAIN()-GOOD EXIT\n", true},
      {{"-a", "fifo", "-b", "keep.bin"}, 0, "SIMULATOR::MAIN()-GOOD EXIT\n", true},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    std::string dir = MakeTempDir();
    for (const char* name : {"keep.csv", "keep.bin"}) {
      Write(dir + "/" + name, previous);
      ASSERT_EQ(chmod((dir + "/" + name).c_str(), 0640), 0);
    }
    ASSERT_EQ(link((dir + "/keep.csv").c_str(), (dir + "/hard.csv").c_str()), 0);
    ASSERT_EQ(symlink("keep.csv", (dir + "/link.csv").c_str()), 0);
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    std::vector<std::string> before = NamesIn(dir);
    before.push_back("fifo");
    std::sort(before.begin(), before.end());
    FifoReader reader(dir + "/fifo");

    std::vector<std::string> args = {"-N", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    GpusimResult r = RunGpusim(args, dir);
    std::string piped = reader.Finish();
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_EQ(NamesIn(dir), before);  // nothing made, nothing left behind
    EXPECT_EQ(Link(dir, "link.csv"), "keep.csv");
    struct stat csv;
    struct stat hard;
    ASSERT_EQ(stat((dir + "/keep.csv").c_str(), &csv), 0);
    ASSERT_EQ(stat((dir + "/hard.csv").c_str(), &hard), 0);
    EXPECT_EQ(csv.st_mode & 0777, 0640u);
    if (!c.replaced) {
      EXPECT_EQ(ReadFile(dir + "/keep.csv"), previous);
      EXPECT_EQ(ReadFile(dir + "/keep.bin"), previous);
      EXPECT_EQ(csv.st_ino, hard.st_ino);
      EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos);
      continue;
    }
    std::string results = c.args[1] == "fifo" ? piped : ReadFile(dir + "/keep.csv");
    EXPECT_EQ(results.rfind("#VARNEX_SIM_ASCII_FILE,", 0), 0u);
    EXPECT_NE(results.find("#META_DATA,BATCHES=2\n"), std::string::npos);
    EXPECT_EQ(ReadFile(dir + "/keep.bin").rfind("VARNEX_SIM_BIN_FILE,", 0), 0u);
    // A file with another name for it is written where it is: both names
    // show the results.
    if (c.args[1] == "hard.csv") {
      EXPECT_EQ(csv.st_ino, hard.st_ino);
      EXPECT_EQ(ReadFile(dir + "/hard.csv"), results);
    }
  }
}

namespace {

long long ActionsFired(const std::string& out) {
  const std::string key = "Actions fired: ";
  std::size_t at = out.find(key);
  return at == std::string::npos ? -1 : std::stoll(out.substr(at + key.size()));
}

// BATCHES=<n> of a binary header, or -1.
long long HeaderBatches(const std::string& bin) {
  std::size_t at = bin.substr(0, 256).find(",BATCHES=");
  return at == std::string::npos ? -1 : std::stoll(bin.substr(at + 9));
}

unsigned Be(const std::string& s, std::size_t at, int bytes) {
  unsigned v = 0;
  for (int i = 0; i < bytes; i++) v = (v << 8) | static_cast<unsigned char>(s[at + i]);
  return v;
}

// The records after the header: the observations of variable 0 in the
// records that are all there, and whether the file ends with a record cut
// short (its length says more bytes than the file has left).
struct Records {
  long long observations = 0;
  int complete = 0;
  bool torn = false;
};

Records ReadRecords(const std::string& bin) {
  Records r;
  std::size_t at = 256;
  while (at < bin.size()) {
    if (bin.size() - at < 9 || Be(bin, at, 4) > bin.size() - at) {
      r.torn = true;
      break;
    }
    std::size_t length = Be(bin, at, 4);
    std::size_t pos = at + 9;
    for (unsigned b = 0, blocks = Be(bin, at + 7, 2); b < blocks; b++) {
      unsigned n = Be(bin, pos + 3, 4);
      if (Be(bin, pos, 2) == 0) r.observations += n;
      pos += 7 + 8 * static_cast<std::size_t>(n);
    }
    r.complete++;
    at += length;
  }
  return r;
}

}  // namespace

// The first write that fails (a file size limit, as on a full disk), to a
// result file or to a trace in a file or on standard output, ends the run
// where it is noticed: one line names the output, no GOOD EXIT, status 1,
// long before the -N limit or, without one, at all. The binary header
// counts only the records that are all there.
TEST(WriteFailure, EndsTheRunWhereItIsNoticed) {
  struct Case {
    std::vector<std::string> args;
    long long limit;
    std::string err;
  };
  const std::string incomplete = " failed; the file is incomplete\n";
  const std::vector<Case> cases = {
      {{"-N", "0", "-n", "10", "-b", "x.bin"}, 3000, "ERROR: Writing the binary result file x.bin" + incomplete},
      {{"-N", "200000", "-n", "10", "-b", "x.bin"}, 3000,
       "ERROR: Writing the binary result file x.bin" + incomplete},
      {{"-N", "0", "-n", "10", "-a", "x.csv"}, 3000, "ERROR: Writing the CSV result file x.csv" + incomplete},
      {{"-N", "200000", "-m", "-f", "tr"}, 20000, "ERROR: Writing the trace file tr.txt" + incomplete},
      {{"-N", "0", "-x", "-f", "tr"}, 8000, "ERROR: Writing the trace file tr.xml" + incomplete},
      {{"-N", "0", "-m"}, 20000,
       "ERROR: Writing the trace to standard output failed; the trace is incomplete\n"},
      {{"-t", "0", "-x", "-f", "tr"}, 8000, "ERROR: Writing the trace file tr.xml" + incomplete},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    std::string dir = MakeTempDir();
    Launch launch;
    launch.args = c.args;
    launch.dir = dir;
    launch.fileSizeLimit = c.limit;
    launch.timeoutSeconds = 60;
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 1) << r.signal;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.find("GOOD EXIT"), std::string::npos);
    // A few replications past the limit's reach, never a thousand (56
    // firings each).
    long long fired = ActionsFired(r.out);
    if (c.args.back() != "-m") {
      EXPECT_GT(fired, 0) << r.out;
      EXPECT_LT(fired, 56 * 1000) << r.out;
    }
    if (c.args.back() == "x.bin") {
      std::string bin = ReadFile(dir + "/x.bin");
      Records records = ReadRecords(bin);
      EXPECT_TRUE(records.torn);
      EXPECT_EQ(HeaderBatches(bin), records.observations);
      EXPECT_EQ(records.observations, 10 * records.complete);
    }
  }
}

namespace {


}  // namespace

// A reader that goes away (`| head`, a FIFO's reader closing it) makes the
// next write to that output fail like any other failed write, never end
// the process: the trace on standard output, or a result file on a pipe.
// The run ends with the output's line and status 1, every other file
// complete.
TEST(WriteFailure, APipeClosedByItsReaderIsAFailedWrite) {
  struct Case {
    std::vector<std::string> args;
    bool traceOnStandardOutput;  // else the CSV file is the FIFO "fifo"
    std::string err;
  };
  const std::vector<Case> cases = {
      {{"-N", "0", "-m", "-a", "k.csv"}, true,
       "ERROR: Writing the trace to standard output failed; the trace is incomplete\n"},
      {{"-N", "0", "-n", "5", "-a", "fifo", "-b", "k.bin"}, false,
       "ERROR: Writing the CSV result file fifo failed; the file is incomplete\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    std::string dir = MakeTempDir();
    Launch launch;
    launch.args = c.args;
    launch.dir = dir;
    launch.timeoutSeconds = 60;
    launch.stdoutPipe = c.traceOnStandardOutput;
    launch.closePipeAfter = "#### Firing";
    std::unique_ptr<FifoReader> reader;
    if (!c.traceOnStandardOutput) reader.reset(new FifoReader(dir + "/fifo", 300));
    Outcome r = Start(launch);
    if (reader) reader->Finish();
    EXPECT_EQ(r.status, 1) << r.signal;
    EXPECT_EQ(r.err, c.err);
    if (c.traceOnStandardOutput) {
      CsvCounts csv = CountCsv(ReadFile(dir + "/k.csv"));
      EXPECT_EQ(csv.observations, 12 * csv.batches);
    } else {
      EXPECT_NE(r.out.find("Actions fired: "), std::string::npos) << r.out;
      std::string bin = ReadFile(dir + "/k.bin");
      Records records = ReadRecords(bin);
      EXPECT_FALSE(records.torn);
      EXPECT_GT(records.observations, 0);
      EXPECT_EQ(HeaderBatches(bin), records.observations);
    }
  }
}

namespace {

std::size_t FileSize(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

long long Count(const std::string& text, const std::string& part) {
  long long n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

}  // namespace

// A run without -N ends only when stopped from outside. SIGINT or SIGTERM
// ends it before its next firing and lets it write every report it made,
// held ones too: the CSV file gets its closing line, the binary header
// counts exactly the records present, every replication completed (56
// firings each) is in both files and the one in progress, abandoned, in
// neither; the closing lines are printed, and the status is 128 + the
// signal number, without GOOD EXIT.
TEST(StopSignal, TheRunFinishesWithEveryReportWritten) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    std::string dir = MakeTempDir();
    Launch launch;
    // Past the tenth report (1053 bytes each), cheap reports are held back.
    launch.args = {"-n", "10", "-a", "r.csv", "-b", "r.bin"};
    launch.dir = dir;
    launch.timeoutSeconds = 60;
    launch.signalWhen = [&dir]() { return FileSize(dir + "/r.bin") > 256 + 11 * 1053; };
    launch.signals = {sig};
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 128 + sig) << r.signal;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("GOOD EXIT"), std::string::npos);
    EXPECT_NE(r.out.find("CPU time (s): "), std::string::npos);

    std::string bin = ReadFile(dir + "/r.bin");
    Records records = ReadRecords(bin);
    EXPECT_FALSE(records.torn);
    long long batches = HeaderBatches(bin);
    EXPECT_GT(batches, 0);
    EXPECT_EQ(records.observations, batches);
    EXPECT_GE(ActionsFired(r.out), 56 * batches);
    EXPECT_LE(ActionsFired(r.out), 56 * batches + 55);
    std::string csv = ReadFile(dir + "/r.csv");
    const std::string closing = "#META_DATA,BATCHES=" + std::to_string(batches) + "\n";
    ASSERT_GE(csv.size(), closing.size());
    EXPECT_EQ(csv.substr(csv.size() - closing.size()), closing);
    EXPECT_EQ(Lines(csv), 2 + 12 * batches + 1);
  }
}

// Killed outright (SIGKILL) at any point, the binary file's header counts
// only records that are all there: each record is written before the
// header that counts it, so at most the last complete record is not counted
// yet, and a torn record after it never is.
TEST(StopSignal, AKilledRunsHeaderCountsOnlyCompleteRecords) {
  for (int round = 0; round < 3; round++) {
    SCOPED_TRACE(round);
    std::string dir = MakeTempDir();
    Launch launch;
    launch.args = {"-n", "10", "-b", "r.bin"};
    launch.dir = dir;
    launch.timeoutSeconds = 60;
    launch.signalWhen = [&dir, round]() { return FileSize(dir + "/r.bin") > 256u + 20000u * round; };
    launch.signals = {SIGKILL};
    Outcome r = Start(launch);
    EXPECT_EQ(r.signal, SIGKILL);
    std::string bin = ReadFile(dir + "/r.bin");
    Records records = ReadRecords(bin);
    long long batches = HeaderBatches(bin);
    EXPECT_GE(batches, 0);
    EXPECT_EQ(batches % 10, 0);
    EXPECT_LE(batches, records.observations);
    EXPECT_LE(records.observations - batches, 10);
  }
}

// A second signal ends the process at once, by that signal: here during a
// start-up that waits on a write, the XML trace's header to a FIFO whose
// reader reads nothing (a header larger than the pipe holds), with the CSV
// file staged. The staged file goes with it and the earlier file keeps its
// contents.
TEST(StopSignal, ASecondSignalEndsTheProcessAtOnce) {
  std::string dir = MakeTempDir();
  Write(dir + "/keep.csv", "previous results\n");
  ASSERT_EQ(mkfifo((dir + "/tr.xml").c_str(), 0644), 0);
  std::vector<std::string> before = NamesIn(dir);
  int reader = open((dir + "/tr.xml").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Launch launch;
  launch.args = {"-N", "2", "-a", "keep.csv", "-x", "-f", "tr", "-O", "s:size:32767"};
  launch.dir = dir;
  launch.timeoutSeconds = 60;
  // The header has begun to arrive: the FIFO is open, the CSV file staged.
  launch.signalWhen = [reader]() {
    pollfd p;
    p.fd = reader;
    p.events = POLLIN;
    p.revents = 0;
    return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
  };
  launch.signals = {SIGTERM, SIGINT};
  Outcome r = Start(launch);
  close(reader);
  EXPECT_EQ(r.signal, SIGINT) << r.status << r.err;
  EXPECT_EQ(ReadFile(dir + "/keep.csv"), "previous results\n");
  EXPECT_EQ(NamesIn(dir), before);
}

// One SIGINT or SIGTERM ends a start-up that waits for a FIFO's reader (a
// result file or the trace file that is a FIFO nobody opens): nothing on
// standard error, the staged files removed, earlier files untouched, status
// 128 + the signal number.
TEST(StopSignal, EndsAStartUpWaitingForAFifosReader) {
  struct Case {
    std::vector<std::string> args;  // "fifo" and "t.txt" are FIFOs
    int sig;
  };
  const std::vector<Case> cases = {
      {{"-a", "fifo"}, SIGTERM},
      {{"-a", "keep.csv", "-b", "fifo"}, SIGTERM},
      {{"-a", "keep.csv", "-m", "-f", "t"}, SIGINT},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    std::vector<std::string> before;
    std::string dir = FifoStartUpDir(&before);
    Launch launch;
    launch.args = {"-N", "2"};
    launch.args.insert(launch.args.end(), c.args.begin(), c.args.end());
    launch.dir = dir;
    launch.timeoutSeconds = 30;
    // The options are echoed: the handlers are in place.
    launch.signalWhen = [&dir]() { return !ReadFile(dir + "/.stdout").empty(); };
    launch.signals = {c.sig};
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 128 + c.sig) << r.signal;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos);
    EXPECT_EQ(ReadFile(dir + "/keep.csv"), "previous results\n");
    EXPECT_EQ(NamesIn(dir), before);
  }
}

// One stop signal ends a replication however long it is (a large compute
// unit, each firing traced with the whole state): the replication in
// progress is abandoned, so the CSV file holds no observation and says
// BATCHES=0, the trace has no batch mark for it, and every firing counted
// was traced. Without the stop the replication would take minutes.
TEST(StopSignal, EndsALongReplicationWithinOneFiring) {
  struct Case {
    std::vector<std::string> args;
    std::string trace;  // where the trace goes
    int sig;
  };
  const std::vector<Case> cases = {
      {{"-f", "tr"}, "tr.txt", SIGINT},
      {{"-m"}, ".stdout", SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trace);
    std::string dir = MakeTempDir();
    Launch launch;
    launch.args = {"-N", "0", "-l", "3", "-O", "s:size:4000", "-a", "k.csv"};
    launch.args.insert(launch.args.end(), c.args.begin(), c.args.end());
    launch.dir = dir;
    launch.timeoutSeconds = 60;
    launch.signalWhen = [&dir, &c]() {
      return ReadFile(dir + "/" + c.trace).find("#### Firing") != std::string::npos;
    };
    launch.signals = {c.sig};
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 128 + c.sig) << r.signal;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir + "/k.csv"),
              "#VARNEX_SIM_ASCII_FILE,VARNEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=0,SEED=31415,"
              "RANDOMGEN=Lagged Fibonacci\n#FORMAT: (PV ID Number),(PV Value)\n#META_DATA,BATCHES=0\n");
    std::string trace = c.trace == ".stdout" ? r.out : ReadFile(dir + "/" + c.trace);
    EXPECT_EQ(Count(trace, "##### NEW BATCH #####\n"), 1);
    long long fired = ActionsFired(r.out);
    EXPECT_GT(fired, 0) << r.out.substr(r.out.size() > 200 ? r.out.size() - 200 : 0);
    EXPECT_EQ(Count(trace, "#### Firing: "), fired);
    unlink((dir + "/" + c.trace).c_str());
  }
}

// Stop signals that come while the start-up's files take their names (a
// second one soon after the first) leave them all renamed or none: never
// the CSV file replaced and the binary file not.
TEST(StopSignal, TheFilesTakeTheirNamesAllOrNone) {
  for (int round = 0; round < 20; round++) {
    SCOPED_TRACE(round);
    std::string dir = MakeTempDir();
    for (const char* name : {"k.csv", "k.bin", "tr.txt"}) Write(dir + "/" + name, "previous\n");
    pid_t pid = StartGpusim({"-N", "10000000", "-n", "7", "-a", "k.csv", "-b", "k.bin", "-m", "-f", "tr"},
                            dir, "", 60);
    // Staged files appear, then take their names; the signals come at
    // slightly different points of that from round to round.
    for (int tries = 0; tries < 20000; tries++) {
      if (NamesIn(dir).size() > 5 || ReadFile(dir + "/k.csv") != "previous\n") break;
      usleep(100);
    }
    for (volatile int spin = 0; spin < round * 2000; spin++) {
    }
    kill(pid, SIGTERM);
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    int renamed = 0;
    for (const char* name : {"k.csv", "k.bin", "tr.txt"})
      if (ReadFile(dir + "/" + name) != "previous\n") renamed++;
    EXPECT_TRUE(renamed == 0 || renamed == 3) << renamed << " of 3 files renamed";
  }
}

// A stop signal ends the wait for a simulation manager: no file is made, no
// replication runs.
TEST(StopSignal, EndsTheWaitForAManager) {
  std::string dir = MakeTempDir();
  Launch launch;
  launch.args = {"-w", "-p", "0", "-a", "r.csv", "-m", "-f", "tr"};
  launch.dir = dir;
  launch.timeoutSeconds = 40;  // the wait itself lasts 60 s
  launch.signalWhen = [&dir]() { return ReadFile(dir + "/.stdout").find("REGISTER") != std::string::npos; };
  launch.signals = {SIGINT};
  Outcome r = Start(launch);
  EXPECT_EQ(r.status, 128 + SIGINT) << r.signal;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find("Actions fired"), std::string::npos);
  EXPECT_EQ(NamesIn(dir), std::vector<std::string>{});
}

// The trace files of -f are made like the result files: an earlier
// name.txt or name.xml keeps its contents (and no temporary file is left)
// unless the run starts its replications; then it is replaced whole,
// keeping its permissions.
TEST(EarlierTraces, StayUnlessTheRunStarts) {
  const std::string previous = "previous trace\n";
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  const std::vector<Case> cases = {
      {{"-m", "-x", "-f", "tr", "-a", "k.csv", "-O", "s:size:12"}, 1},
      {{"-m", "-x", "-f", "tr", "-b", "/dev/full"}, 1},
      {{"-m", "-x", "-f", "tr", "-a", "sub"}, 1},
      {{"-x", "-f", "tr", "-a", "k.csv", "-b", "k.csv"}, 1},
      {{"-m", "-x", "-f", "tr", "-a", "k.csv"}, 0},
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.args) trace += a + " ";
    SCOPED_TRACE(trace);
    std::string dir = MakeTempDir();
    ASSERT_EQ(mkdir((dir + "/sub").c_str(), 0755), 0);
    for (const char* name : {"tr.txt", "tr.xml"}) {
      Write(dir + "/" + name, previous);
      ASSERT_EQ(chmod((dir + "/" + name).c_str(), 0640), 0);
    }
    std::vector<std::string> before = NamesIn(dir);
    std::vector<std::string> args = {"-N", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    GpusimResult r = RunGpusim(args, dir);
    EXPECT_EQ(r.status, c.status) << r.err;
    struct stat st;
    ASSERT_EQ(stat((dir + "/tr.xml").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    if (c.status != 0) {
      EXPECT_EQ(NamesIn(dir), before);
      EXPECT_EQ(ReadFile(dir + "/tr.txt"), previous);
      EXPECT_EQ(ReadFile(dir + "/tr.xml"), previous);
      continue;
    }
    EXPECT_EQ(ReadFile(dir + "/tr.txt").rfind("**************************************\n", 0), 0u);
    std::string xml = ReadFile(dir + "/tr.xml");
    EXPECT_EQ(xml.rfind("<?xml", 0), 0u);
    EXPECT_NE(xml.find("</Trace>\n"), std::string::npos);
  }
}

// A file written in place (one with another hard link) gets the whole run,
// header to closing line, byte for byte what a fresh file of that name
// gets, and its other name shows it too: the result files and both traces.
// Its earlier contents are a few KB longer than the run's, so none of them
// may be left after the run's end.
TEST(InPlaceFiles, GetTheWholeRunAsNewFilesDo) {
  const std::vector<std::string> names = {"k.csv", "k.bin", "tr.txt", "tr.xml"};
  const std::vector<std::string> args = {"-N", "3", "-n", "2", "-m", "-x", "-f", "tr",
                                         "-a", "k.csv", "-b", "k.bin"};
  std::string fresh = MakeTempDir();
  GpusimResult expected = RunGpusim(args, fresh);
  ASSERT_EQ(expected.status, 0) << expected.err;
  std::string dir = MakeTempDir();
  for (const std::string& name : names) {
    std::string earlier;
    while (earlier.size() < ReadFile(fresh + "/" + name).size() + 4096)
      earlier += "#META_DATA,BATCHES=200 of an earlier, longer run\n";
    Write(dir + "/" + name, earlier);
    ASSERT_EQ(link((dir + "/" + name).c_str(), (dir + "/" + name + ".2").c_str()), 0);
  }
  GpusimResult r = RunGpusim(args, dir);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const std::string& name : names) {
    std::string whole = ReadFile(fresh + "/" + name);
    ASSERT_GT(whole.size(), 100u) << name;
    EXPECT_TRUE(ReadFile(dir + "/" + name) == whole) << name;
    EXPECT_TRUE(ReadFile(dir + "/" + name + ".2") == whole) << name;
  }
}

// One SIGTERM at any moment of a start-up's wait for a FIFO's reader ends
// the start-up (status 143, nothing on standard error, nothing made, earlier
// files untouched): the wait is entered (the process sleeps), then the signal
// comes at points spread over the wait's cycle.
TEST(StopSignal, AnywhereInTheWaitForAFifosReaderEndsTheStartUp) {
  const std::vector<std::vector<std::string>> outputs = {
      {"-a", "fifo"},
      {"-a", "keep.csv", "-b", "fifo"},
      {"-a", "keep.csv", "-m", "-f", "t"},
  };
  for (const std::vector<std::string>& output : outputs) {
    for (useconds_t delay : {0u, 7000u, 23000u, 49000u, 130000u}) {
      std::string trace = std::to_string(delay) + " us after: ";
      for (const std::string& a : output) trace += a + " ";
      SCOPED_TRACE(trace);
      std::vector<std::string> before;
      std::string dir = FifoStartUpDir(&before);
      pid_t pid = 0;
      Launch launch;
      launch.args = {"-N", "2"};
      launch.args.insert(launch.args.end(), output.begin(), output.end());
      launch.dir = dir;
      launch.timeoutSeconds = 60;
      launch.startedPid = &pid;
      launch.signalWhen = [&pid, &dir, delay]() {
        if (ReadFile(dir + "/.stdout").empty() || ProcessState(pid) != 'S') return false;
        usleep(delay);
        return true;
      };
      launch.signals = {SIGTERM};
      Outcome r = Start(launch);
      EXPECT_EQ(r.status, 128 + SIGTERM) << r.signal;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos);
      EXPECT_EQ(ReadFile(dir + "/keep.csv"), "previous results\n");
      EXPECT_EQ(NamesIn(dir), before);
    }
  }
}

// A stop signal waiting at exec (the process started with it blocked and
// pending) ends the start-up like one that comes during it, whatever the
// start-up would go on to open or wait for, also with no output file:
// status 143, nothing made, no run begun.
TEST(StopSignal, OnePendingAtExecEndsTheStartUp) {
  const std::vector<std::vector<std::string>> cases = {
      {"-N", "0", "-a", "keep.csv", "-b", "k.bin"},
      {"-N", "0"},
      {"-N", "2", "-a", "fifo"},
      {"-N", "2", "-m", "-f", "t"},
  };
  for (const std::vector<std::string>& args : cases) {
    std::string trace;
    for (const std::string& a : args) trace += a + " ";
    SCOPED_TRACE(trace);
    std::vector<std::string> before;
    std::string dir = FifoStartUpDir(&before);
    Launch launch;
    launch.args = args;
    launch.dir = dir;
    launch.timeoutSeconds = 60;
    launch.blockedSignals = {SIGTERM};
    launch.pendingAtExec = true;
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.signal;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFile(dir + "/keep.csv"), "previous results\n");
    EXPECT_EQ(NamesIn(dir), before);
    EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos) << r.out;
  }
}

// Started with the stop signal blocked (a supervisor's mask), a run still
// ends on it, with its files complete; a signal it was started with ignored
// stays ignored (the SIGINT sent first changes nothing, and the SIGTERM
// after it ends the run). The signal comes once the binary file holds a few
// records, within the run's first milliseconds; the limit is about two
// seconds of work on a fast machine, so a run that missed the stop ends
// with status 0 (after under 200 MB of results) instead of writing until
// the time allowed is up.
TEST(StopSignal, ARunStartedWithTheSignalBlockedEndsOnIt) {
  struct Case {
    const char* what;
    std::vector<int> blocked;
    std::vector<int> ignored;
    std::vector<int> sent;
  };
  const std::vector<Case> cases = {
      {"SIGTERM blocked", {SIGTERM}, {}, {SIGTERM}},
      {"SIGINT blocked", {SIGINT}, {}, {SIGINT}},
      {"both blocked, SIGINT ignored", {SIGINT, SIGTERM}, {SIGINT}, {SIGINT, SIGTERM}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = MakeTempDir();
    Launch launch;
    launch.args = {"-N", "1000000", "-a", "k.csv", "-b", "k.bin"};
    launch.dir = dir;
    launch.timeoutSeconds = 60;
    launch.blockedSignals = c.blocked;
    launch.ignoredSignals = c.ignored;
    launch.signalWhen = [&dir]() { return FileSize(dir + "/k.bin") > 256 + 5 * 1053; };
    launch.signals = c.sent;
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 128 + c.sent.back()) << r.signal;
    EXPECT_EQ(r.err, "");
    CsvCounts csv = CountCsv(ReadFile(dir + "/k.csv"));
    EXPECT_TRUE(csv.closed);
    EXPECT_GT(csv.batches, 0);
    EXPECT_EQ(csv.observations, 12 * csv.batches);
    EXPECT_EQ(HeaderBatches(ReadFile(dir + "/k.bin")), csv.batches);
  }
}

// Two stop signals at start-up end the process, which leaves no temporary
// file of its staged outputs behind, wherever they land (the earlier files
// are there, replaced or not).
TEST(StopSignal, TwoSignalsAtStartUpLeaveNoTemporaryFile) {
  for (int round = 0; round < 40; round++) {
    SCOPED_TRACE(round);
    std::string dir = MakeTempDir();
    for (const char* name : {"k.csv", "k.bin", "tr.txt", "tr.xml"}) Write(dir + "/" + name, "previous\n");
    std::vector<std::string> before = NamesIn(dir);
    pid_t pid = StartGpusim({"-N", "10000000", "-a", "k.csv", "-b", "k.bin", "-m", "-x", "-f", "tr"},
                            dir, "", 60);
    // The options are echoed: the handlers are in place; the staged files
    // are made a moment later, which the signals reach at points that move
    // from round to round.
    for (int tries = 0; tries < 60000 && ReadFile(dir + "/.stdout").empty(); tries++) usleep(50);
    for (volatile int spin = 0; spin < round * 3000; spin++) {
    }
    kill(pid, SIGTERM);
    kill(pid, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGTERM))
        << status;
    unlink((dir + "/.stdout").c_str());
    unlink((dir + "/.stderr").c_str());
    EXPECT_EQ(NamesIn(dir), before);
  }
}

// A trace meant for standard output (-m, -x, or a trace level alone) when
// the program was started without one is refused at start-up, as a result
// file on standard output is: nothing would read it.
TEST(TraceOnStandardOutput, IsRefusedWhenStandardOutputIsClosed) {
  for (const std::vector<std::string>& trace :
       std::vector<std::vector<std::string>>{{"-m"}, {"-x"}, {"-m", "-x"}, {"-l", "2"}}) {
    SCOPED_TRACE(trace.front());
    std::string dir = MakeTempDir();
    Launch launch;
    launch.args = {"-N", "50", "-a", "k.csv"};
    launch.args.insert(launch.args.end(), trace.begin(), trace.end());
    launch.dir = dir;
    launch.closeStdout = true;
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 1) << r.signal;
    EXPECT_EQ(r.err, "ERROR: The trace would go to standard output, which is closed; name a trace "
                     "file with -f\n");
    EXPECT_EQ(NamesIn(dir), std::vector<std::string>{});
  }
}

// A result or trace file whose name leads, link by link, to a standard
// stream the program was started without would be written to the null
// device standing in for it: the results would be lost behind a good exit.
// Refused at start-up like the trace on a closed standard output, nothing
// made, whatever name reaches the stream.
TEST(OutputOnClosedStream, IsRefusedWhicheverNameLeadsThere) {
  struct Case {
    std::vector<std::string> args;
    int closed;       // bit n: descriptor n closed at start
    std::string err;  // "" with standard error closed
  };
  const std::string out = "\" would go to standard output, which is closed; name another file\n";
  const std::string csv = "ERROR: The CSV result file (-a) \"";
  const std::vector<Case> cases = {
      {{"-a", "/dev/stdout"}, 2, csv + "/dev/stdout" + out},
      {{"-b", "/dev/stdout"}, 2, "ERROR: The binary result file (-b) \"/dev/stdout" + out},
      {{"-a", "/dev/fd/1"}, 2, csv + "/dev/fd/1" + out},
      {{"-a", "/proc/self/fd/1"}, 2, csv + "/proc/self/fd/1" + out},
      {{"-a", "/proc/thread-self/fd/1"}, 2, csv + "/proc/thread-self/fd/1" + out},
      {{"-a", "/proc/<pid>/fd/1"}, 2, csv + "/proc/<pid>/fd/1" + out},
      // The user's links: out -> /dev/stdout, fd -> /dev/fd.
      {{"-a", "out"}, 2, csv + "out" + out},
      {{"-a", "fd/1"}, 2, csv + "fd/1" + out},
      // An existing file named as the other output keeps its contents.
      {{"-a", "keep.csv", "-b", "out"}, 2, "ERROR: The binary result file (-b) \"out" + out},
      // The trace files: t.txt -> /dev/stdout, u.xml -> fd/1.
      {{"-a", "keep.csv", "-m", "-f", "t"}, 2, "ERROR: The text trace file (-f) \"t.txt" + out},
      {{"-x", "-f", "u"}, 2, "ERROR: The XML trace file (-f) \"u.xml" + out},
      {{"-a", "/dev/stdin"}, 1,
       csv + "/dev/stdin\" would go to standard input, which is closed; name another file\n"},
      {{"-b", "/proc/<pid>/fd/0"}, 3,
       "ERROR: The binary result file (-b) \"/proc/<pid>/fd/0\" would go to standard input, "
       "which is closed; name another file\n"},
      // Standard error closed: the line is lost, the status tells.
      {{"-a", "/dev/stderr"}, 4, ""},
      {{"-a", "keep.csv", "-b", "/dev/fd/2"}, 4, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + ", closed " + std::to_string(c.closed));
    std::string dir = MakeTempDir();
    Write(dir + "/keep.csv", "previous results\n");
    ASSERT_EQ(symlink("/dev/stdout", (dir + "/out").c_str()), 0);
    ASSERT_EQ(symlink("/dev/fd", (dir + "/fd").c_str()), 0);
    ASSERT_EQ(symlink("/dev/stdout", (dir + "/t.txt").c_str()), 0);
    ASSERT_EQ(symlink("fd/1", (dir + "/u.xml").c_str()), 0);
    std::vector<std::string> before = NamesIn(dir);
    std::vector<std::string> args = {"-N", "2"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    pid_t pid = 0;
    Launch launch;
    launch.args = args;
    launch.dir = dir;
    launch.closeStdin = (c.closed & 1) != 0;
    launch.closeStdout = (c.closed & 2) != 0;
    launch.closeStderr = (c.closed & 4) != 0;
    launch.startedPid = &pid;
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 1) << r.signal;
    std::string err = c.err;
    std::string::size_type at = err.find("<pid>");
    if (at != std::string::npos) err.replace(at, 5, std::to_string(pid));
    EXPECT_EQ(r.err, err);
    EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos) << r.out;
    EXPECT_EQ(NamesIn(dir), before);
    EXPECT_EQ(ReadFile(dir + "/keep.csv"), "previous results\n");
  }
}

// The null device under its own name or a link to it, a standard stream
// that was open at start (on the null device), and another process's
// descriptor are no closed stream of the program's: accepted.
TEST(OutputOnClosedStream, OtherNamesOfTheNullDeviceAndOpenStreamsAreAccepted) {
  // A process whose standard output is the file other.out, until told to end.
  std::string dir = MakeTempDir();
  int ready[2];
  int hold[2];
  ASSERT_EQ(pipe2(ready, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(hold, O_CLOEXEC), 0);
  pid_t other = fork();
  ASSERT_GE(other, 0);
  if (other == 0) {
    int fd = open((dir + "/other.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || dup2(fd, 1) != 1) _exit(1);
    close(hold[1]);
    close(ready[1]);
    char byte;
    while (read(hold[0], &byte, 1) < 0 && errno == EINTR) {
    }
    _exit(0);
  }
  close(ready[1]);
  close(hold[0]);
  char byte;
  while (read(ready[0], &byte, 1) < 0 && errno == EINTR) {
  }
  close(ready[0]);
  ASSERT_EQ(symlink("/dev/null", (dir + "/null").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (dir + "/n.txt").c_str()), 0);

  struct Case {
    std::vector<std::string> args;
    std::string stdoutPath;  // empty: closed
  };
  const std::vector<Case> cases = {
      {{"-a", "/dev/null", "-b", "/dev/null"}, ""},
      {{"-a", "null", "-m", "-f", "n"}, ""},  // null, n.txt -> /dev/null
      {{"-a", "/dev/stdout"}, "/dev/null"},
      {{"-a", "/proc/" + std::to_string(other) + "/fd/1"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " > " + c.stdoutPath);
    Launch launch;
    launch.args = {"-N", "2"};
    launch.args.insert(launch.args.end(), c.args.begin(), c.args.end());
    launch.dir = dir;
    launch.stdoutPath = c.stdoutPath;
    launch.closeStdout = c.stdoutPath.empty();
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("GOOD EXIT"), std::string::npos) << r.err;
  }
  close(hold[1]);
  int status = 0;
  ASSERT_EQ(waitpid(other, &status, 0), other);
  // The results reached the other process's standard output.
  CsvCounts csv = CountCsv(ReadFile(dir + "/other.out"));
  EXPECT_TRUE(csv.closed);
  EXPECT_EQ(csv.batches, 2);
}

// A UNIX socket's file answers an open as a FIFO without a reader does, but
// no reader ever comes: as a result or trace file it is refused at once,
// the earlier files untouched.
TEST(SocketFile, IsRefusedAtOnceAsAnOutput) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const std::string reason = ": No such device or address\n";
  const std::vector<Case> cases = {
      {{"-a", "sock"}, "ERROR: Unable to create CSV result file sock" + reason},
      {{"-a", "keep.csv", "-b", "sock"}, "ERROR: Unable to create binary result file sock" + reason},
      {{"-a", "keep.csv", "-m", "-f", "sock"}, "ERROR: Unable to open trace file sock.txt" + reason},
      {{"-a", "keep.csv", "-x", "-f", "sock"}, "ERROR: Unable to open trace file sock.xml" + reason},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    std::string dir = MakeTempDir();
    Write(dir + "/keep.csv", "previous results\n");
    for (const char* name : {"sock", "sock.txt", "sock.xml"}) {
      int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      ASSERT_GE(fd, 0);
      sockaddr_un address;
      std::memset(&address, 0, sizeof address);
      address.sun_family = AF_UNIX;
      std::string path = dir + "/" + name;
      ASSERT_LT(path.size(), sizeof address.sun_path);
      std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
      ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
      close(fd);
    }
    std::vector<std::string> before = NamesIn(dir);
    Launch launch;
    launch.args = {"-N", "2"};
    launch.args.insert(launch.args.end(), c.args.begin(), c.args.end());
    launch.dir = dir;
    launch.timeoutSeconds = 60;
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 1) << r.signal;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos);
    EXPECT_EQ(ReadFile(dir + "/keep.csv"), "previous results\n");
    EXPECT_EQ(NamesIn(dir), before);
  }
}
