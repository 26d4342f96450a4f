// The GPU study's result files and level-3 text trace, byte for byte against
// files recorded once. The run uses 15 instructions and uneven routing
// weights so that every router draws; the trace pins every draw and firing.
// These files are never regenerated: a change to the engine that alters one
// byte of them changes what users see.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Simulator/GpusimProcess.h"

namespace {

const char* const Weights =
    "f:dram_total_read_rate:0.5:f:l2_total_read_rate:1.5:f:dram_result_read_rate:2:"
    "f:l2_result_read_rate:0.75:f:l1_result_read_rate:1.25:f:dram_result_write_rate:3:"
    "f:l2_result_write_rate:0.25:f:l1_result_write_rate:1:s:size:15";

// Where two texts first differ, with the line around it, so a failure says
// more than "not equal" about a file of megabytes.
std::string FirstDifference(const std::string& got, const std::string& want) {
  std::size_t n = std::min(got.size(), want.size());
  std::size_t at = 0;
  while (at < n && got[at] == want[at]) at++;
  if (at == n && got.size() == want.size()) return "";
  std::size_t line = 1 + static_cast<std::size_t>(std::count(want.begin(), want.begin() + at, '\n'));
  std::size_t from = want.rfind('\n', at == 0 ? 0 : at - 1);
  from = (from == std::string::npos) ? 0 : from + 1;
  auto lineOf = [from](const std::string& s) {
    if (from >= s.size()) return std::string("<end of file>");
    std::size_t end = s.find('\n', from);
    return s.substr(from, end == std::string::npos ? std::string::npos : end - from);
  };
  return "first difference at byte " + std::to_string(at) + " (line " + std::to_string(line) +
         ", sizes " + std::to_string(got.size()) + " and " + std::to_string(want.size()) +
         ")\n  got:  " + lineOf(got) + "\n  want: " + lineOf(want);
}

class GpusimGolden : public ::testing::TestWithParam<int> {};

TEST_P(GpusimGolden, ResultFilesAndTraceMatch) {
  const std::string generator = std::to_string(GetParam());
  const std::string dir = MakeTempDir();
  GpusimResult r = RunGpusim({"-N", "20", "-r", generator, "-s", "4242", "-O", Weights, "-a", "run.csv",
                              "-b", "run.bin", "-m", "-f", "run", "-l", "3"},
                             dir);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string golden = std::string(GPUSIM_TEST_DATA) + "/golden/gen" + generator;
  const struct {
    const char* made;
    std::string kept;
  } files[] = {{"/run.csv", golden + ".csv"}, {"/run.bin", golden + ".bin"}, {"/run.txt", golden + ".trace.txt"}};
  for (const auto& f : files) {
    std::string want = ReadFile(f.kept);
    ASSERT_FALSE(want.empty()) << "missing golden file " << f.kept;
    EXPECT_EQ(FirstDifference(ReadFile(dir + f.made), want), "") << f.kept;
  }
}

INSTANTIATE_TEST_SUITE_P(Generators, GpusimGolden, ::testing::Values(0, 1, 2));

}  // namespace
