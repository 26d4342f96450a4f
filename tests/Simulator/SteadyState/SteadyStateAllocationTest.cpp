// A steady-state step and batch allocate nothing: the run's allocations are
// those of its set-up and of the few reports it makes, whatever the number
// of batches; and a report's memory is held once. Every allocation of this
// test program is counted.
#include <gtest/gtest.h>

#include <string>

#include "Simulator/Run/RunAllocations.h"
#include "Simulator/SteadyState/SteadyModel.h"

namespace {

// Allocations made by Run() for one report of `batches` batches of the
// fastest of two variables.
void TwoVariables() {
  Config().fuel = 30000;
  Config().delays = {0.5, 1.0};
  Config().variables = {{"fast", steady_state, 0.0, 1.0, 1.0, 0.0},
                        {"slow", steady_state, 0.0, 2.0, 0.0, 1.0}};
}

long long RunAllocations(int batches) {
  TwoVariables();
  return AllocationsOfRun({"-t", "0", "-n", "5000", "-N", std::to_string(batches)});
}

// The most heap bytes held during Run() with `reportSize` observations per
// variable and report, beyond those held when it starts.
long long PeakBytesOfRun(int reportSize) {
  TwoVariables();
  long long atStart = 0;
  long long peak = 0;
  RunWithFiles(
      {"-t", "0", "-n", std::to_string(reportSize), "-N", "10"},
      [&atStart](SimulatorClass&) {
        atStart = LiveBytes();
        ResetPeakLiveBytes();
      },
      [&peak](SimulatorClass&) { peak = PeakLiveBytes(); });
  return peak - atStart;
}

}  // namespace

TEST(SteadyStateRunAllocations, NoneGrowWithTheNumberOfBatches) {
  long long few = RunAllocations(10);
  long long many = RunAllocations(2000);
  EXPECT_GT(few, 0);
  EXPECT_EQ(many, few);
}

// The squares of a report are never written, so the run does not keep them:
// its one report of two variables costs 16 bytes per unit of -n, once.
TEST(SteadyStateRunAllocations, AReportIsHeldOnce) {
  const long long reportSize = 100000;
  const long long report = 2 * 8 * reportSize;
  long long small = PeakBytesOfRun(1);
  long long large = PeakBytesOfRun(static_cast<int>(reportSize));
  // The report is seen (the small run's own peak may lie elsewhere, a few
  // bytes off), and a second one (the squares kept) would show beyond one
  // and a half reports.
  EXPECT_GE(large - small, report - report / 4);
  EXPECT_LE(large - small, report + report / 2);
}
