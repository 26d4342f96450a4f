/*
 * Gives one performance variable (a reward node) its time windows and its registered submodel,
 * state-variable and impulse dependencies, then binds it to the composed model's instances and
 * books rate and impulse rewards as the simulation advances. Initialize must come first: it fixes
 * the id and the capacities that the Add* calls fill. FixReferences binds the composed model and
 * counts workers from instance counts. The group-list and worker-list steps then give every rate
 * worker and impulse worker its submodel instances, window and id, and build the flat list of all
 * impulse workers. During a run, Accumulate and EndAccumulate add into the totals, and Reset
 * clears them for the next batch or replication.
 */
#include "Performance_Variables/PerformanceVariableNode.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/List.h"
#include "BaseClasses/StandardErrors.h"
#include "Performance_Variables/PVAllocation.h"

// Shared by every node: each Initialize takes the next value, so ids run 0, 1, 2… in registration
// order and can index the per-node tables that actions hold (AffectedImpulseRewards[id] and the
// like).
int PerformanceVariableNode::the_id = 0;

namespace {

// A node whose generated code or model does not fit together: say which
// variable and what, and stop before anything is dereferenced.
[[noreturn]] void NodeFault(const char* nodeName, const char* what) {
  // Standard output is flushed first so that anything already printed comes out before the error
  // line.
  std::cout.flush();
  std::cerr << "!! Performance variable " << (nodeName != nullptr ? nodeName : "(unnamed)") << ": "
            << what << std::endl;
  std::exit(1);
}

}  // namespace

// An uninitialised node: no time points, no dependencies, id -1 and a -1 window until Initialize
// sets them.
PerformanceVariableNode::PerformanceVariableNode()
    : TheModelPtr(nullptr),
      Name(nullptr),
      TotalReward(0.0),
      TotalRewardSqr(0.0),
      Start(-1.0),
      Stop(-1.0),
      NumTimes(0),
      StartList(nullptr),
      StopList(nullptr),
      TotalImpulse(0.0),
      TotalImpulseSqr(0.0),
      batchSize(0.0),
      Type(terminating),
      PVRewardType(static_cast<RewardType>(0)),
      Accumulating(acc_later),
      id(-1),
      Trace(0),
      ActionDependencies(nullptr),
      NumberOfActionDependencies(0),
      ModelList(nullptr),
      NumberOfWorkers(0),
      WorkerList(nullptr),
      VarNamesList(nullptr),
      NumberOfVarNames(0),
      NumberOfImpulses(0),
      NumberOfImpulseModelNames(nullptr),
      NumberOfImpulseWorkers(nullptr),
      NumberOfImpulseActions(nullptr),
      ImpulseNodeList(nullptr),
      ImpulseWorkersList(nullptr),
      ActionNamesList(nullptr),
      ImpulseModelNamesList(nullptr),
      ImpulseModelList(nullptr),
      ModelNamesList(nullptr),
      NumberOfModelNames(0),
      AllImpulseWorkers(nullptr),
      NumberOfAllImpulseWorkers(0),
      ImpulseCapacity(0),
      VarNameCapacity(0),
      ModelNameCapacity(0),
      ImpulseModelNameCapacity(nullptr) {}

// The prototypes and all workers belong to the generated class, which has
// destroyed them already; nothing here reads them.
PerformanceVariableNode::~PerformanceVariableNode() {
  delete[] VarNamesList;
  delete[] ModelList;
  // Rows are freed up to ImpulseCapacity, the number allocated, not NumberOfImpulses, so this also
  // covers slots that were allocated but never registered.
  if (ImpulseModelList != nullptr)
    for (int i = 0; i < ImpulseCapacity; i++) delete[] ImpulseModelList[i];
  delete[] ImpulseModelList;
  for (int n = 0; n < NumberOfModelNames; n++) delete[] ModelNamesList[n];
  delete[] ModelNamesList;
  if (ImpulseModelNamesList != nullptr) {
    for (int i = 0; i < ImpulseCapacity; i++) {
      if (ImpulseModelNamesList[i] == nullptr) continue;
      // Only the first NumberOfImpulseModelNames[i] entries of a row hold copied names.
      for (int j = 0; j < NumberOfImpulseModelNames[i]; j++) delete[] ImpulseModelNamesList[i][j];
      delete[] ImpulseModelNamesList[i];
    }
  }
  delete[] ImpulseModelNamesList;
  delete[] ImpulseModelNameCapacity;
  delete[] NumberOfImpulseModelNames;
  delete[] NumberOfImpulseWorkers;
  delete[] NumberOfImpulseActions;
  delete[] ImpulseNodeList;
  delete[] ImpulseWorkersList;  // each worker array belongs to its prototype
  delete[] ActionNamesList;
  delete[] WorkerList;  // not the workers
  delete[] AllImpulseWorkers;  // nor these
  delete[] Name;
  delete[] StartList;
  delete[] StopList;
}

