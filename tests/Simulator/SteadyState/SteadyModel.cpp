/*
 * Builds the study the simulator asks for: one SAN whose place holds Config().fuel tokens, spent
 * one per firing of a deterministic activity, and a reward model with one impulse variable per
 * entry of Config().variables. The constructors read Config() when GenerateStudy() runs, so a test
 * must fill it before then.
 */
#include "Simulator/SteadyState/SteadyModel.h"

#include "BaseClasses/SAN/Activity.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/SAN/SANModel.h"
#include "Simulator/OwnModelParts.h"
#include "Simulator/OwnModelStudy.h"
#include "Study/StudyEntryPoints.h"

// A function-local static shared by every test in the program; each test overwrites the fields it
// needs.
SteadyConfig& Config() {
  static SteadyConfig config;
  return config;
}

namespace {

class TickActivity : public Activity {
 public:
  TickActivity() { ActivityInitialize("TICK", 0, Deterministic, RaceEnabled, 1, 1, false); }
  bool Enabled() override {
    OldEnabled = NewEnabled;
    NewEnabled = fuel->Mark() > 0;
    return NewEnabled;
  }
  double Weight() override { return 1.0; }
  double Rate() override { return 0.0; }
  bool ReactivationPredicate() override { return false; }
  bool ReactivationFunction() override { return false; }
  double SampleDistribution() override {
    const std::vector<double>& d = Config().delays;
    // Index `next` advances until it reaches the last delay, which then repeats. For example,
    // delays {0.5, 1.0} give 0.5, 1.0, 1.0, …, so firings come at 0.5, 1.5, 2.5.
    return d[next < d.size() ? next++ : d.size() - 1];
  }
  double* ReturnDistributionParameters() override { return nullptr; }
  BaseActionClass* Fire() override {
    fuel->Mark()--;
    return this;
  }
  int Rank() override { return 1; }
  void LinkVariables() override {}

  Place* fuel = nullptr;

 private:
  std::size_t next = 0;
};

class ClockSAN : public SANModel {
 public:
  ClockSAN() {
    fuel = new Place("fuel", static_cast<short>(Config().fuel));
    TICK.fuel = fuel;
    BaseStateVariableClass* places[] = {fuel};
    Activity* actions[] = {&TICK};
    BaseGroupClass* groups[] = {&TICK};
    initializeSANModelNow("CLOCK", 1, places, 0, nullptr, 1, actions, 1, groups);
    AddEnableArc(fuel, &TICK);
    AddAffectArc(fuel, &TICK);
  }
  // The place is heap-allocated here and owned by this model; TICK is a member and needs no
  // delete.
  ~ClockSAN() override { delete fuel; }
  Place* fuel;
  TickActivity TICK;
};

}  // namespace

SteadyPVModel::SteadyPVModel() {
  TheModel = new ClockSAN;
  DefineName("SteadyReward");
  StateMode = 1;
  PerformanceVariableNode::the_id = 0;
  CreatePVList(static_cast<int>(Config().variables.size()), true);
  Initialize();
}

PerformanceVariableNode* SteadyPVModel::createPVNode(int pvindex, int) {
  // `pvindex` selects entries in Config().variables order, so a variable's number in the result
  // files is its position there.
  const SteadyVariable& v = Config().variables[static_cast<std::size_t>(pvindex)];
  return new ImpulseNode(v.name, v.type, v.start, v.stop, 0,
                         {{"TICK", "CLOCK", v.perFiring, v.perTime}});
}

using SteadyStudy = OwnModelStudy<SteadyPVModel>;

BaseStudyClass* GenerateStudy() { return SteadyStudy::Generate(); }

void DestructStudy() { SteadyStudy::Destruct(); }
