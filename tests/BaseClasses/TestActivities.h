#ifndef TESTS_BASECLASSES_TESTACTIVITIES_H
#define TESTS_BASECLASSES_TESTACTIVITIES_H

// Test doubles for the model framework: an activity whose answers a test
// sets and whose calls it counts, and a uniform source that hands out a
// scripted sequence in place of the process-wide generator.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "BaseClasses/DistributionDefinition.h"
#include "BaseClasses/SAN/Activity.h"
#include "Simulator/RandomNumberGenerator.h"

// Follows the activity contract: Enabled() shifts the enabling history.
class FakeActivity : public Activity {
 public:
  bool predicate = false;
  double weight = 1.0;
  int rank = 1;
  double delay = 0.0;
  int enabledCalls = 0;
  int fireCalls = 0;
  std::vector<std::string>* log = nullptr;  // ordered record of calls, when set

  explicit FakeActivity(const char* name, int gid = 0) {
    ActivityInitialize(name, gid, Instantaneous, RaceEnabled, 0, 0, false);
  }

  bool Enabled() override {
    enabledCalls++;
    if (log != nullptr) log->push_back(std::string(ActionName) + ".Enabled");
    OldEnabled = NewEnabled;
    NewEnabled = predicate;
    return NewEnabled;
  }
  double Weight() override { return weight; }
  double Rate() override { return 0.0; }
  bool ReactivationPredicate() override { return false; }
  bool ReactivationFunction() override { return false; }
  double SampleDistribution() override { return delay; }
  double* ReturnDistributionParameters() override { return nullptr; }
  BaseActionClass* Fire() override {
    fireCalls++;
    if (log != nullptr) log->push_back(std::string(ActionName) + ".Fire");
    return this;
  }
  int Rank() override { return rank; }
  void LinkVariables() override {}
};

class ScriptedUniforms : public RandomNumberGenerator {
 public:
  std::deque<double> values;
  int draws = 0;

  double rnd() override {
    draws++;
    if (values.empty()) {
      ADD_FAILURE() << "more uniforms drawn than scripted";
      return 0.0;
    }
    double v = values.front();
    values.pop_front();
    return v;
  }
  void srnd(vulong) override {}
};

// Installs a scripted source as the process-wide generator for its lifetime.
class ScopedUniforms {
 public:
  explicit ScopedUniforms(std::vector<double> script = {}) : saved(TheDistribution->RNG) {
    source.values.assign(script.begin(), script.end());
    TheDistribution->RNG = &source;
  }
  ~ScopedUniforms() { TheDistribution->RNG = saved; }
  ScopedUniforms(const ScopedUniforms&) = delete;
  ScopedUniforms& operator=(const ScopedUniforms&) = delete;

  void push(double u) { source.values.push_back(u); }
  int draws() const { return source.draws; }

 private:
  RandomNumberGenerator* saved;
  ScriptedUniforms source;
};

#endif
