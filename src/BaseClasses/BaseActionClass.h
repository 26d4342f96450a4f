#ifndef BASEACTIONCLASS_H
#define BASEACTIONCLASS_H

#include <iosfwd>

#include "BaseClasses/FastSet.h"
#include "BaseClasses/List.h"
#include "BaseClasses/VarnexEnums.h"

class BaseActionClass;
class BaseStateVariableClass;

// One entry of an action's affects list: a group to re-examine after the
// action fired. Built, read and freed by the engine only.
class ActionAffectsElement {
 public:
  BaseActionClass* Action;
  ActionAffectsElement* next;
};

// Root of everything that can fire. Every virtual operation has a default,
// so a plain instance is a complete action that is never enabled; the engine
// and the reward model use such instances as placeholders.
class BaseActionClass {
 public:
  int GroupID;
  ExecutionPolicyType ExecutionPolicy;
  bool Disabled;
  bool Reactivation;
  char* ActionName;
  ActionAffectsElement* Affects;
  bool Fired;
  Distribution DistributionType;
  void* EventPointer;
  double FractionComplete;
  void* TheModel;
  FastSet AffectedNodesByImpulseReward;
  FastSet* AffectedImpulseRewards;
  int*** AffectedImpulseWorkers;
  int** NumAffectedImpulseWorkers;
  FastSet* AffectedRateWorkers;
  int TotalNumCollected;
  FastSet AffectedNodes;
  FastSet AffectedNodesByRateReward;
  // The reward model's booking plan for this action (null when it has none);
  // set and read by the reward model only.
  const void* RewardVisits = nullptr;
  short phase;

  BaseActionClass();
  BaseActionClass(const char* TheName, int GroupIDNum, Distribution DistType,
                  ExecutionPolicyType ExPolicy, int NumAffectedSVs, int NumEnablingSVs,
                  bool TheReactivation);
  BaseActionClass(const BaseActionClass&) = delete;
  BaseActionClass& operator=(const BaseActionClass&) = delete;

  // Virtual operations, in their fixed slot order.
  virtual ~BaseActionClass();
  virtual bool isSync();
  virtual bool Enabled();
  virtual double Weight();
  virtual double Rate();
  virtual bool ReactivationPredicate();
  virtual bool ReactivationFunction();
  virtual double SampleDistribution();
  virtual double* ReturnDistributionParameters();
  virtual void SetFired(int value);
  virtual BaseActionClass* Fire();
  virtual int Rank();
  virtual bool EnablingChange();
  virtual bool IsAMember(BaseActionClass* a);
  virtual double Probability(BaseActionClass* a);
  virtual void printAffectedState(std::ostream* strm);
  virtual void printEnablingState(std::ostream* strm);
  virtual BaseActionClass* getPrintedAction();
  virtual double ErlangParamM();

  // The two counts are what the generated callers pass; they are not used.
  void BaseActionClassInitialize(const char* TheName, int GroupIDNum, Distribution DistType,
                                 ExecutionPolicyType ExPolicy, int NumAffectedSVs,
                                 int NumEnablingSVs, bool TheReactivation);
  void defineName(const char* name);
  int getID() const { return ID; }
  static int getMaxID() { return MaxID; }
  void PrintInfo();

  void addEnablingSV(BaseStateVariableClass* sv);
  void addAffectedSV(BaseStateVariableClass* sv);
  void removeEnablingSV(BaseStateVariableClass* sv);
  void removeAffectedSV(BaseStateVariableClass* sv);
  void replaceEnablingSV(BaseStateVariableClass* oldSV, BaseStateVariableClass* newSV);
  void replaceAffectedSV(BaseStateVariableClass* oldSV, BaseStateVariableClass* newSV);
  int getNumEnablingSVs() const { return EnablingStateVariables.getNumItems(); }
  int getNumAffectedSVs() const { return AffectedStateVariables.getNumItems(); }
  BaseStateVariableClass* getEnablingSV(int i) const { return EnablingStateVariables.getItem(i); }
  BaseStateVariableClass* getAffectedSV(int i) const { return AffectedStateVariables.getItem(i); }

  // Reward bookkeeping; created and freed by the reward model only.
  void AllocatePVRateDS(int n);
  void AllocatePVImpulseDS(int n);
  bool IsPVRateDSAllocated() const { return AffectedRateWorkers != nullptr; }
  bool IsPVImpulseDSAllocated() const { return AffectedImpulseRewards != nullptr; }
  void DeallocatePVRateDS();
  void DeallocatePVImpulseDS();

  // Erlang phases.
  void ResetPhase() { phase = 1; }
  void Age() { phase++; }
  bool ReadyToFire() { return static_cast<double>(phase) == ErlangParamM(); }

 protected:
  int ID;
  List<BaseStateVariableClass> AffectedStateVariables;
  List<BaseStateVariableClass> EnablingStateVariables;

  static int MaxID;
};

// A synchronised action superposing several actions. Never built in this
// system (no action's isSync() is true); the reward model reaches its two
// accessors only behind isSync().
class BaseSyncActionClass : public BaseActionClass {
 public:
  virtual int getNumSuperposedActions() = 0;
  virtual BaseActionClass* getSuperposedAction(int i) = 0;
};

#endif
