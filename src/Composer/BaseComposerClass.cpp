/*
 * Implements the bookkeeping shared by composed models. The constructor sizes the child array and
 * the shared slots and copies the expected shared names. A subclass fills ModelArray and registers
 * each shared variable with addSharedPtr, in the constructor's name order. It then records the
 * child variables merged into each shared variable with addSharingInfo. SetupActions concatenates
 * the children's actions and groups, and GeneralSetup counts the distinct state variables and
 * records state sizes from the bottom up. Lookups check this composer's own slots and chains
 * first, then recurse into the children in order.
 */
#include "Composer/BaseComposerClass.h"

#include <cstdint>
#include <cstring>
#include <iostream>
#include <new>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/StandardErrors.h"
#include "BaseClasses/Utility.h"
#include "Platform/Checks.h"

namespace {
const char* const kFile = "BaseComposerClass";
}  // namespace

BaseComposerClass::BaseComposerClass(const char* name, int numModels, int numShared,
                                     const char* const* sharedNames)
    : BaseModelClass(),
      ModelArray(nullptr),
      NumModels(0),
      counter(0),
      SharedStatePtrs(nullptr),
      SharedStateVarList(nullptr),
      ChildrenSharedSVList(nullptr),
      SharedStateNames(nullptr),
      AddedSharedPtrs(0),
      stateindex(nullptr),
      index(0),
      MyStateSize(0),
      ObjectCounter(0),
      InstantaneousActions(),
      NumSharedSlots(0) {
  DefineName(name);
  if (GlobalDebugLevel > 2) std::cout << "** Constructing composer " << Name << std::endl;
  // Negative counts are clamped to 0, and shared variables are kept only when there is at least
  // one child.
  NumModels = numModels > 0 ? numModels : 0;
  NumSharedStateVariables = (NumModels >= 1 && numShared > 0) ? numShared : 0;
  // The allocated slot count is kept separately because NumSharedStateVariables is public and may
  // change; the destructor loops over this count.
  NumSharedSlots = NumSharedStateVariables;

  ModelArray = NewArray<BaseModelClass*>(NumModels);
  SharedStatePtrs = NewArray<BaseStateVariableClass*>(NumSharedSlots);
  SharedStateVarList = NewArray<SharedStateVarLink*>(NumSharedSlots);
  ChildrenSharedSVList = NewArray<std::list<BaseStateVariableClass*>>(NumSharedSlots);
  SharedStateNames = NewArray<char*>(NumSharedSlots);

  for (int i = 0; i < NumSharedSlots; i++) {
    // Each chain starts empty; addSharingInfo stores its first link.
    SharedStateVarList[i] = nullptr;
    // Every slot needs a name. The names are copied, so the caller's array need not outlive the
    // composer.
    VARNEX_CHECK(sharedNames != nullptr && sharedNames[i] != nullptr, kFile, 57);
    SharedStateNames[i] = CopyName(sharedNames[i]);
  }
  NumActions = 0;
  NumGroups = 0;
  AddedSharedPtrs = 0;
}

BaseComposerClass::~BaseComposerClass() {
  delete[] ModelArray;
  // Frees each slot's name copy and chain of links. The shared variables and the children
  // themselves are not deleted here.
  for (int i = 0; i < NumSharedSlots; i++) {
    delete[] SharedStateNames[i];
    SharedStateVarLink::clearStateVarList(SharedStateVarList[i]);
  }
  delete[] SharedStateNames;
  delete[] ChildrenSharedSVList;
  delete[] SharedStateVarList;
  delete[] SharedStatePtrs;
  // Only the arrays built by SetupActions are freed, not the actions or groups they point to.
  delete[] ActionList;
  ActionList = nullptr;
  delete[] GroupList;
  GroupList = nullptr;
}

void BaseComposerClass::listModels(const char* name, List<BaseModelClass>* out) {
  for (int i = 0; i < NumModels; i++) ModelArray[i]->listModels(name, out);
}

void BaseComposerClass::listActions(List<BaseActionClass>* out) {
  // Appends this composer's concatenated array, which is complete only once SetupActions has run.
  out->append(ActionList, NumActions);
}

void BaseComposerClass::listGroups(List<BaseGroupClass>* out) { out->append(GroupList, NumGroups); }

bool BaseComposerClass::CompareState(void* a, void* b) {
  // A zero or unrecorded state size compares as equal. Otherwise the two buffers are compared byte
  // by byte over the size that RecordStateSizes recorded.
  if (MyStateSize <= 0) return true;
  return std::memcmp(a, b, static_cast<size_t>(MyStateSize)) == 0;
}

void BaseComposerClass::listActions(const char* name, List<BaseActionClass>* out) {
  for (int i = 0; i < NumModels; i++) ModelArray[i]->listActions(name, out);
}

