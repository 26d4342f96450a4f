// The real gpusim running the GPU study as a steady-state run (-t 0). The
// study's variables are all terminating, so the run has nothing to cut into
// batches: it follows the one trajectory of 56 firings to the state where no
// activity is enabled, reports no observation and ends well.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Simulator/GpusimProcess.h"

namespace {

const std::string AbsorbingLine =
    "Simulator encountered an absorbing state and is unable to proceed.  Terminating run.\n";

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
  return n;
}

std::string Header(const std::string& batches) {
  std::string h =
      "VARNEX_SIM_BIN_FILE,256,VARNEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=0,SEED=31415,"
      "RANDOMGEN=Lagged Fibonacci,BATCHES=" + batches + ",,";
  h.resize(256, '\0');
  return h;
}

TEST(GpusimSteadyState, RunsTheTrajectoryToItsAbsorbingStateAndReportsNothing) {
  struct Case {
    std::vector<std::string> args;
    bool warnsAboutN;
  } cases[] = {
      {{"-N", "2"}, true},
      {{}, false},  // no limit: the absorbing state ends it all the same
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "no -N" : "-N 2");
    std::string dir = MakeTempDir();
    std::vector<std::string> args = {"-t", "0", "-a", "out.csv", "-b", "out.bin"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    GpusimResult r = RunGpusim(args, dir, "", 60);
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ(1, Count(r.out, "Actions fired: 56\n")) << r.out;
    // Once directly, once through the level-0 trace message, whose stream is
    // standard output without a trace file.
    EXPECT_EQ(2, Count(r.out, AbsorbingLine)) << r.out;
    EXPECT_LT(r.out.find(AbsorbingLine), r.out.find("Actions fired: "));
    EXPECT_EQ(1, Count(r.out, "CPU time (s): ")) << r.out;
    EXPECT_EQ(1, Count(r.out, "SIMULATOR::MAIN()-GOOD EXIT\n")) << r.out;
    const std::string warning =
        "WARNING: The model has no steady-state performance variable, so -N cannot end the run: "
        "it ends only at an absorbing state or when stopped\n";
    EXPECT_EQ(c.warnsAboutN ? 1 : 0, Count(r.err, warning)) << r.err;
    EXPECT_EQ(
        "#VARNEX_SIM_ASCII_FILE,VARNEX_VER=Version 2.5,FILE_VER=1,EXPERIMENTS=0,SEED=31415,"
        "RANDOMGEN=Lagged Fibonacci\n#FORMAT: (PV ID Number),(PV Value)\n#META_DATA,BATCHES=0\n",
        ReadFile(dir + "/out.csv"));
    // The final report: a data message that holds no observation.
    EXPECT_EQ(Header("0") + std::string("\0\0\0\x09\0\0\0\0\0", 9), ReadFile(dir + "/out.bin"));
    std::remove((dir + "/out.csv").c_str());
    std::remove((dir + "/out.bin").c_str());
    rmdir(dir.c_str());
  }
}

// With a text trace file the level-0 copy of the line goes to the file, and
// standard output still gets it twice.
TEST(GpusimSteadyState, AbsorbingStateLineReachesTheTraceFile) {
  std::string dir = MakeTempDir();
  GpusimResult r = RunGpusim({"-t", "0", "-N", "2", "-m", "-f", "trace"}, dir, "", 60);
  EXPECT_EQ(0, r.status) << r.err;
  EXPECT_EQ(2, Count(r.out, AbsorbingLine)) << r.out;
  std::string trace = ReadFile(dir + "/trace.txt");
  EXPECT_EQ(1, Count(trace, AbsorbingLine)) << trace;
  EXPECT_EQ(56, Count(trace, "Firing")) << trace;
  std::remove((dir + "/trace.txt").c_str());
  rmdir(dir.c_str());
}

}  // namespace
