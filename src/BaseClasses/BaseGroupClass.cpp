#include "BaseClasses/BaseGroupClass.h"

#include <cstring>
#include <iostream>
#include <new>
#include <string>

#include "BaseClasses/DistributionDefinition.h"
#include "BaseClasses/StandardErrors.h"
#include "Platform/Checks.h"

BaseGroupClass::BaseGroupClass()
    : GroupArray(nullptr),
      SelectedAction(nullptr),
      ActionWeights(nullptr),
      HighestRank(0),
      NumActions(0),
      NumSelectableActions(0),
      ArraySize(0) {}

BaseGroupClass::BaseGroupClass(const char* TheName, int GroupIDNum, Distribution DistType,
                               ExecutionPolicyType ExPolicy, int NumAffectedSVs,
                               int NumEnablingSVs, bool TheReactivation)
    : BaseGroupClass() {
  BaseGroupClassInitialize(TheName, GroupIDNum, DistType, ExPolicy, NumAffectedSVs,
                           NumEnablingSVs, TheReactivation);
}

BaseGroupClass::BaseGroupClass(const char* TheName, int GroupIDNum, Distribution DistType,
                               ExecutionPolicyType ExPolicy, int NumAffectedSVs,
                               int NumEnablingSVs, bool TheReactivation, int n)
    : BaseGroupClass(TheName, GroupIDNum, DistType, ExPolicy, NumAffectedSVs, NumEnablingSVs,
                     TheReactivation) {
  if (n > 0) enlargeArrays(n);
}

BaseGroupClass::~BaseGroupClass() {
  delete[] GroupArray;
  delete[] ActionWeights;
}

void BaseGroupClass::BaseGroupClassInitialize(const char* TheName, int GroupIDNum,
                                              Distribution DistType,
                                              ExecutionPolicyType ExPolicy, int NumAffectedSVs,
                                              int NumEnablingSVs, bool TheReactivation) {
  BaseActionClassInitialize(TheName, GroupIDNum, DistType, ExPolicy, NumAffectedSVs,
                            NumEnablingSVs, TheReactivation);
}

void BaseGroupClass::initialize(int NumMembers, const char* TheGroupName) {
  // Members already held (none in this system) are kept: the arrays never
  // shrink below the member count.
  int size = NumMembers > NumActions ? NumMembers : NumActions;
  BaseGroupClass** members = new (std::nothrow) BaseGroupClass*[size > 0 ? size : 1];
  GroupWeight* weights = new (std::nothrow) GroupWeight[size > 0 ? size : 1];
  if (members == nullptr || weights == nullptr) MemoryAllocationError();
  for (int i = 0; i < size; i++) members[i] = i < NumActions ? GroupArray[i] : nullptr;
  delete[] GroupArray;
  delete[] ActionWeights;
  GroupArray = members;
  ActionWeights = weights;
  ArraySize = size;
  defineName(TheGroupName);
  SelectedAction = nullptr;
  HighestRank = 0;
  NumSelectableActions = 0;
}

void BaseGroupClass::enlargeArrays(int n) {
  VARNEX_CHECK(n > ArraySize, "BaseGroupClass", 534);
  BaseGroupClass** members = new (std::nothrow) BaseGroupClass*[n];
  GroupWeight* weights = new (std::nothrow) GroupWeight[n];
  if (members == nullptr || weights == nullptr) MemoryAllocationError();
  for (int i = 0; i < n; i++) members[i] = i < NumActions ? GroupArray[i] : nullptr;
  // The weight table is rebuilt at every selection; nothing to carry over.
  delete[] GroupArray;
  delete[] ActionWeights;
  GroupArray = members;
  ActionWeights = weights;
  ArraySize = n;
}

void BaseGroupClass::appendGroup(BaseGroupClass* TheNewMember) {
  VARNEX_CHECK(NumActions <= ArraySize, "BaseGroupClass", 105);
  if (NumActions == ArraySize) enlargeArrays(ArraySize + 1);
  GroupArray[NumActions++] = TheNewMember;
}

void BaseGroupClass::appendMembers(BaseGroupClass* other) {
  VARNEX_CHECK(NumActions <= ArraySize, "BaseGroupClass", 130);
  int otherCount = other->NumActions;
  if (NumActions + otherCount > ArraySize) enlargeArrays(NumActions + otherCount);
  // Read through a copy of the count: appending a group to itself must stop.
  for (int i = 0; i < otherCount; i++) GroupArray[NumActions++] = other->GroupArray[i];
}

