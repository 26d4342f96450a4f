/*
 * Implements the array state variable by passing each operation to its elements in index order.
 * Sizes are summed, and state is copied to and from one contiguous buffer, with each element
 * placed at the sum of the sizes before it. Action links and sharing are passed down element by
 * element, and leaf queries gather the elements' leaves. The two error reporters print the array's
 * name and end the program through STD_ASSERT.
 */
#include "BaseClasses/state/ArrayStateVariable.h"

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <new>

#include "BaseClasses/StandardErrors.h"
#include "Platform/Checks.h"

namespace {
const char* const kFile = "ArrayStateVariable";
const char* const kIndexFile = "BaseClasses/state/ArrayStateVariable";
}  // namespace

BaseArrayStateVariable::BaseArrayStateVariable()
    : BaseStateVariableClass(), type(ArrayType_EMPTY), fields() {}

BaseArrayStateVariable::BaseArrayStateVariable(const char* name, const char* prefix)
    : BaseStateVariableClass(name, prefix), type(ArrayType_EMPTY), fields() {}

BaseArrayStateVariable::BaseArrayStateVariable(const char* name, const char* prefix,
                                               ArrayType elementType, int numElements)
    : BaseStateVariableClass(name, prefix), type(elementType), fields() {
  // The test must come before the reserve: cast to size_t, a count such as -1 would become the
  // largest size and ask reserve for an impossible amount.
  if (numElements < 0) {
    // Flushing standard output first keeps earlier output in front of the error text when both
    // streams reach one terminal.
    std::cout.flush();
    std::cerr << "Runtime error: array " << StateVariableName << " declared with "
              << numElements << " elements; the number of elements must not be negative."
              << std::endl;
    std::exit(1);
  }
  // Only capacity is set here; the array stays empty until the derived class appends its elements.
  fields.reserve(static_cast<size_t>(numElements));
}

BaseArrayStateVariable::~BaseArrayStateVariable() {}

// The sum of the elements' own sizes: for elements that match the declared
// type this is n times the type's size; for elements that do not, it is the
// only size that agrees with what SetState and CurrentState walk.
int BaseArrayStateVariable::StateSize() {
  int total = 0;
  for (BaseStateVariableClass* element : fields) total += element->StateSize();
  return total;
}

// Each element reads from the running offset; with two short elements, the first reads at location
// and the second at location + 2. This is the same layout that StateSize and CurrentState use.
void BaseArrayStateVariable::SetState(void* location) {
  char* position = static_cast<char*>(location);
  for (BaseStateVariableClass* element : fields) {
    element->SetState(position);
    position += element->StateSize();
  }
}

// On the first element that refuses, planning stops and false is returned; plan keeps the entries
// already pushed by earlier elements. With offset 8 and two 2-byte elements, the cells are planned
// at 8 and 10.
bool BaseArrayStateVariable::PlanState(StateCellList& plan, int offset) {
  for (BaseStateVariableClass* element : fields) {
    if (!element->PlanState(plan, offset)) return false;
    offset += element->StateSize();
  }
  return true;
}

void BaseArrayStateVariable::CurrentState(void* location) {
  char* position = static_cast<char*>(location);
  for (BaseStateVariableClass* element : fields) {
    element->CurrentState(position);
    position += element->StateSize();
  }
}

void BaseArrayStateVariable::printState(std::ostream* strm) {
  *strm << StateVariableName << " = {" << '\n';
  for (BaseStateVariableClass* element : fields) element->printState(strm);
  *strm << "}" << '\n';
}

void BaseArrayStateVariable::share(BaseStateVariableClass* other) {
  // The partner must itself be an array; any other kind fails the assertion.
  BaseArrayStateVariable* otherArray = dynamic_cast<BaseArrayStateVariable*>(other);
  STD_ASSERT(otherArray, "otherArray", kFile, 96);
  ShareWith(otherArray);
}

