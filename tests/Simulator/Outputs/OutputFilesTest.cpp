#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "Simulator/GpusimProcess.h"
#include "Simulator/Outputs/OutputsProcess.h"

namespace {




bool Present(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

}  // namespace

// A result file that is the program's own standard output would get the
// status lines mixed into the results: refused at start-up, like two
// outputs naming one file, whatever name reaches it.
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
  // The null device is no file of anyone's: accepted as both.
  std::string dir = MakeTempDir();
  Launch quiet;
  quiet.args = {"-N", "2", "-a", "/dev/null"};
  quiet.dir = dir;
  quiet.stdoutPath = "/dev/null";
  Outcome r = Start(quiet);
  EXPECT_EQ(r.status, 0) << r.err;

}

namespace {

std::string Link(const std::string& dir, const std::string& link) {
  char target[4096];
  ssize_t n = readlink((dir + "/" + link).c_str(), target, sizeof target - 1);
  return n < 0 ? "" : std::string(target, static_cast<std::size_t>(n));
}

}  // namespace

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

// The result files are complete before the closing lines go to standard
// output: a reader of standard output that has gone (`| grep -q Preparing`)
// ends the process at its next line, and the files have their ends.
TEST(ClosingOrder, FilesAreCompleteBeforeStandardOutputGetsItsLastLines) {
  std::string dir = MakeTempDir();
  Launch launch;
  launch.args = {"-N", "50000", "-a", "p.csv", "-b", "p.bin"};
  launch.dir = dir;
  launch.stdoutPipe = true;
  launch.closePipeAfter = "Preparing to run";
  Outcome r = Start(launch);
  EXPECT_EQ(r.signal, SIGPIPE) << r.status << r.err;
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

// One report costs 192 bytes per observation slot (12 variables, values and
// squares), once: the report being filled is the one just written, the
// binary record goes out in pieces, and the peak stays where it is however
// many reports follow.
TEST(ReportMemory, PeakStaysAtOneReportAcrossSeveralReports) {
  const long reportSize = 25000;
  const long reportKiB = 192 * reportSize / 1024;
  std::string dir = MakeTempDir();
  auto peak = [&dir](std::vector<std::string> args) {
    Launch launch;
    launch.args = args;
    launch.dir = dir;
    launch.timeoutSeconds = 240;
    Outcome r = Start(launch);
    EXPECT_EQ(r.status, 0) << r.err;
    return r.peakKiB;
  };
  long base = peak({"-n", "1", "-N", "1", "-a", "base.csv", "-b", "base.bin"});
  const std::string n = std::to_string(reportSize);
  long one = peak({"-n", n, "-N", n, "-a", "one.csv", "-b", "one.bin"});
  long three = peak({"-n", n, "-N", std::to_string(3 * reportSize), "-a", "three.csv", "-b", "three.bin"});
  EXPECT_LE(one - base, reportKiB + reportKiB / 4) << base << " KiB without reports";
  EXPECT_LE(three - base, reportKiB + reportKiB / 4) << base << " KiB without reports";
  EXPECT_LE(three - one, reportKiB / 4);
}
