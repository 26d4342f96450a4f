#ifndef ACTIVITY_H
#define ACTIVITY_H

#include "BaseClasses/BaseGroupClass.h"

// A SAN activity: a group without members that selects itself, so the engine
// schedules it exactly like a group. Concrete activities supply the enabling
// predicate, weight, rank, delay and firing.
//
// Contract for Enabled(): move NewEnabled into OldEnabled, store the fresh
// answer in NewEnabled and return it. Every call shifts that history,
// whoever makes it, and EnablingChange() compares the last two answers.
class Activity : public BaseGroupClass {
 public:
  bool NewEnabled;
  bool OldEnabled;

  Activity();
  Activity(const char* ActName, int GID, Distribution DistType, ExecutionPolicyType ExPolicy,
           int ASV, int ESV, bool TheReactivation);

  // Virtual operations, in their fixed slot order.
  ~Activity() override;
  BaseActionClass* Fire() override = 0;
  bool EnablingChange() override;
  double Probability(BaseActionClass* a) override;
  bool SelectAction() override;
  void setGroupId(int id) override;
  virtual void LinkVariables() = 0;

  void ActivityInitialize(const char* ActName, int GID, Distribution DistType,
                          ExecutionPolicyType ExPolicy, int ASV, int ESV, bool TheReactivation);
  bool IsAnAffectingStateVariable(BaseStateVariableClass* sv);

 protected:
  double* TheDistributionParameters;
};

#endif
