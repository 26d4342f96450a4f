#include "BaseClasses/SAN/Activity.h"

Activity::Activity() : NewEnabled(false), OldEnabled(false), TheDistributionParameters(nullptr) {
  Disabled = true;
  Reactivation = false;
  // An activity is a group that selects itself, permanently.
  SelectedAction = this;
}

Activity::Activity(const char* ActName, int GID, Distribution DistType,
                   ExecutionPolicyType ExPolicy, int ASV, int ESV, bool TheReactivation)
    : Activity() {
  ActivityInitialize(ActName, GID, DistType, ExPolicy, ASV, ESV, TheReactivation);
}

Activity::~Activity() {}

void Activity::ActivityInitialize(const char* ActName, int GID, Distribution DistType,
                                  ExecutionPolicyType ExPolicy, int ASV, int ESV,
                                  bool TheReactivation) {
  BaseGroupClassInitialize(ActName, GID, DistType, ExPolicy, ASV, ESV, TheReactivation);
}

bool Activity::EnablingChange() {
  // Enabled() shifts the history, so this compares the previous answer,
  // whoever asked for it, with the answer now.
  Enabled();
  return NewEnabled != OldEnabled;
}

double Activity::Probability(BaseActionClass* a) { return a == this ? 1.0 : 0.0; }

bool Activity::SelectAction() { return Enabled(); }

void Activity::setGroupId(int id) { GroupID = id; }

bool Activity::IsAnAffectingStateVariable(BaseStateVariableClass* sv) {
  return AffectedStateVariables.contains(sv);
}
