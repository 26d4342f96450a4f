/*
 * Implements the common base of state variables. It keeps heap copies of a name and a prefix,
 * builds them into one full name, and holds two lists of actions: affecting and enabled. The
 * constructor copies the texts, builds FullName and then creates both lists, so every later list
 * call can assume both lists exist. SetName and SetPrefix rebuild FullName each time they run. The
 * lists are freed only while Stored is set. Most state operations here are empty defaults, or a
 * single leaf, meant for subclasses to override.
 */
#include "BaseClasses/BaseStateVariableClass.h"

#include <cstring>
#include <iostream>
#include <new>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/StandardErrors.h"
#include "BaseClasses/Utility.h"
#include "Platform/Checks.h"

namespace {
// A heap copy of the text (a null text copies as empty).
char* copyText(const char* text) {
  // Treating null as empty lets callers pass no prefix, because strlen on null is undefined.
  if (text == nullptr) text = "";
  size_t length = std::strlen(text);
  // The extra byte holds the terminator, which the memcpy below copies with the text.
  char* copy = new (std::nothrow) char[length + 1];
  if (copy == nullptr) {
    std::cerr << "Not Enough Memory" << std::endl;
    MemoryAllocationError();
  }
  std::memcpy(copy, text, length + 1);
  return copy;
}
}  // namespace

// Delegates with an empty prefix, so FullName comes out as just "default".
BaseStateVariableClass::BaseStateVariableClass() : BaseStateVariableClass("default", "") {}

// The pointers start null because composeFullName deletes the old FullName before storing the new
// one, and on the first call that delete must act on null.
BaseStateVariableClass::BaseStateVariableClass(const char* name, const char* prefix)
    : StateVariableName(nullptr),
      VariableNamePrefix(nullptr),
      Shared(false),
      Stored(true),
      FunctionallyShared(false),
      SharingCount(0),
      SVAffectingActions(nullptr),
      SVEnabledActions(nullptr),
      FullName(nullptr) {
  // The texts are copied first because composeFullName reads both of them.
  StateVariableName = copyText(name);
  VariableNamePrefix = copyText(prefix);
  composeFullName();
  createActionLists();
}

void BaseStateVariableClass::createActionLists() {
  SVAffectingActions = new (std::nothrow) List<BaseActionClass>;
  SVEnabledActions = new (std::nothrow) List<BaseActionClass>;
  // A failure of either allocation is reported the same way.
  if (SVAffectingActions == nullptr || SVEnabledActions == nullptr) MemoryAllocationError();
}

BaseStateVariableClass::~BaseStateVariableClass() {
  delete[] StateVariableName;
  delete[] VariableNamePrefix;
  delete[] FullName;
  // Lists of a variable that gave up its storage belong to the variable
  // that holds the shared storage.
  if (Stored) {
    delete SVAffectingActions;
    delete SVEnabledActions;
  }
}

// Example: prefix "net" and name "p1" give length 3+1+2=6, a 7-byte buffer, and "net.p1". An empty
// prefix gives the name alone, with no leading dot.
void BaseStateVariableClass::composeFullName() {
  const char* name = StateVariableName != nullptr ? StateVariableName : "";
  const char* prefix = VariableNamePrefix != nullptr ? VariableNamePrefix : "";
  size_t nameLength = std::strlen(name);
  size_t prefixLength = std::strlen(prefix);
  size_t length = prefixLength == 0 ? nameLength : prefixLength + 1 + nameLength;
  char* composed = new (std::nothrow) char[length + 1];
  if (composed == nullptr) {
    std::cerr << "Not Enough Memory" << std::endl;
    MemoryAllocationError();
  }
  if (prefixLength == 0) {
    std::memcpy(composed, name, nameLength + 1);
  } else {
    std::memcpy(composed, prefix, prefixLength);
    composed[prefixLength] = '.';
    std::memcpy(composed + prefixLength + 1, name, nameLength + 1);
  }
  // The old text is freed only after the new one is built, so FullName always points at a complete
  // string.
  delete[] FullName;
  FullName = composed;
}

void BaseStateVariableClass::SetName(const char* name) {
  char* copy = copyText(name);  // copy first: name may be our own text
  delete[] StateVariableName;
  StateVariableName = copy;
  // Rebuilding keeps getFullyQualifiedName in step with the new name.
  composeFullName();
}

// Works like SetName. A null or empty prefix removes the dot from FullName.
void BaseStateVariableClass::SetPrefix(const char* prefix) {
  char* copy = copyText(prefix);
  delete[] VariableNamePrefix;
  VariableNamePrefix = copy;
  composeFullName();
}

// The base has no value to print, so subclasses override this.
void BaseStateVariableClass::printState(std::ostream*) {}

