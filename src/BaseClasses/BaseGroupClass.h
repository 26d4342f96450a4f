#ifndef BASEGROUPCLASS_H
#define BASEGROUPCLASS_H

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/GroupWeight.h"

// An action made of member groups; the engine schedules groups only. The
// member order is the order of the weight table, and so part of every
// selection result.
class BaseGroupClass : public BaseActionClass {
 public:
  BaseGroupClass** GroupArray;
  BaseActionClass* SelectedAction;
  GroupWeight* ActionWeights;
  int HighestRank;
  int NumActions;
  int NumSelectableActions;

  BaseGroupClass();
  BaseGroupClass(const char* TheName, int GroupIDNum, Distribution DistType,
                 ExecutionPolicyType ExPolicy, int NumAffectedSVs, int NumEnablingSVs,
                 bool TheReactivation);
  BaseGroupClass(const char* TheName, int GroupIDNum, Distribution DistType,
                 ExecutionPolicyType ExPolicy, int NumAffectedSVs, int NumEnablingSVs,
                 bool TheReactivation, int n);

  // Virtual operations, in their fixed slot order.
  ~BaseGroupClass() override;
  bool Enabled() override;
  double Weight() override;
  double Rate() override;
  bool ReactivationPredicate() override;
  bool ReactivationFunction() override;
  double SampleDistribution() override;
  BaseActionClass* Fire() override;
  int Rank() override;
  bool EnablingChange() override;
  bool IsAMember(BaseActionClass* a) override;
  double Probability(BaseActionClass* a) override;
  void printEnablingState(std::ostream* strm) override;
  BaseActionClass* getPrintedAction() override;
  virtual bool SelectAction();
  virtual void setGroupId(int id);

  void BaseGroupClassInitialize(const char* TheName, int GroupIDNum, Distribution DistType,
                                ExecutionPolicyType ExPolicy, int NumAffectedSVs,
                                int NumEnablingSVs, bool TheReactivation);
  void initialize(int NumMembers, const char* TheGroupName);
  void appendGroup(BaseGroupClass* TheNewMember);
  void appendMembers(BaseGroupClass* other);
  void setMember(BaseGroupClass* TheMemberGroup, int TheIndex);
  int getNumMembers() const { return NumActions; }
  BaseGroupClass* getMember(int i) const;
  void replaceMember(BaseActionClass* oldAction, BaseActionClass* newAction);
  double CalculateWeightDistribution();
  void Check();
  void PrintInfo();
  void printGroup();

 protected:
  int ArraySize;

  void enlargeArrays(int n);
  // Builds the weight table; false when no member is enabled.
  bool BuildWeightTable(double* total);
  void printGroup(const char* prefix, int indent);
};

#endif