// ---------------------------------------------------------------- registration

void PerformanceVariableNode::Initialize(const char* the_name, RewardType rewardtype, int numtimes,
                                         double* startpts, double* stoppts, int timeindex,
                                         int number_of_impulses, int numModelsAffectingReward,
                                         int number_of_variable_dependencies) {
  // The id is taken before the arguments are checked; a failed check exits the program anyway.
  id = the_id;
  the_id = the_id + 1;
  PVRewardType = rewardtype;
  if (numtimes < 1 || startpts == nullptr || stoppts == nullptr)
    NodeFault(the_name, "a variable needs at least one time point");
  // timeindex picks this node's own window out of the variable's time points.
  if (timeindex < 0 || timeindex >= numtimes) NodeFault(the_name, "time index outside its time points");
  NumTimes = numtimes;
  StartList = NewArray<double>(numtimes);
  StopList = NewArray<double>(numtimes);
  for (int k = 0; k < numtimes; k++) {
    StartList[k] = startpts[k];
    StopList[k] = stoppts[k];
  }
  // Example: start points {0, 10} and stop points {10, 20} with timeindex 1 give Start 10, Stop 20
  // and batchSize 10.
  Start = StartList[timeindex];
  Stop = StopList[timeindex];
  // batchSize is the window length that MoveWindow advances by for a steady-state variable.
  batchSize = Stop - Start;
  Name = CopyName(the_name);
  // The capacities fixed here are hard limits: the Add* calls stop the program rather than grow
  // the arrays.
  if (number_of_variable_dependencies > 0) {
    VarNamesList = NewArray<VarModelPairClass>(number_of_variable_dependencies);
    VarNameCapacity = number_of_variable_dependencies;
  }
  if (numModelsAffectingReward > 0) {
    ModelNamesList = NewArray<char*>(numModelsAffectingReward);
    ModelNameCapacity = numModelsAffectingReward;
  }
  // Parallel arrays indexed by impulse number; each has exactly n slots.
  if (number_of_impulses > 0) {
    int n = number_of_impulses;
    NumberOfImpulseModelNames = NewArray<int>(n);
    NumberOfImpulseWorkers = NewArray<int>(n);
    NumberOfImpulseActions = NewArray<int>(n);
    ImpulseNodeList = NewArray<ImpulseNodeClass*>(n);
    ImpulseWorkersList = NewArray<ImpulseNodeClass**>(n);
    ActionNamesList = NewArray<ActionModelPairClass>(n);
    ImpulseModelNamesList = NewArray<char**>(n);
    ImpulseModelList = NewArray<ModelGroupClass*>(n);
    ImpulseModelNameCapacity = NewArray<int>(n);
    ImpulseCapacity = n;
  }
}

void PerformanceVariableNode::AddImpulse(const char* TheActionName, const char* TheModelName,
                                         ImpulseNodeClass* TheImpulse) {
  // A known impulse object keeps its number, so registering it again for another action uses no
  // new slot.
  int number = GetImpulseNumber(TheImpulse);
  if (number == -1) {
    if (TheImpulse == nullptr) NodeFault(Name, "impulse registered without an impulse object");
    if (NumberOfImpulses >= ImpulseCapacity)
      NodeFault(Name, "more impulses registered than the variable was initialised for");
    number = NumberOfImpulses;
    ImpulseNodeList[number] = TheImpulse;
    // The number of model names this impulse may hold comes from its NumberOfModelDependencies;
    // with zero the row stays unallocated, and the AddImpulseModelDependency call below then
    // faults.
    int deps = TheImpulse->NumberOfModelDependencies;
    if (deps > 0) {
      ImpulseModelNamesList[number] = NewArray<char*>(deps);
      ImpulseModelNameCapacity[number] = deps;
    }
    NumberOfImpulses++;
  }
  ActionNamesList[number].SetPair(TheActionName, TheModelName);
  // The action's own submodel always becomes one of the impulse's model names, unless it is one
  // already.
  AddImpulseModelDependency(TheModelName, TheImpulse);
}

