#ifndef TESTS_SIMULATOR_RUN_RUNMODEL_H
#define TESTS_SIMULATOR_RUN_RUNMODEL_H

// A small model for the terminating-run tests, built on the framework as a
// generated model is: two atomic SANs joined on the shared place "tokens"
// (4 tokens), a reward model of four impulse variables over the window 0 to
// 1, and a study that the simulator reaches through GenerateStudy().
//
//   "SRC":   tokens, good, bad
//     PICK (group of two cases, weight 1 each), delay 0.5, tokens > 0:
//       PICK_case1  tokens -1, good +1
//       PICK_case2  tokens -1, bad +1
//   "DRAIN": tokens, drained
//     DRAIN  delay 0.75, tokens > 0:  tokens -1, drained +1
//            listed for reactivation whenever it is scheduled (its
//            reactivation function is false: it is never resampled)
//
// Every replication fires PICK at 0.5, DRAIN at 0.75 and PICK at 1.0 (at
// the stop time, so it still fires); the next events, at 1.5, lie beyond it
// and end the replication with one token left. Only the case chosen at each
// PICK (one uniform draw) varies between replications.
//
//   0 "good"     1 per PICK_case1            0, 1 or 2
//   1 "firings"  1 per firing of any action  3
//   2 "drained"  2.5 per DRAIN               2.5
//   3 "bad"      1 per PICK_case2            2 - good

#include <functional>
#include <string>
#include <vector>

#include "BaseClasses/PostselectGroup.h"
#include "BaseClasses/SAN/Activity.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/SAN/SANModel.h"
#include "Composer/Join.h"
#include "Performance_Variables/PVModel.h"
#include "Performance_Variables/PerformanceVariableNode.h"
#include "Simulator/OwnModelParts.h"
#include "Simulator/OwnModelStudy.h"

// Called, when set, at every firing of a MoveActivity: for tests that act
// in the middle of a replication.
extern std::function<void()> OnMoveFiring;

// An activity with a fixed delay, enabled while its place holds a token;
// firing takes the token and adds one to its target place.
class MoveActivity : public Activity {
 public:
  MoveActivity(const char* name, double delay, double weight);
  void connect(Place* from, Place* to) {
    source = from;
    target = to;
  }

  bool Enabled() override;
  double Weight() override { return weight; }
  double Rate() override { return 0.0; }
  bool ReactivationPredicate() override { return reactivationPredicate; }
  bool ReactivationFunction() override { return false; }
  double SampleDistribution() override { return delay; }
  double* ReturnDistributionParameters() override { return nullptr; }
  BaseActionClass* Fire() override;
  int Rank() override { return 1; }
  void LinkVariables() override {}

  Place* source = nullptr;
  Place* target = nullptr;
  double delay;
  double weight;
  // Listed for reactivation when scheduled; never resampled.
  bool reactivationPredicate = false;
};

class SrcSAN : public SANModel {
 public:
  SrcSAN();
  ~SrcSAN() override;
  Place* tokens;
  Place* good;
  Place* bad;
  MoveActivity PICK_case1{"PICK_case1", 0.5, 1.0};
  MoveActivity PICK_case2{"PICK_case2", 0.5, 1.0};
  PostselectGroup PICKGroup;
};

class DrainSAN : public SANModel {
 public:
  DrainSAN();
  ~DrainSAN() override;
  Place* tokens;
  Place* drained;
  MoveActivity DRAIN{"DRAIN", 0.75, 1.0};
};

class RunJoin : public Join {
 public:
  RunJoin();
  ~RunJoin() override;
  SrcSAN* SRC;
  DrainSAN* DRAINING;
  Place* tokens;
};

class RunPVModel : public PVModel {
 public:
  RunPVModel();
  RunJoin* join() { return static_cast<RunJoin*>(TheModel); }

 protected:
  PerformanceVariableNode* createPVNode(int pvindex, int timeindex) override;
};

using RunStudy = OwnModelStudy<RunPVModel>;

// The study that GenerateStudy() made, or null.
RunStudy* CurrentRunStudy();

constexpr int RunModelPVs = 4;

#endif