void BaseComposerClass::listSVs(const char* model, const char* sv,
                                List<BaseStateVariableClass>* svs, List<BaseModelClass>* models) {
  for (int i = 0; i < NumModels; i++) ModelArray[i]->listSVs(model, sv, svs, models);
}

void BaseComposerClass::printState(std::ostream* strm) {
  *strm << "Model: (" << Id << ")" << Name << '\n';
  for (int i = 0; i < NumModels; i++) ModelArray[i]->printState(strm);
  *strm << "Shared Variables:" << '\n';
  // Registered shared variables whose getStored() is false, as after ShareWith merged them into
  // another, are skipped.
  for (unsigned int i = 0; i < AddedSharedPtrs; i++) {
    BaseStateVariableClass* shared = SharedStatePtrs[i];
    if (shared == nullptr || !shared->getStored()) continue;
    *strm << "  ";
    shared->printState(strm);
  }
}

BaseStateVariableClass** BaseComposerClass::GetSharedStateVariables() { return SharedStatePtrs; }

// If sv was merged into shared slot i, that slot's variable is the main one. Otherwise each child
// is asked in order and the first non-null answer wins; null means sv is shared nowhere below.
BaseStateVariableClass* BaseComposerClass::getMainSharedVariable(BaseStateVariableClass* sv) {
  for (unsigned int i = 0; i < AddedSharedPtrs; i++) {
    SharedStateVarLink* chain = SharedStateVarList[i];
    if (chain != nullptr && chain->hasStateVar(sv)) return SharedStatePtrs[i];
  }
  for (int i = 0; i < NumModels; i++) {
    BaseStateVariableClass* found = ModelArray[i]->getMainSharedVariable(sv);
    if (found != nullptr) return found;
  }
  return nullptr;
}

// Matches only a composer-level shared variable itself, returning the chain of child variables
// merged into it.
SharedStateVarLink* BaseComposerClass::getListOfSharedVariables(BaseStateVariableClass* sv) {
  for (unsigned int i = 0; i < AddedSharedPtrs; i++)
    if (SharedStatePtrs[i] == sv) return SharedStateVarList[i];
  for (int i = 0; i < NumModels; i++) {
    SharedStateVarLink* found = ModelArray[i]->getListOfSharedVariables(sv);
    if (found != nullptr) return found;
  }
  return nullptr;
}

void BaseComposerClass::SetupActions() {
  int actions = 0;
  int groups = 0;
  // The first pass only counts, so both arrays can be allocated at their final size before they
  // are filled.
  for (int m = 0; m < NumModels; m++) {
    actions += ModelArray[m]->getNumActions();
    groups += ModelArray[m]->getNumGroups();
  }
  BaseActionClass** actionList = NewArray<BaseActionClass*>(actions);
  BaseGroupClass** groupList = NewArray<BaseGroupClass*>(groups);
  // The old arrays are freed only after the new ones exist, so calling SetupActions again rebuilds
  // them.
  delete[] ActionList;
  delete[] GroupList;
  ActionList = actionList;
  GroupList = groupList;
  NumActions = actions;
  NumGroups = groups;

  // Example: children with 3 and 2 actions place child 0's actions at 0 to 2 and child 1's at 3 to
  // 4.
  int actionOffset = 0;
  int groupOffset = 0;
  for (int m = 0; m < NumModels; m++) {
    BaseModelClass* child = ModelArray[m];
    BaseActionClass** childActions = child->getActionList();
    for (int k = 0; k < child->getNumActions(); k++) ActionList[actionOffset + k] = childActions[k];
    actionOffset += child->getNumActions();
    // A group's composed number is its position in the composed list; the
    // group hands it on to its members.
    BaseGroupClass** childGroups = child->getGroupList();
    for (int k = 0; k < child->getNumGroups(); k++) {
      GroupList[groupOffset + k] = childGroups[k];
      childGroups[k]->setGroupId(groupOffset + k);
    }
    groupOffset += child->getNumGroups();
  }
  if (GlobalDebugLevel > 2)
    std::cout << "** " << Name << ": " << NumActions << " actions, " << NumGroups << " groups"
              << std::endl;
}

void BaseComposerClass::addSharedPtr(BaseStateVariableClass* var, const char* VarName) {
  // Slots are filled strictly in order. The count must stay below the number of shared names, and
  // VarName must equal the name of the next slot.
  STD_ASSERT(AddedSharedPtrs < static_cast<unsigned int>(NumSharedStateVariables > 0
                                                              ? NumSharedStateVariables
                                                              : 0),
             "AddedSharedPtrs < NumSharedStateVariables", kFile, 414);
  STD_ASSERT(VarName != nullptr && 0 == std::strcmp(VarName, SharedStateNames[AddedSharedPtrs]),
             "0 == strcmp(VarName, SharedStateNames[AddedSharedPtrs])", kFile, 415);
  SharedStatePtrs[AddedSharedPtrs] = var;
  AddedSharedPtrs++;
}

