// The text trace as a user meets it: the real gpusim on the GPU model.
#include <gtest/gtest.h>

#include <string>

#include "Simulator/GpusimProcess.h"

namespace {

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::string::size_type at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

const std::string Header =
    "**************************************\n\t\tTRACE\n**************************************\n";

// Every replication of the GPU model is 56 firings; level 1 gives two lines
// for each, on standard output without -f.
TEST(TraceCli, LevelOneOnStandardOutput) {
  std::string dir = MakeTempDir();
  GpusimResult r = RunGpusim({"-N", "2", "-m"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Adding cout: \n" + Header), std::string::npos);
  EXPECT_EQ(count(r.out, "#### Firing: 0  Action: ("), 112);
  EXPECT_EQ(count(r.out, "#### After: ("), 112);
  EXPECT_EQ(count(r.out, "Initial Model State:\n  Model: ("), 2);
  EXPECT_EQ(count(r.out, "##### NEW BATCH #####\n"), 3);
  EXPECT_NE(r.out.find("Actions fired: 112\n"), std::string::npos);
}

// Level 0 into a file: the header and the batch marks only, no firing and
// no initial state.
TEST(TraceCli, LevelZeroIntoAFile) {
  std::string dir = MakeTempDir();
  GpusimResult r = RunGpusim({"-N", "3", "-m", "-f", "run", "-l", "0"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir + "/run.txt"),
            Header + "##### NEW BATCH #####\n##### NEW BATCH #####\n##### NEW BATCH #####\n##### NEW BATCH #####\n");
  EXPECT_EQ(r.out.find("TRACE"), std::string::npos);
}

// Level 3 traces the state after every firing but the last of a replication.
TEST(TraceCli, LevelThreeStates) {
  std::string dir = MakeTempDir();
  GpusimResult r = RunGpusim({"-N", "1", "-m", "-f", "run", "-l", "3"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  std::string trace = ReadFile(dir + "/run.txt");
  EXPECT_EQ(count(trace, "#### Firing: "), 56);
  EXPECT_EQ(count(trace, "Enabling state before action firing:\n"), 56);
  EXPECT_EQ(count(trace, "Affected state after firing: \n"), 56);
  EXPECT_EQ(count(trace, "Model State:\n  Model: ("), 56);  // one initial, 55 after firings
  EXPECT_EQ(count(trace, "Initial Model State:\n"), 1);
}

TEST(TraceCli, UnopenableTraceFileEndsBeforeAnyRun) {
  std::string dir = MakeTempDir();
  GpusimResult r = RunGpusim({"-N", "1", "-m", "-f", "missing-dir/run"}, dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("ERROR: Unable to open trace file missing-dir/run.txt: No such file or directory\n"), std::string::npos);
  EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos);
}

}  // namespace
