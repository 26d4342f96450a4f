#include "BaseClasses/PostselectGroup.h"

#include <cstdlib>
#include <iostream>

PostselectGroup::PostselectGroup() {}

PostselectGroup::PostselectGroup(int n) {
  if (n > 0) enlargeArrays(n);
}

PostselectGroup::~PostselectGroup() {}

double PostselectGroup::Weight() { return 1.0; }

int PostselectGroup::Rank() { return 1; }

// The group is timed and reactivated by its first member.
bool PostselectGroup::ReactivationPredicate() {
  return NumActions > 0 ? GroupArray[0]->ReactivationPredicate()
                        : BaseGroupClass::ReactivationPredicate();
}

bool PostselectGroup::ReactivationFunction() {
  return NumActions > 0 ? GroupArray[0]->ReactivationFunction()
                        : BaseGroupClass::ReactivationFunction();
}

double PostselectGroup::SampleDistribution() {
  return NumActions > 0 ? GroupArray[0]->SampleDistribution()
                        : BaseActionClass::SampleDistribution();
}

BaseActionClass* PostselectGroup::Fire() {
  // The case is chosen now, at the moment of firing.
  if (!SelectAction() || SelectedAction == nullptr) {
    // The engine fires only enabled groups: a group with nothing to fire
    // means its bookkeeping is broken, and going on would lose a firing.
    std::cerr << "!! PostselectGroup::Fire(): no enabled member to fire in group "
              << ActionName << std::endl;
    std::abort();
  }
  BaseActionClass* fired = SelectedAction->Fire();
  SelectedAction = nullptr;
  return fired;
}