void PerformanceVariableNode::AddImpulseModelDependency(const char* TheModelName,
                                                        ImpulseNodeClass* TheImpulse) {
  int number = GetImpulseNumber(TheImpulse);
  if (number == -1) {
    std::cerr << "Model Dependency requested on undefined impulse."
              << "  Check code generator.  Error code GP0001.\n";
    std::cerr.flush();
    std::exit(0);
  }
  // Duplicates are ignored, so each submodel name appears once per impulse and worker counts are
  // not multiplied twice by the same name.
  if (IsDependentOnImpulseModel(TheModelName, number)) return;
  if (ImpulseModelNameCapacity[number] == 0)
    NodeFault(Name, "an impulse has no model dependency (its NumberOfModelDependencies is 0)");
  if (NumberOfImpulseModelNames[number] >= ImpulseModelNameCapacity[number])
    NodeFault(Name, "an impulse names more submodels than its NumberOfModelDependencies");
  ImpulseModelNamesList[number][NumberOfImpulseModelNames[number]] = CopyName(TheModelName);
  NumberOfImpulseModelNames[number]++;
}

void PerformanceVariableNode::AddVariableDependency(const char* TheVarName, const char* TheModelName) {
  // Several state variables may come from one submodel; AddModelDependency below keeps each model
  // name only once.
  if (NumberOfVarNames >= VarNameCapacity)
    NodeFault(Name, "more state variables registered than the variable was initialised for");
  VarNamesList[NumberOfVarNames].SetPair(TheVarName, TheModelName);
  NumberOfVarNames++;
  AddModelDependency(TheModelName);
}

void PerformanceVariableNode::AddModelDependency(const char* TheName) {
  if (IsDependentOnModel(TheName)) return;
  if (NumberOfModelNames >= ModelNameCapacity)
    NodeFault(Name, "more rate-reward submodels registered than the variable was initialised for");
  ModelNamesList[NumberOfModelNames] = CopyName(TheName);
  NumberOfModelNames++;
}

bool PerformanceVariableNode::IsDependentOnModel(const char* TheName) {
  for (int n = 0; n < NumberOfModelNames; n++)
    if (std::strcmp(ModelNamesList[n], TheName) == 0) return true;
  return false;
}

// --------------------------------------------------------------------- binding

int PerformanceVariableNode::CountInstances(const char* TheModelName) {
  // Counts the instances that the composed model lists under the name; the result drives the sizes
  // of all worker arrays.
  List<BaseModelClass> instances;
  (*TheModelPtr)->listModels(TheModelName, &instances);
  return instances.getNumItems();
}

void PerformanceVariableNode::FixReferences(BaseModelClass* TheModel) {
  // TheModelPtr points at the generated class's composed-model slot. It must be set before any
  // counting, because CountInstances reads the model through it.
  if (TheModelPtr == nullptr) NodeFault(Name, "no composed-model pointer (TheModelPtr) to bind");
  *TheModelPtr = TheModel;
  GetNumberOfWorkers();
  GetNumberOfImpulseWorkers();
  // Only the pointer array is made here; the entries are filled by CreateWorkerList, which
  // FixWorkerList checks.
  delete[] WorkerList;
  WorkerList = NewArray<PerformanceVariableWorker*>(NumberOfWorkers);
}

void PerformanceVariableNode::GetNumberOfWorkers() {
  // A variable with no rate-reward submodel has no rate workers.
  if (NumberOfModelNames == 0) {
    NumberOfWorkers = 0;
    return;
  }
  int product = 1;
  // One worker per combination of instances: 2 instances of A and 3 of B give 6 workers.
  for (int n = 0; n < NumberOfModelNames; n++) product *= CountInstances(ModelNamesList[n]);
  NumberOfWorkers = product;
}

void PerformanceVariableNode::GetNumberOfImpulseWorkers() {
  for (int i = 0; i < NumberOfImpulses; i++) {
    // An impulse gets one worker per combination of its named submodels' instances. It is
    // multiplied by the action's instances only when the action's submodel is not already one of
    // those names. Example: names {B} (3 instances) and an action in A (2 instances) give 6
    // workers; names {A, B} give 6 as well, since A is counted once.
    int workers = 1;
    for (int j = 0; j < NumberOfImpulseModelNames[i]; j++)
      workers *= CountInstances(ImpulseModelNamesList[i][j]);
    int actions = CountInstances(ActionNamesList[i].ModelName);
    if (!IsDependentOnImpulseModel(ActionNamesList[i].ModelName, i)) workers *= actions;
    NumberOfImpulseWorkers[i] = workers;
    NumberOfImpulseActions[i] = actions;
  }
}