// Forwards to the stream form with std::cout, so a subclass only needs to override that form.
void BaseStateVariableClass::printState() { printState(&std::cout); }

void BaseStateVariableClass::printStateVal(std::ostream*) {}

// Appending an action that is already listed changes nothing, because List skips duplicates. The
// list size is printed when the debug level is above 2.
void BaseStateVariableClass::appendAffectingAction(BaseActionClass* action) {
  if (GlobalDebugLevel > 3) std::cout << "** appendAffectingAction " << StateVariableName << std::endl;
  SVAffectingActions->append(action);
  if (GlobalDebugLevel > 2)
    std::cout << "** affecting list size " << SVAffectingActions->getNumItems() << std::endl;
}

// Removing an action that is not listed does nothing. Removal moves the last item into the gap, so
// the order of the list is not kept.
void BaseStateVariableClass::removeAffectingAction(BaseActionClass* action) {
  SVAffectingActions->remove(action);
}

// If the new action is already listed, the old one is just removed. If the old one is absent,
// nothing happens.
void BaseStateVariableClass::replaceAffectingAction(BaseActionClass* oldAction,
                                                    BaseActionClass* newAction) {
  SVAffectingActions->replaceItem(oldAction, newAction);
}

// This only calls addEnablingSV on the action; this variable's own lists are left as they are.
void BaseStateVariableClass::addSelfAsEnablingSVToAction(BaseActionClass* action) {
  action->addEnablingSV(this);
}

void BaseStateVariableClass::addSelfAsAffectedSVToAction(BaseActionClass* action) {
  action->addAffectedSV(this);
}

void BaseStateVariableClass::removeSelfFromEnablingSVOfAction(BaseActionClass* action) {
  action->removeEnablingSV(this);
}

void BaseStateVariableClass::removeSelfFromAffectedSVOfAction(BaseActionClass* action) {
  action->removeAffectedSV(this);
}

// A leaf returns a new list holding only itself. Nothing here keeps the pointer, so the caller
// must delete the list.
List<BaseStateVariableClass>* BaseStateVariableClass::getLeafNodes() {
  List<BaseStateVariableClass>* leaves = new (std::nothrow) List<BaseStateVariableClass>;
  if (leaves == nullptr) MemoryAllocationError();
  leaves->append(this);
  return leaves;
}

// Agrees with getLeafNodes, which returns exactly one item.
int BaseStateVariableClass::getNumLeafNodes() { return 1; }

bool BaseStateVariableClass::isLeafNode() { return true; }

void BaseStateVariableClass::appendEnabledAction(BaseActionClass* action) {
  if (GlobalDebugLevel > 3) std::cout << "** appendEnabledAction " << StateVariableName << std::endl;
  SVEnabledActions->append(action);
  if (GlobalDebugLevel > 2)
    std::cout << "** enabled list size " << SVEnabledActions->getNumItems() << std::endl;
}

void BaseStateVariableClass::removeEnabledAction(BaseActionClass* action) {
  SVEnabledActions->remove(action);
}

void BaseStateVariableClass::replaceEnabledAction(BaseActionClass* oldAction,
                                                  BaseActionClass* newAction) {
  SVEnabledActions->replaceItem(oldAction, newAction);
}

bool BaseStateVariableClass::PlanState(StateCellList&, int) { return false; }

// Only the upper bound is checked here; List::getItem also rejects negative indices.
BaseActionClass* BaseStateVariableClass::getAffectingAction(int i) {
  VARNEX_CHECK(i < SVAffectingActions->getNumItems(), "BaseStateVariableClass", 298);
  return SVAffectingActions->getItem(i);
}

BaseActionClass* BaseStateVariableClass::getEnabledAction(int i) {
  VARNEX_CHECK(i < SVEnabledActions->getNumItems(), "BaseStateVariableClass", 281);
  return SVEnabledActions->getItem(i);
}

// Appends the items of the other list, skipping any already held. The other list is left unchanged
// and is not taken over.
void BaseStateVariableClass::copyAffectingActions(List<BaseActionClass>* list) {
  SVAffectingActions->append(list);
}

void BaseStateVariableClass::copyEnabledActions(List<BaseActionClass>* list) {
  SVEnabledActions->append(list);
}

// Prints item addresses, or "No items in the list" when the list is empty.
void BaseStateVariableClass::printAffectingActions() {
  std::cout << "Affecting actions for " << StateVariableName << ":" << std::endl;
  SVAffectingActions->printList();
}

void BaseStateVariableClass::printEnabledActions() {
  std::cout << "Enabled actions for " << StateVariableName << ":" << std::endl;
  SVEnabledActions->printList();
}