void BaseGroupClass::setMember(BaseGroupClass* TheMemberGroup, int TheIndex) {
  if (TheIndex < 0 || TheIndex >= NumActions) {
    ArrayOutOfBoundsError("Array out of bounds (BaseGroupClass::setMember()");
    return;
  }
  GroupArray[TheIndex] = TheMemberGroup;
}

BaseGroupClass* BaseGroupClass::getMember(int i) const {
  VARNEX_CHECK(i >= 0, "BaseGroupClass", 381);
  VARNEX_CHECK(i < NumActions, "BaseGroupClass", 384);
  VARNEX_CHECK(GroupArray[i] != nullptr, "BaseGroupClass", 385);
  return GroupArray[i];
}

void BaseGroupClass::replaceMember(BaseActionClass* oldAction, BaseActionClass* newAction) {
  // A member slot can only take a group.
  BaseGroupClass* newGroup = dynamic_cast<BaseGroupClass*>(newAction);
  if (newGroup != nullptr || newAction == nullptr) {
    for (int i = 0; i < NumActions; i++)
      if (GroupArray[i] == oldAction) GroupArray[i] = newGroup;
  }
  if (SelectedAction == oldAction) SelectedAction = newAction;
}

bool BaseGroupClass::BuildWeightTable(double* total) {
  VARNEX_CHECK(NumActions == 0 || GroupArray != nullptr, "BaseGroupClass", 241);
  // Enabled() is called exactly once on every member: an activity's enabling
  // history moves with each call, so the count is observable. The running
  // rank, count and weight stay in locals; the members never read them.
  BaseGroupClass* const* member = GroupArray;
  BaseGroupClass* const* const end = member + NumActions;
  GroupWeight* const weights = ActionWeights;
  for (; member != end; ++member) {
    BaseGroupClass* m = *member;
    if (m->Enabled()) break;
    m->Disabled = true;
  }
  if (member == end) return false;

  BaseGroupClass* m = *member;
  int highest = m->Rank();
  m->Disabled = false;
  double cumulative = m->Weight();
  weights[0].Weight = cumulative;
  weights[0].AssociatedAction = m;
  GroupWeight* last = weights;
  for (++member; member != end; ++member) {
    m = *member;
    int rank = 0;
    if (m->Enabled() && (rank = m->Rank()) >= highest) {
      if (rank == highest) {
        m->Disabled = false;
        cumulative = cumulative + m->Weight();
        ++last;
      } else {
        // A higher rank restarts the table; members entered before keep
        // Disabled false.
        highest = rank;
        cumulative = m->Weight();
        m->Disabled = false;
        last = weights;
      }
      last->Weight = cumulative;
      last->AssociatedAction = m;
    } else {
      m->Disabled = true;
    }
  }
  HighestRank = highest;
  NumSelectableActions = static_cast<int>(last - weights) + 1;
  *total = cumulative;
  return true;
}

double BaseGroupClass::CalculateWeightDistribution() {
  double total = 0.0;
  return BuildWeightTable(&total) ? total : -1.0;
}

bool BaseGroupClass::SelectAction() {
  // One uniform per selection, drawn before the members are looked at, also
  // when one or no member turns out to be enabled.
  double u = TheDistribution->RNG->rnd();
  double total = 0.0;
  if (!BuildWeightTable(&total)) return false;
  double r = u * total;
  // First entry whose cumulative weight is strictly greater than r; with a
  // zero total this is the last entry.
  int lo = 0;
  int hi = NumSelectableActions - 1;
  while (lo < hi) {
    int mid = (lo + hi) / 2;
    if (ActionWeights[mid].Weight > r)
      hi = mid;
    else
      lo = mid + 1;
  }
  BaseGroupClass* chosen = ActionWeights[lo].AssociatedAction;
  chosen->SelectAction();
  SelectedAction = chosen->SelectedAction;
  return true;
}

// Kept out of line: the compiler would otherwise guess that members are
// plain groups and nest copies of this loop inside it, which costs every
// call on the activities that the members really are.
[[gnu::noinline]] bool BaseGroupClass::Enabled() {
  // Every member is asked, with no early exit. The members never change the
  // group's array, so its length and address are read once.
  BaseGroupClass* const* member = GroupArray;
  const int count = NumActions;
  // The usual case groups of two and three members, written out: fewer
  // registers to keep across the calls.
  if (count == 2) {
    bool first = member[0]->Enabled();
    bool second = member[1]->Enabled();
    return first || second;
  }
  if (count == 3) {
    bool first = member[0]->Enabled();
    bool second = member[1]->Enabled();
    bool third = member[2]->Enabled();
    return first || second || third;
  }
  bool any = false;
  BaseGroupClass* const* end = member + count;
  for (; member < end; ++member)
    if ((*member)->Enabled()) any = true;
  return any;
}

