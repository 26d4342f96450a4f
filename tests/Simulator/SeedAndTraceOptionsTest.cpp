// Options whose effect only shows in a whole run: a seed that the chosen
// generator cannot use, and the text trace asked for by its level or file
// alone. The real gpusim, its output, files and exit status.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "Simulator/GpusimProcess.h"

namespace {

// Lines that carry a measured time differ between two runs of one command.
std::string WithoutTimes(const std::string& text) {
  static const std::regex timed("(GenerateConnectivityList\\(\\) Time=|CPU time \\(s\\): )[^\n]*");
  return std::regex_replace(text, timed, "$1<t>");
}

struct SeedRow {
  std::string generator, seed;
  bool refused;
};

}  // namespace

TEST(SeedRefusal, OnlySeedsThatFreezeTheChosenGeneratorAreRefused) {
  const std::string frozen =
      "ERROR: Random Number Seed 2147483648 gives the Tausworthe generator (-r 1) only the "
      "value 0; choose another seed\n";
  const std::vector<SeedRow> rows = {
      {"1", "2147483648", true},
      {"1", "6442450944", true},  // 2^32 + 2^31: the same 32-bit word
      {"1", "0", false},           // 0 stands for 31415
      {"1", "2147483649", false},
      {"1", "4294967295", false},
      {"0", "2147483648", false},
      {"2", "2147483648", false},
  };
  for (const SeedRow& row : rows) {
    SCOPED_TRACE("-r " + row.generator + " -s " + row.seed);
    std::string dir = MakeTempDir();
    // A result file from an earlier run must survive a refused start.
    {
      FILE* f = std::fopen((dir + "/old.csv").c_str(), "w");
      ASSERT_NE(f, nullptr);
      std::fputs("earlier results\n", f);
      std::fclose(f);
    }
    GpusimResult r = RunGpusim({"-r", row.generator, "-s", row.seed, "-N", "3", "-a", "old.csv"}, dir);
    if (row.refused) {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, frozen);
      EXPECT_EQ(r.out.find("Preparing to run"), std::string::npos) << r.out;
      EXPECT_EQ(ReadFile(dir + "/old.csv"), "earlier results\n");
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "SIMULATOR::MAIN()-GOOD EXIT\n");
      EXPECT_NE(ReadFile(dir + "/old.csv").find("#VARNEX_SIM_ASCII_FILE,"), std::string::npos);
    }
  }
}

TEST(SeedRefusal, AnotherSeedOfTheSameGeneratorKeepsItsStream) {
  // The trace of a seed next to the refused one shows draws that vary: the
  // outcomes of the reads are not all the same.
  std::string dir = MakeTempDir();
  GpusimResult r = RunGpusim({"-r", "1", "-s", "2147483649", "-N", "4", "-m", "-l", "4"}, dir);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("OK_READ"), std::string::npos);
  std::string twice = RunGpusim({"-r", "1", "-s", "2147483649", "-N", "4", "-m", "-l", "4"}, dir).out;
  EXPECT_EQ(WithoutTimes(twice), WithoutTimes(r.out));
  std::string other = RunGpusim({"-r", "1", "-s", "12345", "-N", "4", "-m", "-l", "4"}, dir).out;
  EXPECT_NE(WithoutTimes(other), WithoutTimes(r.out));
}

TEST(TextTrace, LevelOrFileAloneAsksForIt) {
  struct Row {
    std::vector<std::string> alone, withM;
    std::string file;  // the trace file, or empty for standard output
  };
  const std::vector<Row> rows = {
      {{"-l", "1"}, {"-m", "-l", "1"}, ""},
      {{"-l", "3"}, {"-l", "3", "-m"}, ""},
      {{"-l", "4"}, {"-m", "-l", "4"}, ""},
      {{"-f", "t"}, {"-m", "-f", "t"}, "t.txt"},
      {{"-f", "t", "-l", "2"}, {"-m", "-f", "t", "-l", "2"}, "t.txt"},
  };
  for (const Row& row : rows) {
    std::string label;
    for (const std::string& a : row.alone) label += a + " ";
    SCOPED_TRACE(label);
    std::vector<std::string> alone = {"-N", "2", "-s", "7"};
    alone.insert(alone.end(), row.alone.begin(), row.alone.end());
    std::vector<std::string> withM = {"-N", "2", "-s", "7"};
    withM.insert(withM.end(), row.withM.begin(), row.withM.end());

    std::string dirA = MakeTempDir();
    std::string dirM = MakeTempDir();
    GpusimResult a = RunGpusim(alone, dirA);
    GpusimResult m = RunGpusim(withM, dirM);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(m.status, 0) << m.err;
    // Only the order of the echo lines may differ (the options' order).
    std::string traceA = row.file.empty() ? a.out : ReadFile(dirA + "/" + row.file);
    std::string traceM = row.file.empty() ? m.out : ReadFile(dirM + "/" + row.file);
    std::string::size_type start = traceA.find("**************************************\n\t\tTRACE");
    ASSERT_NE(start, std::string::npos) << traceA;
    EXPECT_EQ(WithoutTimes(traceA.substr(start)),
              WithoutTimes(traceM.substr(traceM.find("**************************************\n\t\tTRACE"))));
    EXPECT_NE(traceA.find("Initial Model State:"), std::string::npos);
  }
  // Neither alone: no trace at all.
  GpusimResult none = RunGpusim({"-N", "2", "-s", "7"}, MakeTempDir());
  EXPECT_EQ(none.out.find("TRACE"), std::string::npos);
  EXPECT_EQ(none.out.find("Initial Model State:"), std::string::npos);
}

TEST(TextTrace, ArrayVariablePrintsEveryElement) {
  // The compute unit's instruction array: every slot on a line of its own,
  // in index order, named by the array and its index; slots past the
  // program hold 0.
  const std::vector<int> program = {0, 0, 4, 2, 0, 1, 4, 2, 1, 0, 0, 4, 3};
  for (int size : {13, 16}) {
    SCOPED_TRACE(size);
    GpusimResult r =
        RunGpusim({"-N", "1", "-m", "-l", "1", "-O", "s:size:" + std::to_string(size)}, MakeTempDir());
    ASSERT_EQ(r.status, 0) << r.err;
    std::string expected;
    for (int i = 0; i < size; i++)
      expected += "    SCHEDULER." + std::to_string(i) + " = " +
                  std::to_string(i < 13 ? program[static_cast<size_t>(i)] : 0) + "\n";
    std::string::size_type unit = r.out.find("  Model: (3)COMPUTE_UNIT\n");
    ASSERT_NE(unit, std::string::npos) << r.out;
    std::string::size_type first = r.out.find("    SCHEDULER.0 = ", unit);
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(r.out.substr(first, expected.size()), expected);
    // Right after the last slot comes the next model.
    EXPECT_EQ(r.out.compare(first + expected.size(), 9, "  Model: "), 0);
  }
}
