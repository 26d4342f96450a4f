#include "BaseClasses/state/SharableSV.h"

#include <new>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/StandardErrors.h"
#include "BaseClasses/Utility.h"
#include "Platform/Checks.h"

namespace {
const char* const kSelfFile = "BaseClasses/state/../state/SharableSV";
const char* const kComposerFile = "Composer/../BaseClasses/state/SharableSV";
}  // namespace

template <class T>
SharableSV<T>::SharableSV() : BaseStateVariableClass(), TheState(nullptr), Head(nullptr), Leader(this) {
  TheState = new (std::nothrow) T(0);
  if (TheState == nullptr) MemoryAllocationError();
  registerMyself();
}

template <class T>
SharableSV<T>::~SharableSV() {
  if (Stored) delete TheState;
  TheState = nullptr;
  // The elements of the pointer list are this variable's (an absorbing
  // variable took over those of the variables it absorbed).
  SharedPointer<T>* element = Head;
  while (element != nullptr) {
    SharedPointer<T>* next = element->getNeighbor();
    delete element;
    element = next;
  }
  Head = nullptr;
}

template <class T>
int SharableSV<T>::StateSize() {
  return static_cast<int>(sizeof(T));
}

template <class T>
void SharableSV<T>::SetState(void* location) {
  readMemory2<T>(location, TheState);
}

// SetState copies into the current cell, which no longer moves once the
// model is composed.
template <class T>
bool SharableSV<T>::PlanState(StateCellList& plan, int offset) {
  plan.push_back({reinterpret_cast<char*>(TheState), offset, static_cast<int>(sizeof(T))});
  return true;
}

template <class T>
void SharableSV<T>::CurrentState(void* location) {
  writeMemory<T>(*TheState, location);
}

template <class T>
void SharableSV<T>::printState(std::ostream* strm) {
  *strm << StateVariableName << " = " << *TheState << '\n';
}

template <class T>
void SharableSV<T>::printStateVal(std::ostream* strm) {
  *strm << *TheState;
}

template <class T>
void SharableSV<T>::share(BaseStateVariableClass* other) {
  SharableSV<T>* otherSV = dynamic_cast<SharableSV<T>*>(other);
  STD_ASSERT(otherSV, "otherSV", kSelfFile, 280);
  ShareWith(otherSV);
}

template <class T>
void SharableSV<T>::appendAffectingAction(BaseActionClass* action) {
  // Every owner in the list uses the merged lists, so the action is listed
  // once; an absorbed variable leaves this to the variable that absorbed it.
  if (Leader != this) return;
  for (SharedPointer<T>* element = Head; element != nullptr; element = element->getNeighbor()) {
    BaseStateVariableClass* owner = element->getOwner();
    if (owner != nullptr) owner->BaseStateVariableClass::appendAffectingAction(action);
  }
}

template <class T>
void SharableSV<T>::registerMyself() {
  SharedPointer<T>* NextElement = new (std::nothrow) SharedPointer<T>;
  if (NextElement == nullptr) MemoryAllocationError();
  SharingCount++;
  NextElement->setPointer(&TheState);
  NextElement->setOwner(this);
  STD_ASSERT(NextElement->getOwner(), "NextElement->getOwner()", kSelfFile, 549);
  NextElement->setNeighbor(Head);
  Head = NextElement;
}

template <class T>
void SharableSV<T>::Register(T** pointer) {
  // A pointer registered on an absorbed variable must follow the cell that
  // variable now uses, including through later merges.
  SharableSV<T>* holder = root();
  if (holder != this) {
    holder->Register(pointer);
    return;
  }
  VARNEX_CHECK(TheState != nullptr, kSelfFile, 293);
  *pointer = TheState;
  SharedPointer<T>* element = new (std::nothrow) SharedPointer<T>;
  if (element == nullptr) MemoryAllocationError();
  SharingCount++;
  element->setPointer(pointer);
  element->setOwner(nullptr);
  element->setNeighbor(Head);
  Head = element;
}

template <class T>
void SharableSV<T>::Register(SharableSV<T>* other) {
  if (other == nullptr) return;
  SharableSV<T>* keeper = root();
  SharableSV<T>* absorbed = other->root();
  if (keeper == absorbed) return;  // already one cell
  keeper->absorb(absorbed);
}

