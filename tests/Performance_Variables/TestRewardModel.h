#ifndef TESTS_PERFORMANCE_VARIABLES_TESTREWARDMODEL_H
#define TESTS_PERFORMANCE_VARIABLES_TESTREWARDMODEL_H

// A small reward model on a hand-built composed model, written the way the
// generated code is: atomic SANs whose activities all carry the same names,
// a Join of them, node classes that register impulse prototypes, and a
// PVModel subclass that builds the Join and then the nodes.
//
// PerformanceVariableNode::the_id is never reset by the program, and the
// nodes' ids must equal their list positions. Several reward models may be
// built in one test process (a table of cases, or the whole binary run
// outside CTest), so TestPVModel puts the counter back to 0 before it makes
// its nodes (ResetNodeNumbering): a reset that only tests make.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BaseClasses/SAN/Activity.h"
#include "BaseClasses/TestActivities.h"
#include "BaseClasses/SAN/Place.h"
#include "BaseClasses/SAN/SANModel.h"
#include "Composer/Join.h"
#include "Performance_Variables/IntervalOfTimeImpulse.h"
#include "Performance_Variables/PVModel.h"
#include "Performance_Variables/PerformanceVariableNode.h"
#include "Performance_Variables/PerformanceVariableWorker.h"

inline void ResetNodeNumbering() { PerformanceVariableNode::the_id = 0; }

// Enabled while its place holds a token; firing takes one.
class CountdownActivity : public FakeActivity {
 public:
  Place* tokens = nullptr;
  explicit CountdownActivity(const char* name) : FakeActivity(name) {}
  bool Enabled() override {
    predicate = tokens->getMark() > 0;
    return FakeActivity::Enabled();
  }
  BaseActionClass* Fire() override {
    tokens->setMark(static_cast<short>(tokens->getMark() - 1));
    return FakeActivity::Fire();
  }
};

// Atomic model with one place "tokens" and the activities "go" and "stay".
class TestSAN : public SANModel {
 public:
  CountdownActivity go{"go"};
  CountdownActivity stay{"stay"};
  Place* tokens;

  TestSAN(const char* name, short initial) {
    tokens = new Place("tokens", initial);
    go.tokens = tokens;
    stay.tokens = tokens;
    BaseStateVariableClass* places[1] = {tokens};
    Activity* activities[2] = {&go, &stay};
    BaseGroupClass* groups[2] = {&go, &stay};
    initializeSANModelNow(name, 1, places, 0, nullptr, 2, activities, 2, groups);
    AddAffectArc(tokens, &go);
    AddEnableArc(tokens, &go);
    AddAffectArc(tokens, &stay);
    AddEnableArc(tokens, &stay);
  }
  ~TestSAN() override { delete tokens; }
};

// A Join of TestSANs named as given (a name may repeat: several instances).
class TestJoin : public Join {
 public:
  std::vector<TestSAN*> children;

  explicit TestJoin(const std::vector<std::string>& names, short initial = 5)
      : Join("Sys", static_cast<int>(names.size()), 0, nullptr) {
    for (size_t i = 0; i < names.size(); i++) {
      children.push_back(new TestSAN(names[i].c_str(), initial));
      ModelArray[i] = children.back();
    }
    SetupActions();
    Setup();
  }
  ~TestJoin() override {
    for (TestSAN* c : children) delete c;
  }
};

// Impulse class: a constant per firing, depending on `deps` submodel names.
// Every worker it makes logs the firing times it was asked to book.
class TestImpulse : public IntervalOfTimeImpulse {
 public:
  double value;
  BaseModelClass* models[4] = {nullptr, nullptr, nullptr, nullptr};
  std::vector<double> booked;
  std::vector<TestImpulse*> workers;

  TestImpulse(double v, int deps) : value(v) {
    NumberOfModelDependencies = deps;
    TheModelPtr = new BaseModelClass**[deps > 0 ? deps : 0];
    for (int j = 0; j < deps; j++) TheModelPtr[j] = &models[j];
  }
  ~TestImpulse() override {
    delete[] TheModelPtr;
    for (TestImpulse* w : workers) delete w;
    delete[] workerArray;
  }
  double Impulse_Function(double FiringTime) override {
    booked.push_back(FiringTime);
    return value;
  }
  void Accumulate(double new_time, double last_event_time) override {
    IntervalOfTimeImpulse::Accumulate(new_time, last_event_time);
  }
  ImpulseNodeClass** CreateImpulseWorkerList(int n) override {
    workerArray = new ImpulseNodeClass*[n > 0 ? n : 0];
    for (int i = 0; i < n; i++) {
      workers.push_back(new TestImpulse(value, NumberOfModelDependencies));
      workerArray[i] = workers.back();
    }
    return workerArray;
  }

