#ifndef TESTS_SIMULATOR_TOYMODEL_H
#define TESTS_SIMULATOR_TOYMODEL_H

// A small model for the engine's tests, built on the framework as a
// generated model is: two atomic SANs joined on one shared place, wrapped by
// a reward model with one variable (window 0 to 10), and a study that the
// engine reaches through GenerateStudy().
//
//   "SOURCE": TOKENS (2), SHARED, SPARE (1), LOG
//     EMIT  delay 1.0   TOKENS > 0              TOKENS -1, SHARED +1
//     IDLE  delay 2.5   SPARE > 0               SPARE -1,  LOG +1
//   "SINK":   SHARED, DONE
//     TAKE  delay 0.5   SHARED > 0, two cases:  case1 (weight 1) SHARED -1, DONE +1
//                                               case2 (weight 3) SHARED -1
//     FLUSH delay 0.25  SHARED > 0, DONE > 0    SHARED -1, DONE -1
//
// Composed groups: 0 EMIT, 1 IDLE, 2 TAKEGroup, 3 FLUSH. Actions: EMIT, IDLE,
// TAKE_case1, TAKE_case2, FLUSH.

#include <string>
#include <utility>
#include <vector>

#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/SAN/Activity.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/SAN/SANModel.h"
#include "Composer/Join.h"
#include "Simulator/OwnModelParts.h"
#include "Simulator/OwnModelStudy.h"

// An activity configured by tables: enabled while every listed place holds
// more than 0; firing adds each listed change. Knobs let a test make it use
// the reactivation list or make its sampler reject its parameters.
class ToyActivity : public Activity {
 public:
  void setup(const char* name, int gid, double delay, double weight);
  void enabledBy(Place* p) { enabling.push_back(p); }
  void changes(Place* p, short delta) { effects.push_back(std::make_pair(p, delta)); }

  bool Enabled() override;
  double Weight() override { return weight; }
  double Rate() override { return 0.0; }
  bool ReactivationPredicate() override { return reactivationPredicate; }
  bool ReactivationFunction() override { return reactivationFunction; }
  double SampleDistribution() override;
  double* ReturnDistributionParameters() override { return nullptr; }
  BaseActionClass* Fire() override;
  int Rank() override { return 1; }
  void LinkVariables() override {}

  std::vector<Place*> enabling;
  std::vector<std::pair<Place*, short>> effects;
  double delay = 0.0;
  double weight = 1.0;
  bool reactivationPredicate = false;
  bool reactivationFunction = false;
  std::string rejectText;  // thrown by SampleDistribution when not empty
  int enabledCalls = 0;
  int samples = 0;
};

class SourceSAN : public SANModel {
 public:
  SourceSAN();
  ~SourceSAN() override;
  Place* TOKENS;
  Place* SHARED;
  Place* SPARE;
  Place* LOG;
  ToyActivity EMIT;
  ToyActivity IDLE;
};

class SinkSAN : public SANModel {
 public:
  SinkSAN();
  ~SinkSAN() override;
  Place* SHARED;
  Place* DONE;
  ToyActivity TAKE_case1;
  ToyActivity TAKE_case2;
  ToyActivity FLUSH;
  PostselectGroup TAKEGroup;
};

class ToyJoin : public Join {
 public:
  ToyJoin();
  ~ToyJoin() override;
  SourceSAN* SOURCE;
  SinkSAN* SINK;
  Place* SHARED;
};

class ToyPVModel : public HorizonRewardModel<ToyJoin> {
 public:
  ToyPVModel() : HorizonRewardModel("ToyReward") {}
};

using ToyStudy = OwnModelStudy<ToyPVModel>;

// The study that GenerateStudy() returned, or null.
ToyStudy* CurrentToyStudy();

#endif