// Rate workers: one per combination of instances, first name slowest.
void PerformanceVariableNode::CreateModelGroupList() {
  delete[] ModelList;
  ModelList = NewArray<ModelGroupClass>(NumberOfWorkers);
  for (int w = 0; w < NumberOfWorkers; w++) ModelList[w].CreateModelList(NumberOfModelNames);

  // Mixed-radix fill, first name slowest. Take A with 2 instances, B with 3 and 6 workers. Name A
  // gets block 3, so workers 0–2 get A0 and 3–5 get A1. Name B gets block 1, so the workers get
  // B0, B1, B2, B0, B1, B2.
  int block = NumberOfWorkers;
  for (int n = 0; n < NumberOfModelNames; n++) {
    List<BaseModelClass> instances;
    (*TheModelPtr)->listModels(ModelNamesList[n], &instances);
    int count = instances.getNumItems();
    // A name with no instances stops the program here, before the division below could divide by
    // zero.
    if (count == 0) {
      std::cerr << "Number of " << ModelNamesList[n] << "'s was " << 0
                << ".  Model cannot be created.\n";
      std::cerr.flush();
      char* composedName = (*TheModelPtr)->getName();
      if (composedName != nullptr)
        std::cerr << "Model Name was: " << composedName << "\n.";
      else
        std::cerr << "Model Name was: NULL\n";
      std::cerr.flush();
      std::exit(0);
    }
    block = block / count;
    int index = -1;
    BaseModelClass* current = nullptr;
    for (int w = 0; w < NumberOfWorkers; w++) {
      if (w % block == 0) {
        index++;
        // Wraps back to the first instance, so faster names repeat within each block of the slower
        // ones.
        if (index == count) index = 0;
        current = instances.getItem(index);
      }
      ModelList[w].SetModel(n, current);
    }
  }
}

void PerformanceVariableNode::FixWorkerList() {
  // Runs after CreateWorkerList and CreateModelGroupList. Worker w gets the node's window and id,
  // and its submodel slots are filled from row w of ModelList.
  for (int w = 0; w < NumberOfWorkers; w++) {
    PerformanceVariableWorker* worker = WorkerList[w];
    if (worker == nullptr) NodeFault(Name, "a rate worker was not created by CreateWorkerList");
    worker->Start = Start;
    worker->Stop = Stop;
    worker->DefineName(Name, w);
    worker->id = id;
    for (int m = 0; m < NumberOfModelNames; m++) *(worker->TheModelPtr[m]) = ModelList[w].ModelList[m];
  }
}

void PerformanceVariableNode::AddPVWorkersToAction(BaseActionClass* Action, BaseModelClass* Model) {
  // Records, in the action's rate set for this node, each rate worker whose instance group
  // contains the model.
  for (int w = 0; w < NumberOfWorkers; w++)
    if (ModelList[w].IsDependentOnModel(Model)) Action->AffectedRateWorkers[id].insert(w);
}

// Impulse workers: cut into one block per instance of the action's submodel;
// block c serves instance c. Inside a block the workers run through the
// instances of the impulse's other submodel names, first name slowest.
void PerformanceVariableNode::CreateImpulseModelGroupList() {
  // The block bounds use integer division. With W = 6 and K = 2, block 0 is workers 0–2 (action
  // instance 0) and block 1 is workers 3–5.
  for (int i = 0; i < NumberOfImpulses; i++) {
    int W = NumberOfImpulseWorkers[i];
    int K = NumberOfImpulseActions[i];
    int names = NumberOfImpulseModelNames[i];
    delete[] ImpulseModelList[i];
    ImpulseModelList[i] = NewArray<ModelGroupClass>(W);
    for (int w = 0; w < W; w++) ImpulseModelList[i][w].CreateModelList(names);
    // The empty groups are still allocated so that the destructor and later passes find a row for
    // every impulse.
    if (W == 0 || K == 0) continue;

    const char* actionModel = ActionNamesList[i].ModelName;
    List<BaseModelClass> actionInstances;
    (*TheModelPtr)->listModels(actionModel, &actionInstances);

    // Instances of every name, listed once for the whole impulse.
    List<BaseModelClass>* instances = NewArray<List<BaseModelClass>>(names);
    for (int j = 0; j < names; j++) (*TheModelPtr)->listModels(ImpulseModelNamesList[i][j], &instances[j]);

    for (int c = 0; c < K; c++) {
      int first = W * c / K;
      int last = W * (c + 1) / K;
      for (int w = first; w < last; w++) {
        // Example: names {B} (3 instances) and an action in A outside the names, with W = 6 and K
        // = 2. Worker 4 is in block 1 with rest 1, so it gets B1.
        int rest = w - first;  // mixed-radix digits over the other names, last name fastest
        for (int j = names - 1; j >= 0; j--) {
          BaseModelClass* instance;
          // A name equal to the action's submodel takes the block's own instance and uses up no
          // digit of rest.
          if (std::strcmp(ImpulseModelNamesList[i][j], actionModel) == 0) {
            instance = actionInstances.getItem(c);
          } else {
            int count = instances[j].getNumItems();
            instance = instances[j].getItem(rest % count);
            rest /= count;
          }
          ImpulseModelList[i][w].SetModel(j, instance);
        }
      }
    }
    delete[] instances;
  }
}