void BaseComposerClass::addSharingInfo(BaseStateVariableClass* childVar,
                                       BaseStateVariableClass* composerVar,
                                       BaseModelClass* child) {
  int VarIndex = -1;
  // Linear search for composerVar's slot; composerVar must already have been registered with
  // addSharedPtr.
  for (unsigned int i = 0; i < AddedSharedPtrs; i++) {
    if (SharedStatePtrs[i] == composerVar) {
      VarIndex = static_cast<int>(i);
      break;
    }
  }
  STD_ASSERT(VarIndex != -1, "VarIndex != -1", kFile, 377);
  // GeneralSetup subtracts these recorded child variables from the state-variable total.
  ChildrenSharedSVList[VarIndex].push_back(childVar);

  SharedStateVarLink* link = new (std::nothrow) SharedStateVarLink(childVar, child);
  if (link == nullptr) MemoryAllocationError();
  // The first link starts the chain; later links are added through addStateVarLink.
  if (SharedStateVarList[VarIndex] == nullptr)
    SharedStateVarList[VarIndex] = link;
  else
    SharedStateVarList[VarIndex]->addStateVarLink(link);

  // A child that is itself a composer traces the variable on through the
  // chain of its own shared variable. The chain is copied: every composer
  // deletes exactly the links it made.
  for (int i = 0; i < NumModels; i++) {
    // Every child is asked; children that do not hold childVar return null and add nothing.
    SharedStateVarLink* nested = ModelArray[i]->getListOfSharedVariables(childVar);
    for (; nested != nullptr; nested = nested->getNext()) {
      SharedStateVarLink* copy =
          new (std::nothrow) SharedStateVarLink(nested->getStateVar(), nested->getParent());
      if (copy == nullptr) MemoryAllocationError();
      SharedStateVarList[VarIndex]->addStateVarLink(copy);
    }
  }
}

bool BaseComposerClass::AllChildrenEmpty() {
  for (int i = 0; i < NumModels; i++)
    if (ModelArray[i] != nullptr && ModelArray[i]->NumStateVariables > 0) return false;
  return true;
}

void BaseComposerClass::GeneralSetup() {
  int total = 0;
  // Example: children with 5 and 4 variables, 3 child variables merged away and 2 shared slots
  // give 5 + 4 - 3 + 2 = 8.
  for (int i = 0; i < NumModels; i++) total += ModelArray[i]->NumStateVariables;
  // Bounded by the smaller count, because NumSharedStateVariables may have been lowered after the
  // slots were allocated.
  int slots = NumSharedStateVariables < NumSharedSlots ? NumSharedStateVariables : NumSharedSlots;
  for (int i = 0; i < slots; i++) total -= static_cast<int>(ChildrenSharedSVList[i].size());
  NumStateVariables = total + NumSharedStateVariables;
  // The qualified call skips a subclass override such as Join's for this composer. Child composers
  // are still reached through the virtual call inside.
  BaseComposerClass::RecordStateSizes();
  if (GlobalDebugLevel > 2) printAllSharedVariables();
}

void BaseComposerClass::RecordStateSizes() {
  for (int i = 0; i < NumModels; i++) {
    // Children are recorded first, so each child composer's size already reflects its absorbed
    // shared variables.
    BaseComposerClass* child = dynamic_cast<BaseComposerClass*>(ModelArray[i]);
    if (child != nullptr) child->RecordStateSizes();
  }
  MyStateSize = StateSize();
}

int BaseComposerClass::SharedStateSize() const {
  int total = 0;
  for (unsigned int i = 0; i < AddedSharedPtrs; i++) {
    BaseStateVariableClass* shared = SharedStatePtrs[i];
    // A variable that does not store its own value adds no bytes here.
    if (shared != nullptr && shared->getStored()) total += shared->StateSize();
  }
  return total;
}

// Example: "ab" with size 8 gives h = 97 * 32 + 98 = 3202, and 3202 % 8 = 2. The multiplication
// wraps modulo 2^32, and a size of 0 or less returns 0.
unsigned int BaseComposerClass::Hash(const char* name, int size) {
  std::uint32_t h = 0;
  for (const char* c = name; *c != '\0'; c++)
    h = h * 32u + static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*c)));
  if (size <= 0) return 0;
  return h % static_cast<std::uint32_t>(size);
}

void BaseComposerClass::printAllSharedVariables() {
  for (unsigned int i = 0; i < AddedSharedPtrs; i++) {
    BaseStateVariableClass* shared = SharedStatePtrs[i];
    // A null slot prints an empty name.
    std::cout << "   Shared variable " << (shared != nullptr ? shared->StateVariableName : "")
              << " at address " << static_cast<const void*>(shared) << std::endl;
    if (SharedStateVarList[i] != nullptr) SharedStateVarList[i]->printAllStateVariables();
  }
}
