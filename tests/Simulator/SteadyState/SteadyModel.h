#ifndef TESTS_SIMULATOR_STEADYSTATE_STEADYMODEL_H
#define TESTS_SIMULATOR_STEADYSTATE_STEADYMODEL_H

// A small model for the steady-state run: one atomic SAN "CLOCK" whose
// activity TICK fires while its place "fuel" holds tokens, each firing
// taking one (after the last, no activity is enabled: an absorbing state).
// TICK's delays are deterministic and given per firing (the last one
// repeats), so every firing time and every batch boundary is exact.
//
// The reward model's variables are given per test: each has a kind, a
// window (its first batch, whose length is the batch size) and an impulse
// on TICK worth `perFiring` + `perTime` x the firing time.
//
// A test sets Config() before the simulator asks for the study.

#include <vector>

#include "BaseClasses/VarnexEnums.h"
#include "Performance_Variables/PVModel.h"

struct SteadyVariable {
  const char* name;
  PVType type;
  double start;
  double stop;
  double perFiring;
  double perTime;
};

struct SteadyConfig {
  int fuel = 10;
  std::vector<double> delays = {1.0};
  std::vector<SteadyVariable> variables;
};

SteadyConfig& Config();

class SteadyPVModel : public PVModel {
 public:
  SteadyPVModel();

 protected:
  PerformanceVariableNode* createPVNode(int pvindex, int timeindex) override;
};

#endif