// Out of line for the same reason as Enabled().
[[gnu::noinline]] bool BaseGroupClass::EnablingChange() {
  bool any = false;
  BaseGroupClass* const* member = GroupArray;
  BaseGroupClass* const* end = member + NumActions;
  for (; member < end; ++member)
    if ((*member)->EnablingChange()) any = true;
  return any;
}

// Without a selection (or when the group is its own selection and the
// concrete class does not answer) the queries give the action defaults.
static bool HasOtherSelection(const BaseActionClass* self, const BaseActionClass* selected) {
  return selected != nullptr && selected != self;
}

double BaseGroupClass::Weight() {
  return HasOtherSelection(this, SelectedAction) ? SelectedAction->Weight()
                                                 : BaseActionClass::Weight();
}

double BaseGroupClass::Rate() {
  return HasOtherSelection(this, SelectedAction) ? SelectedAction->Rate()
                                                 : BaseActionClass::Rate();
}

bool BaseGroupClass::ReactivationPredicate() { return false; }
bool BaseGroupClass::ReactivationFunction() { return false; }

double BaseGroupClass::SampleDistribution() {
  return HasOtherSelection(this, SelectedAction) ? SelectedAction->SampleDistribution()
                                                 : BaseActionClass::SampleDistribution();
}

int BaseGroupClass::Rank() {
  return HasOtherSelection(this, SelectedAction) ? SelectedAction->Rank()
                                                 : BaseActionClass::Rank();
}

BaseActionClass* BaseGroupClass::Fire() {
  if (!HasOtherSelection(this, SelectedAction)) return BaseActionClass::Fire();
  BaseActionClass* fired = SelectedAction->Fire();
  SelectedAction = nullptr;
  return fired;
}

bool BaseGroupClass::IsAMember(BaseActionClass* a) {
  for (int i = 0; i < NumActions; i++)
    if (GroupArray[i] == a) return true;
  return false;
}

double BaseGroupClass::Probability(BaseActionClass* a) {
  VARNEX_CHECK(NumActions > 0, "BaseGroupClass", 434);
  int best = 0;
  double total = 0.0;
  BaseGroupClass* holder = nullptr;
  for (int i = 0; i < NumActions; i++) {
    BaseGroupClass* m = GroupArray[i];
    if (m->Enabled()) {
      int rank = m->Rank();
      if (rank > best) {
        best = rank;
        total = 0.0;
      }
      if (rank == best) total += m->Weight();
    }
    if (holder == nullptr && (m == a || m->IsAMember(a))) holder = m;
  }
  if (holder == nullptr || holder->Rank() < best) return 0.0;
  // Only the share of the best rank divides by the total.
  if (total == 0.0) {
    std::cout << "BaseGroupClass::Probability() TotalWeight is zero.\n";
    return 0.0;
  }
  return holder->Weight() / total * holder->Probability(a);
}

void BaseGroupClass::printEnablingState(std::ostream* strm) {
  BaseActionClass* source = NumActions > 0 ? GroupArray[0] : this;
  if (source == this)
    BaseActionClass::printEnablingState(strm);
  else
    source->printEnablingState(strm);
}

BaseActionClass* BaseGroupClass::getPrintedAction() {
  return NumActions > 0 ? GroupArray[0] : this;
}

void BaseGroupClass::setGroupId(int id) {
  // The number goes to the members; the group keeps its own.
  for (int i = 0; i < NumActions; i++) GroupArray[i]->setGroupId(id);
}

void BaseGroupClass::Check() {
  VARNEX_CHECK(NumActions > 0, "BaseGroupClass", 511);
  VARNEX_CHECK(GroupArray != nullptr, "BaseGroupClass", 513);
}

void BaseGroupClass::PrintInfo() { printGroup(); }

void BaseGroupClass::printGroup() { printGroup("", 0); }

void BaseGroupClass::printGroup(const char* prefix, int indent) {
  std::string pad(indent > 0 ? static_cast<size_t>(indent) : 0, ' ');
  std::cout << pad << prefix << "Group " << ActionName << " (id " << ID << ", group " << GroupID
            << "), " << NumActions << " members, selected: "
            << (SelectedAction != nullptr ? SelectedAction->ActionName : "none") << std::endl;
  for (int i = 0; i < NumActions; i++) {
    BaseGroupClass* m = GroupArray[i];
    if (m == nullptr) continue;
    if (m->NumActions > 0)
      m->printGroup(prefix, indent + 2);
    else
      std::cout << pad << "  " << prefix << "[" << i << "] " << m->ActionName << std::endl;
  }
}
