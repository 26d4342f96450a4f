#ifndef TESTS_BASECLASSES_TRACE_TWINMODEL_H
#define TESTS_BASECLASSES_TRACE_TWINMODEL_H

// A small model whose two submodels are alike: the same model name and the
// same action names, told apart only by their ids. Built on the framework
// as a generated model is, wrapped by a reward model with one variable
// (window 0 to 10), and reached by the engine through GenerateStudy().
//
//   "CELL" (twice): DATA (1), TIMER (1), REQ (shared)
//     WRITE  DATA > 0    DATA -1, REQ +1     touches the shared place
//     TICK   TIMER > 0   TIMER -1            touches its own place only
//   "Twin": the Join, sharing REQ.
//
// Delays: first cell WRITE 1.0, TICK 2.0; second cell WRITE 1.5, TICK 0.5.
// A replication fires, in order: second TICK, first WRITE, second WRITE,
// first TICK.

#include <string>
#include <utility>
#include <vector>

#include "BaseClasses/SAN/Activity.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/SAN/SANModel.h"
#include "Composer/Join.h"
#include "Simulator/OwnModelParts.h"
#include "Simulator/OwnModelStudy.h"

class TwinActivity : public Activity {
 public:
  void setup(const char* name, int gid, double delay);

  bool Enabled() override;
  double Weight() override { return 1.0; }
  double Rate() override { return 0.0; }
  bool ReactivationPredicate() override { return false; }
  bool ReactivationFunction() override { return false; }
  double SampleDistribution() override;
  double* ReturnDistributionParameters() override { return nullptr; }
  BaseActionClass* Fire() override;
  int Rank() override { return 1; }
  void LinkVariables() override {}

  Place* enabling = nullptr;
  std::vector<std::pair<Place*, short>> effects;
  double delay = 0.0;
  // Samples after which the sampler rejects its parameters; -1: never.
  int rejectAfter = -1;
  int samples = 0;
};

class CellSAN : public SANModel {
 public:
  CellSAN(double writeDelay, double tickDelay);
  ~CellSAN() override;
  Place* DATA;
  Place* TIMER;
  Place* REQ;
  TwinActivity WRITE;
  TwinActivity TICK;
};

class TwinJoin : public Join {
 public:
  TwinJoin();
  ~TwinJoin() override;
  CellSAN* FIRST;
  CellSAN* SECOND;
  Place* REQ;
};

class TwinPVModel : public HorizonRewardModel<TwinJoin> {
 public:
  TwinPVModel() : HorizonRewardModel("TwinReward") {}
};

using TwinStudy = OwnModelStudy<TwinPVModel>;

#endif
