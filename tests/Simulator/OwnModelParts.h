#ifndef TESTS_SIMULATOR_OWNMODELPARTS_H
#define TESTS_SIMULATOR_OWNMODELPARTS_H

// Pieces that the engine tests' own small models have in common, written the
// way the generated code is: a place shared by the children of a Join, a
// per-firing impulse, a variable over one window that books such impulses,
// and a reward model whose one variable only fixes the replications' stop
// time.

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/VarnexEnums.h"
#include "Composer/BaseComposerClass.h"
#include "Performance_Variables/IntervalOfTimeImpulse.h"
#include "Performance_Variables/PVModel.h"
#include "Performance_Variables/PerformanceVariableNode.h"

// Registers `joined` under `name` as the composer's one variable for each
// listed (child's place, child), in the order given.
inline void SharePlace(BaseComposerClass& composer, Place* joined, const char* name,
                       std::initializer_list<std::pair<Place*, BaseModelClass*>> children) {
  composer.addSharedPtr(joined, name);
  for (const auto& child : children) {
    joined->ShareWith(child.first);
    composer.addSharingInfo(child.first, joined, child.second);
  }
}

// Worth `perFiring` + `perTime` x the firing time per firing of its action,
// inside the window.
class LinearImpulse : public IntervalOfTimeImpulse {
 public:
  LinearImpulse(double a, double b) : perFiring(a), perTime(b) {
    NumberOfModelDependencies = 1;
    TheModelPtr = new BaseModelClass**[1];
    TheModelPtr[0] = &submodel;
  }
  ~LinearImpulse() override {
    delete[] TheModelPtr;
    for (LinearImpulse* w : workers) delete w;
    delete[] workerArray;
  }
  LinearImpulse(const LinearImpulse&) = delete;
  LinearImpulse& operator=(const LinearImpulse&) = delete;

  double Impulse_Function(double t) override { return perFiring + perTime * t; }
  ImpulseNodeClass** CreateImpulseWorkerList(int n) override {
    workerArray = new ImpulseNodeClass*[n > 0 ? n : 1];
    for (int i = 0; i < n; i++) {
      workers.push_back(new LinearImpulse(perFiring, perTime));
      workerArray[i] = workers.back();
    }
    return workerArray;
  }

 private:
  double perFiring;
  double perTime;
  BaseModelClass* submodel = nullptr;
  std::vector<LinearImpulse*> workers;
  ImpulseNodeClass** workerArray = nullptr;
};

// An impulse on the action `action` of the submodel `model`.
struct ImpulseOn {
  const char* action;
  const char* model;
  double perFiring;
  double perTime = 0.0;
};

// A variable of the given kind over the one window start to stop, whose
// rewards are the given impulses (none: it only fixes the window).
class ImpulseNode : public PerformanceVariableNode {
 public:
  ImpulseNode(const char* name, PVType type, double start, double stop, int timeindex,
              const std::vector<ImpulseOn>& impulses) {
    TheModelPtr = &composed;
    double starts[] = {start};
    double stops[] = {stop};
    Initialize(name, INTERVAL_OF_TIME, 1, starts, stops, timeindex, static_cast<int>(impulses.size()),
               0, 0);
    Type = type;
    for (const ImpulseOn& on : impulses) {
      prototypes.emplace_back(new LinearImpulse(on.perFiring, on.perTime));
      AddImpulse(on.action, on.model, prototypes.back().get());
    }
  }
  void CreateWorkerList() override {}

 private:
  BaseModelClass* composed = nullptr;
  std::vector<std::unique_ptr<LinearImpulse>> prototypes;
};

// A reward model over a new ComposedModel with one terminating variable over
// the window 0 to 10 and no rewards: it fixes the replications' stop time.
template <class ComposedModel>
class HorizonRewardModel : public PVModel {
 public:
  explicit HorizonRewardModel(const char* name) {
    TheModel = new ComposedModel;
    DefineName(name);
    StateMode = 1;
    CreatePVList(1, true);
    Initialize();
  }
  ComposedModel* join() { return static_cast<ComposedModel*>(TheModel); }

 protected:
  PerformanceVariableNode* createPVNode(int, int) override {
    return new ImpulseNode("horizon", terminating, 0.0, 10.0, 0, {});
  }
};

#endif
