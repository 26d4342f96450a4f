#ifndef PERFORMANCEVARIABLENODE_H
#define PERFORMANCEVARIABLENODE_H

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/VarnexEnums.h"
#include "Performance_Variables/ActionModelPairClass.h"
#include "Performance_Variables/ImpulseNodeClass.h"
#include "Performance_Variables/ModelGroupClass.h"
#include "Performance_Variables/PerformanceVariableWorker.h"
#include "Performance_Variables/VarModelPairClass.h"

class BaseModelClass;

// One performance variable at one time point: its window [Start, Stop], the
// impulse and rate rewards it earns inside it and the totals of one
// replication or batch. Generated code derives one class per variable; its
// constructor calls Initialize and then AddImpulse for each impulse.
class PerformanceVariableNode {
 public:
  BaseModelClass** TheModelPtr;  // the generated node's own composed-model pointer
  char* Name;
  double TotalReward;
  double TotalRewardSqr;
  double Start;
  double Stop;
  int NumTimes;
  double* StartList;
  double* StopList;
  double TotalImpulse;
  double TotalImpulseSqr;
  double batchSize;
  PVType Type;
  RewardType PVRewardType;
  int Accumulating;  // AccumulationState: 0 not started, 1 accumulating, 2 closed
  int id;            // position in the reward model's list
  // Numbers the nodes in construction order; never reset, so a process
  // builds one reward model.
  static int the_id;
  int Trace;

  BaseActionClass** ActionDependencies;  // freed by the reward model
  int NumberOfActionDependencies;

  // Rate rewards.
  ModelGroupClass* ModelList;  // one instance tuple per rate worker
  int NumberOfWorkers;
  PerformanceVariableWorker** WorkerList;
  VarModelPairClass* VarNamesList;
  int NumberOfVarNames;

  // Impulse rewards, per impulse (an impulse's number is its registration position).
  int NumberOfImpulses;
  int* NumberOfImpulseModelNames;
  int* NumberOfImpulseWorkers;
  int* NumberOfImpulseActions;
  ImpulseNodeClass** ImpulseNodeList;        // the prototypes
  ImpulseNodeClass*** ImpulseWorkersList;    // each prototype's worker array
  ActionModelPairClass* ActionNamesList;
  char*** ImpulseModelNamesList;             // the action's submodel first
  ModelGroupClass** ImpulseModelList;        // one instance tuple per impulse worker

  char** ModelNamesList;  // distinct submodel names of the rate reward
  int NumberOfModelNames;

  PerformanceVariableNode();
  virtual ~PerformanceVariableNode();
  virtual void CreateWorkerList() = 0;
  virtual void Reset();

  // Registration, from the generated constructor.
  void Initialize(const char* the_name, RewardType rewardtype, int numtimes, double* startpts,
                  double* stoppts, int timeindex, int number_of_impulses,
                  int numModelsAffectingReward, int number_of_variable_dependencies);
  void AddImpulse(const char* TheActionName, const char* TheModelName, ImpulseNodeClass* TheImpulse);
  void AddImpulseModelDependency(const char* TheModelName, ImpulseNodeClass* TheImpulse);
  void AddVariableDependency(const char* TheVarName, const char* TheModelName);
  void AddModelDependency(const char* TheName);
  bool IsDependentOnModel(const char* TheName);

  // Binding, once, from the reward model.
  void FixReferences(BaseModelClass* TheModel);
  void GetNumberOfWorkers();
  void GetNumberOfImpulseWorkers();
  void CreateModelGroupList();
  void FixWorkerList();
  void AddPVWorkersToAction(BaseActionClass* Action, BaseModelClass* Model);
  void CreateImpulseModelGroupList();
  void CreateImpulseWorkerLists();
  void FixImpulseWorkerLists();
  // Once every action's reward tables are frozen: per action id, the impulse
  // workers a firing of that action books for this node, so that booking
  // searches nothing. Actions left out (synchronised ones, ids beyond the
  // last listed action, actions without tables) keep the general path.
  void IndexImpulseBookings(BaseActionClass* const* Actions, int NumActions);

  // Accumulation. The first three run for every node at every firing.
  void Accumulate(double new_time, double last_event_time, BaseActionClass* LastAction) {
    if (Accumulating != acc_done && new_time >= Start) {
      CommonAccumulate(new_time, last_event_time, LastAction);
      UpdateAccumulate(new_time);
    }
  }
  void CommonAccumulate(double next_time, double last_event_time, BaseActionClass* LastAction) {
    if (NumberOfWorkers != 0) AccumulateRateWorkers(next_time, last_event_time);
    if (LastAction == nullptr) return;
    unsigned action = static_cast<unsigned>(LastAction->getID());
    if (action < static_cast<unsigned>(NumBookings) && Bookings[action].first >= 0) {
      ImpulseNodeClass* const* workers = BookedWorkers;
      for (int k = Bookings[action].first; k < Bookings[action].last; k++)
        workers[k]->Accumulate(next_time, last_event_time);
      return;
    }
    BookImpulsesByTables(next_time, last_event_time, LastAction);
  }
  void UpdateAccumulate(double new_time) {
    if (new_time > Stop) {
      Accumulating = acc_done;
      TotalAccumulation();
    } else {
      Accumulating = acc_now;
    }
  }
  void EndAccumulate(double finish_time, double last_event_time, BaseActionClass* LastAction);
  void TotalAccumulation();
  bool ImpulseAffectedBy(BaseActionClass* Action);

  // Queries.
  RewardType GetRewardType();
  int GetNumTimePoints();
  double GetStartTime(int i);
  double GetStopTime(int i);
  int GetImpulseNumber(ImpulseNodeClass* TheImpulse);
  bool IsDependentOnImpulseModel(const char* TheModelName, int TheImpulseNumber);

  // State-space reward path; not used by a simulation run.
  void CurrentReward(BaseActionClass* Action);
  void DefineName(const char* TheName);
  void UpdateDependencies();

  PerformanceVariableNode(const PerformanceVariableNode&) = delete;
  PerformanceVariableNode& operator=(const PerformanceVariableNode&) = delete;

 private:
  // Room fixed by Initialize; registrations beyond it are refused.
  int ImpulseCapacity;
  int VarNameCapacity;
  int ModelNameCapacity;
  // Room of each impulse's name table (its prototype's NumberOfModelDependencies).
  int* ImpulseModelNameCapacity;

  // The entries of BookedWorkers that one action books; first < 0: that
  // action takes the general path.
  struct BookingSpan {
    int first;
    int last;
  };
  BookingSpan* Bookings;  // indexed by action id
  int NumBookings;
  ImpulseNodeClass** BookedWorkers;

  void BookImpulses(double next_time, double last_event_time, BaseActionClass* Action);
  // Booking for an action the index does not cover: searches the action's
  // own tables, and the superposed actions of a synchronised one.
  void BookImpulsesByTables(double next_time, double last_event_time, BaseActionClass* Action);
  void AccumulateRateWorkers(double next_time, double last_event_time);
  int CountInstances(const char* TheModelName);
};

#endif
