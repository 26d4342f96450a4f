#ifndef PRESELECTGROUP_H
#define PRESELECTGROUP_H

#include "BaseClasses/BaseGroupClass.h"

// A group that selects its member when a query finds the selection stale;
// firing makes it stale again.
class PreselectGroup : public BaseGroupClass {
 public:
  PreselectGroup();
  explicit PreselectGroup(int n);

  ~PreselectGroup() override;
  bool Enabled() override;
  bool ReactivationPredicate() override;
  bool ReactivationFunction() override;
  double SampleDistribution() override;
  BaseActionClass* Fire() override;
  int Rank() override;
  bool SelectAction() override;

 protected:
  bool NeedToReselect;
};

#endif
