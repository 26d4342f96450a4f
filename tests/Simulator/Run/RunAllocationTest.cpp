// A replication allocates nothing: the run's allocations are those of its
// set-up and of the few reports it makes, whatever the number of
// replications. Every allocation of this test program is counted.
#include <gtest/gtest.h>

#include <string>

#include "Simulator/Run/RunAllocations.h"

namespace {

// Allocations made by Run() for one report of `replications` replications.
long long RunAllocations(int replications) {
  return AllocationsOfRun({"-n", "5000", "-N", std::to_string(replications), "-r", "2"});
}

}  // namespace

TEST(TerminatingRunAllocations, NoneGrowWithTheNumberOfReplications) {
  long long few = RunAllocations(10);
  long long many = RunAllocations(2000);
  EXPECT_GT(few, 0);
  EXPECT_EQ(many, few);
}
