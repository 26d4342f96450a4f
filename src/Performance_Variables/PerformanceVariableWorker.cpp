#include "Performance_Variables/PerformanceVariableWorker.h"

#include <iostream>

#include "Performance_Variables/PVAllocation.h"

PerformanceVariableWorker::PerformanceVariableWorker()
    : TheModelPtr(nullptr),
      NumModels(0),
      lastQualification(0),
      Name(nullptr),
      Trace(0),
      Number(-1),
      id(-1),
      Reward(0.0),
      RewardSqr(0.0),
      RewardFraction(0.0),
      Start(0.0),
      Stop(0.0) {}

// The name belongs to whoever deletes the worker (the generated node).
PerformanceVariableWorker::~PerformanceVariableWorker() {}

void PerformanceVariableWorker::CurrentReward() {
  std::cerr << "!! Calling PerformanceVariableWorker::CurrentReward()" << std::endl;
}

void PerformanceVariableWorker::Reset() {
  Reward = 0.0;
  RewardSqr = 0.0;
}

void PerformanceVariableWorker::DefineName(const char* TheName, int TheNumber) {
  // A worker renamed by its variable keeps only the new name.
  ReplaceName(Name, TheName);
  Number = TheNumber;
}