void BaseArrayStateVariable::ShareWith(BaseArrayStateVariable* otherArray) {
  // Sharing an array with itself would share each element with itself, so it returns at once.
  if (otherArray == this) return;
  auto otheri = otherArray->fields.begin();
  for (BaseStateVariableClass* element : fields) {
    // The partner needs at least as many elements as this array; any elements it has beyond that
    // are left unshared.
    STD_ASSERT(otheri != otherArray->fields.end(), "otheri!=otherArray->fields.end()", kFile,
               103);
    element->share(*otheri);
    ++otheri;
  }
}

void BaseArrayStateVariable::appendAffectingAction(BaseActionClass* action) {
  STD_ASSERT(action, "TheAction", kFile, 125);
  // Only the elements record the action; the array's own affecting list is left unchanged.
  for (BaseStateVariableClass* element : fields) element->appendAffectingAction(action);
}

void BaseArrayStateVariable::appendEnabledAction(BaseActionClass* action) {
  STD_ASSERT(action, "TheAction", kFile, 132);
  // Unlike affecting actions, the enabled action is also listed on the array itself before it is
  // passed to the elements.
  BaseStateVariableClass::appendEnabledAction(action);
  for (BaseStateVariableClass* element : fields) element->appendEnabledAction(action);
}

void BaseArrayStateVariable::addSelfAsEnablingSVToAction(BaseActionClass* action) {
  for (BaseStateVariableClass* element : fields) element->addSelfAsEnablingSVToAction(action);
}

void BaseArrayStateVariable::addSelfAsAffectedSVToAction(BaseActionClass* action) {
  for (BaseStateVariableClass* element : fields) element->addSelfAsAffectedSVToAction(action);
}

void BaseArrayStateVariable::removeSelfFromEnablingSVOfAction(BaseActionClass* action) {
  for (BaseStateVariableClass* element : fields)
    element->removeSelfFromEnablingSVOfAction(action);
}

void BaseArrayStateVariable::removeSelfFromAffectedSVOfAction(BaseActionClass* action) {
  for (BaseStateVariableClass* element : fields)
    element->removeSelfFromAffectedSVOfAction(action);
}

List<BaseStateVariableClass>* BaseArrayStateVariable::getLeafNodes() {
  // The caller owns the returned list. Each child's list is deleted once its items have been
  // appended.
  List<BaseStateVariableClass>* temp = new (std::nothrow) List<BaseStateVariableClass>;
  STD_ASSERT(temp, "temp", kFile, 143);
  for (BaseStateVariableClass* element : fields) {
    List<BaseStateVariableClass>* childTemp = element->getLeafNodes();
    STD_ASSERT(childTemp, "childTemp", kFile, 148);
    temp->append(childTemp);
    delete childTemp;
  }
  return temp;
}

int BaseArrayStateVariable::getNumLeafNodes() {
  int total = 0;
  for (BaseStateVariableClass* element : fields) total += element->getNumLeafNodes();
  // An empty array counts as one leaf, which agrees with isLeafNode returning true when there are
  // no elements.
  return total == 0 ? 1 : total;
}

bool BaseArrayStateVariable::isLeafNode() { return fields.empty(); }

void BaseArrayStateVariable::indexOutOfBounds(int i) const {
  // The upper bound is size - 1 in unsigned 64-bit arithmetic, so an empty
  // array reports the largest unsigned 64-bit number.
  std::uint64_t upper = static_cast<std::uint64_t>(fields.size()) - 1u;
  std::cout.flush();
  std::cerr << "Runtime error: index out of bounds. " << StateVariableName << "[0.." << upper
            << "] indexed with " << i << "\n";
  std::cerr.flush();
  STD_ASSERT(0, "0", kIndexFile, 211);
  std::abort();  // not reached
}

// Reached from the typed index path when the element at i is null or fails the dynamic_cast to the
// element type.
void BaseArrayStateVariable::elementNotOfType(int i) const {
  std::cout.flush();
  std::cerr << "Runtime error: element " << i << " of " << StateVariableName
            << " is missing or not of the array's element kind.\n";
  std::cerr.flush();
  STD_ASSERT(0, "0", kIndexFile, 211);
  std::abort();  // not reached
}
