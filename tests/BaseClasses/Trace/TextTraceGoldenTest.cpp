// The text trace of whole runs of the small model at levels 0 to 3, against
// golden files: header, batch marks, initial states, firings and states.
#include <gtest/gtest.h>

#include <string>

#include "Simulator/GpusimProcess.h"
#include "Simulator/SimulatorClass.h"

namespace {

class TextTraceGolden : public ::testing::TestWithParam<int> {};

TEST_P(TextTraceGolden, MatchesTheGoldenFile) {
  int level = GetParam();
  std::string base = MakeTempDir() + "/toy_trace_level" + std::to_string(level);
  std::string levelText = std::to_string(level);
  // Seed 6 gives, over three replications, both orders of the tie at 2.5
  // and a FLUSH that takes the cases' group off the list.
  const char* args[] = {"gpusim", "-N", "3", "-s", "6", "-m", "-f", base.c_str(), "-l", levelText.c_str()};
  char* argv[sizeof args / sizeof args[0]];
  for (size_t i = 0; i < sizeof args / sizeof args[0]; i++) argv[i] = const_cast<char*>(args[i]);
  {
    SimulatorClass sim(static_cast<int>(sizeof argv / sizeof argv[0]), argv);
    sim.Run();
  }
  std::string golden = std::string(GPUSIM_TEST_DATA) + "/golden/toy_level" + levelText + ".txt";
  EXPECT_EQ(ReadFile(base + ".txt"), ReadFile(golden)) << "golden: " << golden;
}

INSTANTIATE_TEST_SUITE_P(Levels, TextTraceGolden, ::testing::Values(0, 1, 2, 3));

}  // namespace