void PerformanceVariableNode::CreateImpulseWorkerLists() {
  // New workers: the flat list is made again once they are fixed.
  delete[] AllImpulseWorkers;
  AllImpulseWorkers = nullptr;
  NumberOfAllImpulseWorkers = 0;
  for (int i = 0; i < NumberOfImpulses; i++)
    ImpulseWorkersList[i] = ImpulseNodeList[i]->CreateImpulseWorkerList(NumberOfImpulseWorkers[i]);
}

void PerformanceVariableNode::FixImpulseWorkerLists() {
  for (int i = 0; i < NumberOfImpulses; i++) {
    int W = NumberOfImpulseWorkers[i];
    if (W > 0 && ImpulseWorkersList[i] == nullptr)
      NodeFault(Name, "an impulse made no worker list (CreateImpulseWorkerList)");
    List<BaseModelClass> actionInstances;
    (*TheModelPtr)->listModels(ActionNamesList[i].ModelName, &actionInstances);
    // The action instances are listed again here and cut into blocks the same way as in
    // CreateImpulseModelGroupList, so worker w lines up with group row w. With no instances, no
    // worker is touched.
    int K = actionInstances.getNumItems();
    for (int c = 0; c < K; c++) {
      for (int w = W * c / K; w < W * (c + 1) / K; w++) {
        ImpulseNodeClass* worker = ImpulseWorkersList[i][w];
        if (worker == nullptr) NodeFault(Name, "an impulse worker list holds no worker");
        worker->Start = Start;
        worker->Stop = Stop;
        worker->id = id;
        worker->DefineName(Name, i, w);
        // The action instance of the worker's block becomes its containing model.
        worker->ContainingModel = actionInstances.getItem(c);
        if (NumberOfImpulseModelNames[i] > 0 && worker->TheModelPtr == nullptr)
          NodeFault(Name, "an impulse worker has no submodel pointer table (TheModelPtr)");
        for (int j = 0; j < NumberOfImpulseModelNames[i]; j++)
          *(worker->TheModelPtr[j]) = ImpulseModelList[i][w].ModelList[j];
      }
    }
  }
  // The flat list runs through impulses in ascending order and, within each, the workers in list
  // order. That is the same order the per-impulse loops use, so sums come out the same either way.
  int all = 0;
  for (int i = 0; i < NumberOfImpulses; i++) all += NumberOfImpulseWorkers[i];
  delete[] AllImpulseWorkers;
  AllImpulseWorkers = NewArray<ImpulseNodeClass*>(all);
  NumberOfAllImpulseWorkers = 0;
  for (int i = 0; i < NumberOfImpulses; i++)
    for (int w = 0; w < NumberOfImpulseWorkers[i]; w++)
      AllImpulseWorkers[NumberOfAllImpulseWorkers++] = ImpulseWorkersList[i][w];
}

// What BookImpulses finds for a non-synchronised action, in its order:
// impulses in ascending number, each impulse's workers in list order.
int PerformanceVariableNode::ListBookedWorkers(BaseActionClass* Action, ImpulseNodeClass** Out) {
  // With Out null this only counts, so a caller can size a buffer and then call again to fill it.
  if (Action == nullptr || !Action->IsPVImpulseDSAllocated() || !ImpulseAffectedBy(Action)) return 0;
  int n = 0;
  FastSet& impulses = Action->AffectedImpulseRewards[id];
  for (int k = 0; k < impulses.size(); k++) {
    int impulse = impulses[k];
    int* workers = Action->AffectedImpulseWorkers[id][impulse];
    for (int j = 0; j < Action->NumAffectedImpulseWorkers[id][impulse]; j++, n++)
      if (Out != nullptr) Out[n] = ImpulseWorkersList[impulse][workers[j]];
  }
  return n;
}

// ---------------------------------------------------------------- accumulation

void PerformanceVariableNode::AccumulateRateWorkers(double next_time, double last_event_time) {
  // Rate rewards for one interval: each worker accumulates, and their Rewards are summed. Example:
  // R = 3 with fraction 0.5 adds 1.5 to TotalReward and 4.5 to TotalRewardSqr. The fraction is
  // taken from worker 0.
  if (NumberOfWorkers == 0) return;
  double R = 0.0;
  for (int w = 0; w < NumberOfWorkers; w++) {
    WorkerList[w]->Accumulate(next_time, last_event_time);
    R += WorkerList[w]->Reward;
  }
  // Instant-of-time rewards are not added per interval; TotalRateAccumulation adds them once, when
  // the node closes.
  if (PVRewardType != INSTANT_OF_TIME) {
    double f = WorkerList[0]->RewardFraction;
    TotalReward += f * R;
    TotalRewardSqr += R * R * f;
  }
}