 private:
  ImpulseNodeClass** workerArray = nullptr;
};

// Rate worker over up to four submodel names; earns 1 per accumulation.
class TestRateWorker : public PerformanceVariableWorker {
 public:
  BaseModelClass* models[4] = {nullptr, nullptr, nullptr, nullptr};
  explicit TestRateWorker(int names) {
    TheModelPtr = new BaseModelClass**[names > 0 ? names : 0];
    for (int j = 0; j < names; j++) TheModelPtr[j] = &models[j];
    RewardFraction = 1.0;
  }
  ~TestRateWorker() override { delete[] TheModelPtr; }
  double Reward_Function() override { return 1.0; }
  void Accumulate(double, double) override { Reward += 1.0; }
};

struct ImpulseDef {
  std::string action;
  std::string model;
  double value;
  std::vector<std::string> moreModels;  // further model dependencies
  int deps = -1;                        // NumberOfModelDependencies; -1: 1 + moreModels
};

struct NodeDef {
  std::string name = "pv";
  std::vector<double> starts = {0.0};
  std::vector<double> stops = {1.0};
  std::vector<ImpulseDef> impulses;
  std::vector<std::pair<std::string, std::string>> rateVars;  // (state variable, submodel)
  RewardType type = INTERVAL_OF_TIME;
};

// A variable named "pv" over the one window start to stop, booking the
// given impulses.
inline NodeDef Window(double start, double stop, std::vector<ImpulseDef> impulses) {
  NodeDef s;
  s.starts = {start};
  s.stops = {stop};
  s.impulses = std::move(impulses);
  return s;
}

class TestNode : public PerformanceVariableNode {
 public:
  BaseModelClass* composed = nullptr;
  std::vector<std::unique_ptr<TestImpulse>> prototypes;

  TestNode(const NodeDef& nodeDef, int timeindex) {
    TheModelPtr = &composed;
    std::vector<double> starts = nodeDef.starts;
    std::vector<double> stops = nodeDef.stops;
    int rateModels = static_cast<int>(nodeDef.rateVars.size());
    Initialize(nodeDef.name.c_str(), nodeDef.type, static_cast<int>(starts.size()), starts.data(),
               stops.data(), timeindex, static_cast<int>(nodeDef.impulses.size()), rateModels,
               rateModels);
    for (const ImpulseDef& imp : nodeDef.impulses) {
      int deps = imp.deps >= 0 ? imp.deps : 1 + static_cast<int>(imp.moreModels.size());
      prototypes.emplace_back(new TestImpulse(imp.value, deps));
    }
    for (size_t i = 0; i < nodeDef.impulses.size(); i++) {
      AddImpulse(nodeDef.impulses[i].action.c_str(), nodeDef.impulses[i].model.c_str(), prototypes[i].get());
      for (const std::string& m : nodeDef.impulses[i].moreModels)
        AddImpulseModelDependency(m.c_str(), prototypes[i].get());
    }
    for (const auto& v : nodeDef.rateVars) AddVariableDependency(v.first.c_str(), v.second.c_str());
  }
  ~TestNode() override {
    for (int w = 0; w < NumberOfWorkers; w++) {
      if (WorkerList[w] == nullptr) continue;
      delete[] WorkerList[w]->Name;
      delete WorkerList[w];
    }
  }
  void CreateWorkerList() override {
    for (int w = 0; w < NumberOfWorkers; w++) WorkerList[w] = new TestRateWorker(NumberOfModelNames);
  }
  TestImpulse* worker(int impulse, int w) { return static_cast<TestImpulse*>(ImpulseWorkersList[impulse][w]); }
};

class TestPVModel : public PVModel {
 public:
  std::vector<NodeDef> nodeDefs;
  TestJoin* join;

  // beforeList runs once the composed model exists and the node counter is
  // back at 0, just before the nodes are made.
  TestPVModel(const std::vector<std::string>& submodels, std::vector<NodeDef> defs,
              int stateMode = 1, bool expand = true, short initial = 5,
              const std::function<void(TestPVModel&)>& beforeList = nullptr)
      : nodeDefs(std::move(defs)) {
    join = new TestJoin(submodels, initial);
    TheModel = join;
    DefineName("TestPVModel");
    StateMode = stateMode;
    ResetNodeNumbering();
    if (beforeList) beforeList(*this);
    CreatePVList(static_cast<int>(nodeDefs.size()), expand);
    Initialize();
  }
  TestNode* node(int p) { return static_cast<TestNode*>(PerformanceVariableList[p]); }
  TestSAN* child(int i) { return join->children[i]; }

 protected:
  PerformanceVariableNode* createPVNode(int pvindex, int timeindex) override {
    return new TestNode(nodeDefs[pvindex], timeindex);
  }
};

#endif