template <class T>
SharableSV<T>* SharableSV<T>::root() {
  SharableSV<T>* holder = this;
  while (holder->Leader != holder) holder = holder->Leader;
  return holder;
}

// Both variables hold their own cells (each is its own Leader).
template <class T>
void SharableSV<T>::absorb(SharableSV<T>* other) {
  // 1-3: the other's cell goes; everything it recorded points at ours.
  delete other->TheState;
  other->TheState = nullptr;
  other->Leader = this;
  other->setPointer(TheState);
  // 4
  other->Shared = true;
  other->Stored = false;
  // 5-6: merge the action lists into ours, in the other's order.
  STD_ASSERT(SVAffectingActions, "SVAffectingActions", kComposerFile, 203);
  STD_ASSERT(SVEnabledActions, "SVEnabledActions", kComposerFile, 204);
  SVAffectingActions->append(other->SVAffectingActions);
  SVEnabledActions->append(other->SVEnabledActions);
  delete other->SVAffectingActions;
  delete other->SVEnabledActions;
  other->SVAffectingActions = SVAffectingActions;
  other->SVEnabledActions = SVEnabledActions;
  // 7-8: every variable absorbed into the other before uses the merged lists.
  STD_ASSERT(other->Head, "TheOtherPointer->getHead()", kComposerFile, 215);
  SharedPointer<T>* last = nullptr;
  for (SharedPointer<T>* element = other->Head; element != nullptr;
       element = element->getNeighbor()) {
    BaseStateVariableClass* owner = element->getOwner();
    if (owner != nullptr) {
      owner->setAffectingActions(SVAffectingActions);
      owner->setEnabledActions(SVEnabledActions);
    }
    last = element;
  }
  // 9-10: the other's pointer list goes in front of ours.
  last->setNeighbor(Head);
  Head = other->Head;
  SharingCount += other->SharingCount;
  other->Head = nullptr;
  if (GlobalDebugLevel > 3) {
    std::cout << "** pointer list of " << StateVariableName << " after absorbing "
              << other->StateVariableName << ":" << std::endl;
    for (SharedPointer<T>* element = Head; element != nullptr; element = element->getNeighbor())
      std::cout << "**   " << static_cast<void*>(element->getPointer()) << std::endl;
  }
}

template <class T>
void SharableSV<T>::ShareWith(SharableSV<T>* other) {
  if (other == nullptr || other == this) return;
  SharableSV<T>* myRoot = root();
  SharableSV<T>* otherRoot = other->root();
  if (myRoot == otherRoot) return;  // already one cell

  // Choose by the Stored flags. Where a partner was absorbed before, the
  // variable that now holds its cell stands for it (its Leader may itself
  // have been absorbed since).
  SharableSV<T>* keeper;
  SharableSV<T>* absorbed;
  if (Stored && other->Stored) {
    keeper = this;
    absorbed = other;
    Shared = true;
    *TheState = *other->TheState;  // before the other's cell is freed
  } else if (!Stored && other->Stored) {
    keeper = myRoot;
    absorbed = other;
  } else if (Stored && !other->Stored) {
    keeper = otherRoot;
    absorbed = this;
  } else if (myRoot->SharingCount > otherRoot->SharingCount) {
    keeper = myRoot;
    absorbed = otherRoot;
  } else {
    keeper = otherRoot;
    absorbed = myRoot;
  }
  // Only the first row marks the absorbing variable Shared; in the others it
  // keeps the flag it has.
  keeper->absorb(absorbed);

  // Every action that named the absorbed variable names the keeper instead
  // (the lists are merged now, so this covers the actions of both partners).
  List<BaseActionClass>* affecting = keeper->SVAffectingActions;
  int n = affecting->getNumItems();
  for (int i = 0; i < n; i++) affecting->getItem(i)->replaceAffectedSV(absorbed, keeper);
  List<BaseActionClass>* enabled = keeper->SVEnabledActions;
  n = enabled->getNumItems();
  for (int i = 0; i < n; i++) enabled->getItem(i)->replaceEnablingSV(absorbed, keeper);
}

template <class T>
void SharableSV<T>::setPointer(T* cell) {
  TheState = cell;
  for (SharedPointer<T>* element = Head; element != nullptr; element = element->getNeighbor())
    element->changePointer(cell);
}

template class SharableSV<short>;