// The workers that the action's own tables list for this node.
void PerformanceVariableNode::BookImpulses(double next_time, double last_event_time,
                                           BaseActionClass* Action) {
  // Only the workers that the action's tables list for this node id are booked; no other impulse
  // worker is visited.
  if (!Action->IsPVImpulseDSAllocated()) return;
  FastSet& impulses = Action->AffectedImpulseRewards[id];
  int numImpulses = impulses.size();
  for (int k = 0; k < numImpulses; k++) {
    int impulse = impulses[k];
    int* workers = Action->AffectedImpulseWorkers[id][impulse];
    int numWorkers = Action->NumAffectedImpulseWorkers[id][impulse];
    ImpulseNodeClass** impulseWorkers = ImpulseWorkersList[impulse];
    for (int j = 0; j < numWorkers; j++) impulseWorkers[workers[j]]->Accumulate(next_time, last_event_time);
  }
}

void PerformanceVariableNode::Accumulate(double new_time, double last_event_time,
                                         BaseActionClass* LastAction) {
  // Nothing is added once the node is done or while the new time is still before its window start.
  if (Accumulating != acc_done && new_time >= Start) {
    CommonAccumulate(new_time, last_event_time, LastAction);
    UpdateAccumulate(new_time);
  }
}

void PerformanceVariableNode::CommonAccumulate(double next_time, double last_event_time,
                                               BaseActionClass* LastAction) {
  AccumulateRateWorkers(next_time, last_event_time);
  // A null action (nothing fired) books only rate rewards.
  if (LastAction == nullptr) return;
  if (ImpulseAffectedBy(LastAction)) BookImpulses(next_time, last_event_time, LastAction);
  // A synchronised action also books the impulses of each superposed action, with the same
  // interval times.
  if (LastAction->isSync()) {
    BaseSyncActionClass* sync = static_cast<BaseSyncActionClass*>(LastAction);
    int n = sync->getNumSuperposedActions();
    for (int s = 0; s < n; s++) CommonAccumulate(next_time, last_event_time, sync->getSuperposedAction(s));
  }
}

bool PerformanceVariableNode::ImpulseAffectedBy(BaseActionClass* Action) {
  // Example: a sorted set {1, 4, 7} checked for id 5 stops at 7 and gives false, unless a
  // superposed action matches.
  if (Action == nullptr) return false;
  // Tables and frozen sets exist together once the reward model is initialised.
  if (Action->IsPVImpulseDSAllocated()) {
    FastSet& nodes = Action->AffectedNodesByImpulseReward;
    int n = nodes.size();
    for (int k = 0; k < n; k++) {
      int v = nodes[k];
      if (v == id) return true;
      if (v > id) break;  // sorted
    }
  }
  if (Action->isSync()) {
    BaseSyncActionClass* sync = static_cast<BaseSyncActionClass*>(Action);
    int n = sync->getNumSuperposedActions();
    for (int s = 0; s < n; s++)
      if (ImpulseAffectedBy(sync->getSuperposedAction(s))) return true;
  }
  return false;
}

void PerformanceVariableNode::EndAccumulate(double finish_time, double last_event_time,
                                            BaseActionClass* LastAction) {
  // Unlike Accumulate, closing does not test the window start; every node not yet done is closed.
  if (Accumulating == acc_done) return;
  CommonAccumulate(finish_time, last_event_time, LastAction);
  CloseAfterEnd(finish_time);
}

// The caller passes the booked workers already found (a contiguous run of pointers), so the
// action's tables are not searched and superposed actions are not visited.
void PerformanceVariableNode::EndAccumulateBooked(double finish_time, double last_event_time,
                                                  ImpulseNodeClass* const* Booked,
                                                  ImpulseNodeClass* const* BookedEnd) {
  if (Accumulating == acc_done) return;
  AccumulateRateWorkers(finish_time, last_event_time);
  for (; Booked != BookedEnd; ++Booked) (*Booked)->Accumulate(finish_time, last_event_time);
  CloseAfterEnd(finish_time);
}

