#ifndef TESTS_SIMULATOR_RUN_RUNALLOCATIONS_H
#define TESTS_SIMULATOR_RUN_RUNALLOCATIONS_H

// For a program that counts its allocations (linked with
// CountedAllocations.cpp) and runs the simulator through the run harness.

#include <string>
#include <vector>

#include "Simulator/CountedAllocations.h"
#include "Simulator/Run/RunHarness.h"
#include "Simulator/SimulatorClass.h"

// Allocations made by Run() for the command line `args`: from the end of
// the start-up to the start of the tear-down.
inline long long AllocationsOfRun(const std::vector<std::string>& args) {
  long long before = 0;
  long long after = 0;
  RunWithFiles(
      args, [&](SimulatorClass&) { before = AllocationsSoFar(); },
      [&](SimulatorClass&) { after = AllocationsSoFar(); });
  return after - before;
}

#endif
