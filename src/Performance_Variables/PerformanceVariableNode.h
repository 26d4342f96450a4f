#ifndef PERFORMANCEVARIABLENODE_H
#define PERFORMANCEVARIABLENODE_H

#include "BaseClasses/VarnexEnums.h"
#include "Performance_Variables/ActionModelPairClass.h"
#include "Performance_Variables/ImpulseNodeClass.h"
#include "Performance_Variables/ModelGroupClass.h"
#include "Performance_Variables/PerformanceVariableWorker.h"
#include "Performance_Variables/VarModelPairClass.h"

class BaseActionClass;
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

  // Every impulse worker in impulse order, each impulse's in list order:
  // closing and resetting a replication walk this one array. Made by
  // FixImpulseWorkerLists; null until then (the nested lists serve).
  ImpulseNodeClass** AllImpulseWorkers;
  int NumberOfAllImpulseWorkers;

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

  // Accumulation.
  void Accumulate(double new_time, double last_event_time, BaseActionClass* LastAction);
  void CommonAccumulate(double next_time, double last_event_time, BaseActionClass* LastAction);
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

  // The reward model's per-firing entry points, for an action whose bookings
  // it worked out in advance: [Booked, BookedEnd) are the impulse workers
  // that CommonAccumulate would find through the action's tables, so these
  // behave as Accumulate and EndAccumulate do for that action.
  void AccumulateBooked(double new_time, double last_event_time, ImpulseNodeClass* const* Booked,
                        ImpulseNodeClass* const* BookedEnd) {
    if (Accumulating != acc_done && new_time >= Start) {
      if (NumberOfWorkers != 0) AccumulateRateWorkers(new_time, last_event_time);
      for (; Booked != BookedEnd; ++Booked) (*Booked)->Accumulate(new_time, last_event_time);
      UpdateAccumulate(new_time);
    }
  }
  // AccumulateBooked at a time when no window opens or closes: only an open
  // window books, and it stays open.
  void AccumulateWhileOpen(double new_time, double last_event_time, ImpulseNodeClass* const* Booked,
                           ImpulseNodeClass* const* BookedEnd) {
    if (Accumulating == acc_now && new_time >= Start) {
      if (NumberOfWorkers != 0) AccumulateRateWorkers(new_time, last_event_time);
      for (; Booked != BookedEnd; ++Booked) (*Booked)->Accumulate(new_time, last_event_time);
    }
  }
  void EndAccumulateBooked(double finish_time, double last_event_time, ImpulseNodeClass* const* Booked,
                           ImpulseNodeClass* const* BookedEnd);
  // The workers CommonAccumulate books for an action that is not
  // synchronised: stored from Out on when Out is not null; returns how many.
  int ListBookedWorkers(BaseActionClass* Action, ImpulseNodeClass** Out);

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

  void BookImpulses(double next_time, double last_event_time, BaseActionClass* Action);
  void CloseAfterEnd(double finish_time);
  void CloseListedWorkers(double finish_time);
  void ResetRateWorkers();
  void ResetListedWorkers();
  void MoveWindow();
  void TotalRateAccumulation();
  void AddImpulseTotals(double sum, double sumSqr);
  void AccumulateRateWorkers(double next_time, double last_event_time);
  int CountInstances(const char* TheModelName);
};

#endif