// Without the flat worker list (a node not bound through the reward model).
[[gnu::noinline]] void PerformanceVariableNode::CloseListedWorkers(double finish_time) {
  // Each listed worker is closed, then every total is summed by TotalAccumulation.
  for (int i = 0; i < NumberOfImpulses; i++)
    for (int w = 0; w < NumberOfImpulseWorkers[i]; w++) ImpulseWorkersList[i][w]->completeAccumulation(finish_time);
  TotalAccumulation();
}

// acc_done is set first, so later Accumulate and EndAccumulate calls do nothing until Reset.
void PerformanceVariableNode::CloseAfterEnd(double finish_time) {
  // The end of a run closes every window, also one that reaches past the
  // finish time: the totals must be final when the engine reads them.
  Accumulating = acc_done;
  if (AllImpulseWorkers == nullptr) {
    CloseListedWorkers(finish_time);
    return;
  }
  // One pass: each worker is closed and then summed, in the order and with
  // the operations of closing them all first and summing afterwards.
  if (NumberOfWorkers > 0) TotalRateAccumulation();
  // Worker values are summed in flat-list order, with squares kept for the variance.
  double sum = 0.0;
  double sumSqr = 0.0;
  ImpulseNodeClass* const* worker = AllImpulseWorkers;
  ImpulseNodeClass* const* end = worker + NumberOfAllImpulseWorkers;
  for (; worker != end; ++worker) {
    (*worker)->completeAccumulation(finish_time);
    double v = (*worker)->Impulse;
    sum += v;
    sumSqr += v * v;
  }
  // Impulse totals are replaced by this close's sums and then added into the reward totals.
  AddImpulseTotals(sum, sumSqr);
}

void PerformanceVariableNode::TotalRateAccumulation() {
  // Instant-of-time uses only the workers' last Reward values, weighted by worker 0's fraction, in
  // the same way AccumulateRateWorkers weights its interval sums.
  if (PVRewardType == INSTANT_OF_TIME && NumberOfWorkers > 0) {
    double R = 0.0;
    for (int w = 0; w < NumberOfWorkers; w++) R += WorkerList[w]->Reward;
    double f = WorkerList[0]->RewardFraction;
    TotalReward += f * R;
    TotalRewardSqr += R * R * f;
  }
}

void PerformanceVariableNode::AddImpulseTotals(double sum, double sumSqr) {
  TotalImpulse = sum;
  TotalImpulseSqr = sumSqr;
  TotalReward += TotalImpulse;
  TotalRewardSqr += TotalImpulseSqr;
}

void PerformanceVariableNode::TotalAccumulation() {
  TotalRateAccumulation();
  double sum = 0.0;
  double sumSqr = 0.0;
  // Sums without closing; the per-impulse branch visits workers in the same order as the flat
  // list.
  if (AllImpulseWorkers != nullptr) {
    for (int k = 0; k < NumberOfAllImpulseWorkers; k++) {
      double v = AllImpulseWorkers[k]->Impulse;
      sum += v;
      sumSqr += v * v;
    }
  } else {
    for (int i = 0; i < NumberOfImpulses; i++) {
      ImpulseNodeClass** workers = ImpulseWorkersList[i];
      for (int w = 0; w < NumberOfImpulseWorkers[i]; w++) {
        double v = workers[w]->Impulse;
        sum += v;
        sumSqr += v * v;
      }
    }
  }
  AddImpulseTotals(sum, sumSqr);
}

void PerformanceVariableNode::Reset() {
  // Totals and workers go back to their starting state, with the node waiting for its window
  // again.
  Accumulating = acc_later;
  TotalReward = 0.0;
  TotalRewardSqr = 0.0;
  if (NumberOfWorkers > 0) ResetRateWorkers();
  TotalImpulse = 0.0;
  TotalImpulseSqr = 0.0;
  if (AllImpulseWorkers != nullptr) {
    ImpulseNodeClass* const* worker = AllImpulseWorkers;
    ImpulseNodeClass* const* end = worker + NumberOfAllImpulseWorkers;
    for (; worker != end; ++worker) (*worker)->Reset();
  } else {
    ResetListedWorkers();
  }
  // Only a steady-state variable moves on to its next batch window when reset.
  if (Type == steady_state) MoveWindow();
}

// The rarer parts of Reset, kept out of it so that the usual path saves and
// restores few registers.
[[gnu::noinline]] void PerformanceVariableNode::ResetRateWorkers() {
  for (int w = 0; w < NumberOfWorkers; w++) WorkerList[w]->Reset();
}

[[gnu::noinline]] void PerformanceVariableNode::ResetListedWorkers() {
  for (int i = 0; i < NumberOfImpulses; i++)
    for (int w = 0; w < NumberOfImpulseWorkers[i]; w++) ImpulseWorkersList[i][w]->Reset();
}

