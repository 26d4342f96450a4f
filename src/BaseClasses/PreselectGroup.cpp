/*
 * Implements a group that caches its chosen member. Each query calls SelectAction only while
 * NeedToReselect is set, so Enabled, Rank, the delay and the reactivation answers all refer to the
 * same member until Fire marks the choice stale.
 */
#include "BaseClasses/PreselectGroup.h"

#include "Platform/Checks.h"

PreselectGroup::PreselectGroup() : NeedToReselect(true) {}

PreselectGroup::PreselectGroup(int n) : NeedToReselect(true) {
  if (n > 0) enlargeArrays(n);
}

PreselectGroup::~PreselectGroup() {}

bool PreselectGroup::SelectAction() {
  bool selected = BaseGroupClass::SelectAction();
  // A failed selection leaves the flag set, so the next query tries again.
  NeedToReselect = !selected;
  return selected;
}

bool PreselectGroup::Enabled() {
  if (NeedToReselect) SelectAction();
  return BaseGroupClass::Enabled();
}

bool PreselectGroup::ReactivationPredicate() {
  if (NeedToReselect) SelectAction();
  // With no member selected, reactivation is reported as false.
  return SelectedAction != nullptr ? SelectedAction->ReactivationPredicate() : false;
}

bool PreselectGroup::ReactivationFunction() {
  if (NeedToReselect) SelectAction();
  return SelectedAction != nullptr ? SelectedAction->ReactivationFunction() : false;
}

double PreselectGroup::SampleDistribution() {
  if (NeedToReselect) SelectAction();
  VARNEX_CHECK(!NeedToReselect, "PreselectGroup", 95);
  VARNEX_CHECK(SelectedAction != nullptr, "PreselectGroup", 96);
  return SelectedAction->SampleDistribution();
}

BaseActionClass* PreselectGroup::Fire() {
  // The choice is marked stale before the member fires, so the next query makes a fresh selection.
  NeedToReselect = true;
  VARNEX_CHECK(SelectedAction != nullptr, "PreselectGroup", 106);
  return SelectedAction->Fire();
}

int PreselectGroup::Rank() {
  if (NeedToReselect) SelectAction();
  VARNEX_CHECK(SelectedAction != nullptr, "PreselectGroup", 119);
  return SelectedAction->Rank();
}
