// A steady-state step and batch allocate nothing: the run's allocations are
// those of its set-up and of the few reports it makes, whatever the number
// of batches. Every allocation of this test program is counted.
#include <gtest/gtest.h>

#include <string>

#include "Simulator/Run/RunAllocations.h"
#include "Simulator/SteadyState/SteadyModel.h"

namespace {

// Allocations made by Run() for one report of `batches` batches of the
// fastest of two variables.
long long RunAllocations(int batches) {
  Config().fuel = 30000;
  Config().delays = {0.5, 1.0};
  Config().variables = {{"fast", steady_state, 0.0, 1.0, 1.0, 0.0},
                        {"slow", steady_state, 0.0, 2.0, 0.0, 1.0}};
  return AllocationsOfRun({"-t", "0", "-n", "5000", "-N", std::to_string(batches)});
}

}  // namespace

TEST(SteadyStateRunAllocations, NoneGrowWithTheNumberOfBatches) {
  long long few = RunAllocations(10);
  long long many = RunAllocations(2000);
  EXPECT_GT(few, 0);
  EXPECT_EQ(many, few);
}