// A steady-state variable's next batch window follows the last one.
[[gnu::noinline]] void PerformanceVariableNode::MoveWindow() {
  // Example: Start 0, Stop 10 and batchSize 10 become Start 10, Stop 20.
  Start = Stop;
  Stop = Stop + batchSize;
  // The workers test their own copy of the window: it moves with the
  // variable's, copied rather than moved separately so it cannot drift.
  for (int w = 0; w < NumberOfWorkers; w++) {
    WorkerList[w]->Start = Start;
    WorkerList[w]->Stop = Stop;
  }
  for (int i = 0; i < NumberOfImpulses; i++) {
    for (int w = 0; w < NumberOfImpulseWorkers[i]; w++) {
      ImpulseWorkersList[i][w]->Start = Start;
      ImpulseWorkersList[i][w]->Stop = Stop;
    }
  }
}

// --------------------------------------------------------------------- queries

RewardType PerformanceVariableNode::GetRewardType() { return PVRewardType; }

int PerformanceVariableNode::GetNumTimePoints() { return NumTimes; }

double PerformanceVariableNode::GetStartTime(int i) { return StartList[i]; }

double PerformanceVariableNode::GetStopTime(int i) { return StopList[i]; }

int PerformanceVariableNode::GetImpulseNumber(ImpulseNodeClass* TheImpulse) {
  // Found by pointer identity; -1 means the impulse object was never registered.
  for (int i = 0; i < NumberOfImpulses; i++)
    if (ImpulseNodeList[i] == TheImpulse) return i;
  return -1;
}

bool PerformanceVariableNode::IsDependentOnImpulseModel(const char* TheModelName, int TheImpulseNumber) {
  // TheImpulseNumber must be a registered impulse number; it is used as an index without a check.
  for (int j = 0; j < NumberOfImpulseModelNames[TheImpulseNumber]; j++)
    if (std::strcmp(ImpulseModelNamesList[TheImpulseNumber][j], TheModelName) == 0) return true;
  return false;
}

// ------------------------------------------------------ state-space reward path

void PerformanceVariableNode::CurrentReward(BaseActionClass* Action) {
  // The state-space path recomputes totals from the current state instead of accumulating them:
  // both totals start from zero each call.
  TotalReward = 0.0;
  TotalRewardSqr = 0.0;
  for (int w = 0; w < NumberOfWorkers; w++) {
    WorkerList[w]->CurrentReward();
    TotalReward += WorkerList[w]->Reward;
    TotalRewardSqr += WorkerList[w]->RewardSqr;
  }
  TotalImpulse = 0.0;
  TotalImpulseSqr = 0.0;
  // Impulse totals stay zero unless the action's tables list this node; they are not added into
  // TotalReward here.
  if (!ImpulseAffectedBy(Action) || !Action->IsPVImpulseDSAllocated()) return;
  FastSet& impulses = Action->AffectedImpulseRewards[id];
  for (int k = 0; k < impulses.size(); k++) {
    int impulse = impulses[k];
    int* workers = Action->AffectedImpulseWorkers[id][impulse];
    for (int j = 0; j < Action->NumAffectedImpulseWorkers[id][impulse]; j++) {
      ImpulseNodeClass* worker = ImpulseWorkersList[impulse][workers[j]];
      worker->CurrentImpulse();
      TotalImpulse += worker->Impulse;
      TotalImpulseSqr += worker->ImpulseSqr;
    }
  }
}

void PerformanceVariableNode::DefineName(const char* TheName) {
  // Null workers are skipped, so names can be given before the worker lists are complete.
  for (int w = 0; w < NumberOfWorkers; w++)
    if (WorkerList[w] != nullptr) WorkerList[w]->DefineName(TheName, w);
  for (int i = 0; i < NumberOfImpulses; i++) {
    if (ImpulseWorkersList[i] == nullptr) continue;
    for (int w = 0; w < NumberOfImpulseWorkers[i]; w++)
      if (ImpulseWorkersList[i][w] != nullptr) ImpulseWorkersList[i][w]->DefineName(TheName, i, w);
  }
}

void PerformanceVariableNode::UpdateDependencies() {
  // Only terminating variables take part in collection counting.
  if (Type != terminating) return;
  for (int k = 0; k < NumberOfActionDependencies; k++) {
    BaseActionClass* action = ActionDependencies[k];
    // Each dependent action counts the nodes collected. Once the count equals the size of its
    // AffectedNodes set, the set is emptied: with three nodes, the third call clears it.
    action->TotalNumCollected++;
    if (action->TotalNumCollected == action->AffectedNodes.size()) action->AffectedNodes.clear();
  }
}
