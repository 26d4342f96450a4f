/*
 * Implements a structure state variable whose fields are laid out back to back in one byte buffer,
 * with no padding between them. A plain field type has a fixed width. Any other type takes the
 * StateSize() of the field's variable, or 0 bytes while no variable is attached. StateSize()
 * caches the sum in calculatedStateSize, and field() resets the cache to -1. SetState,
 * CurrentState and PlanState step through the fields in the same order and by the same widths, so
 * all three agree on each field's offset. Sharing and action bookkeeping are passed on to each
 * field that has a variable.
 */
#include "BaseClasses/state/StructStateVariable.h"

#include <new>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/StandardErrors.h"
#include "Platform/Checks.h"

namespace {
// Module name handed to the assertion and check macros of this file.
const char* const kFile = "StructStateVariable";

// Bytes a field of a plain type takes; -1 for a type that sizes itself.
int plainSize(ArrayType type) {
  switch (type) {
    case ArrayType_SHORT:
      return 2;
    case ArrayType_INT:
    case ArrayType_FLOAT:
      return 4;
    case ArrayType_CHAR:
      return 1;
    case ArrayType_DOUBLE:
      return 8;
    default:
      // Every type not listed above, ArrayType_EMPTY among them, gives -1; fieldSize reads that as
      // "ask the field's variable".
      return -1;
  }
}

// Width of one field in the packed buffer. An unset plain field still reserves its fixed width,
// but an unset field of any other type takes 0 bytes.
int fieldSize(const BaseStructStateVariable::fieldType& f) {
  int size = plainSize(f.type);
  if (size >= 0) return size;
  return f.field != nullptr ? f.field->StateSize() : 0;
}
}  // namespace

// The size is computed from the fields, as with the other constructors: the
// derived class adds them after construction.
BaseStructStateVariable::BaseStructStateVariable()
    : BaseStateVariableClass(), calculatedStateSize(-1), fields() {}

BaseStructStateVariable::BaseStructStateVariable(const char* name, const char* prefix)
    : BaseStateVariableClass(name, prefix), calculatedStateSize(-1), fields() {}

// Creates one variable-less field per entry of types. A null array or n <= 0 leaves the structure
// with no fields.
BaseStructStateVariable::BaseStructStateVariable(const char* name, const char* prefix,
                                                 const ArrayType* types, int n)
    : BaseStateVariableClass(name, prefix), calculatedStateSize(-1), fields() {
  makeArrays(types, n);
  calculatedStateSize = -1;
}

BaseStructStateVariable::~BaseStructStateVariable() {}

// Fields are appended, never cleared, so a second call adds the types again. Reserving n first
// keeps the push_backs below from reallocating.
void BaseStructStateVariable::makeArrays(const ArrayType* types, int n) {
  if (types == nullptr || n <= 0) return;
  fields.reserve(static_cast<size_t>(n));
  // field() is needed here for its side effect as well: it marks the cached size as stale.
  for (int i = 0; i < n; i++) fields.push_back(field(types[i], nullptr));
}

int BaseStructStateVariable::StateSize() {
  // The cached total is reused until field() resets it; a field variable whose own size changes
  // later is not summed again before then.
  if (calculatedStateSize >= 0) return calculatedStateSize;
  int total = 0;
  // Example: fields SHORT, DOUBLE and CHAR give 2 + 8 + 1 = 11 bytes, with no alignment padding.
  for (const fieldType& f : fields) total += fieldSize(f);
  calculatedStateSize = total;
  return total;
}

// A field whose variable is not set yet keeps its bytes but is not read or written.
void BaseStructStateVariable::SetState(void* location) {
  char* position = static_cast<char*>(location);
  for (const fieldType& f : fields) {
    // Each set field gets the address of its own slice. Position advances for unset fields too, so
    // later fields keep their offsets.
    if (f.field != nullptr) f.field->SetState(position);
    position += fieldSize(f);
  }
}

bool BaseStructStateVariable::PlanState(StateCellList& plan, int offset) {
  for (const fieldType& f : fields) {
    // The first field that fails ends the plan and the false is passed up; calls already made for
    // earlier fields are not undone.
    if (f.field != nullptr && !f.field->PlanState(plan, offset)) return false;
    offset += fieldSize(f);
  }
  return true;
}

// Walks the same offsets as SetState, handing each set field its slice of the buffer.
void BaseStructStateVariable::CurrentState(void* location) {
  char* position = static_cast<char*>(location);
  for (const fieldType& f : fields) {
    if (f.field != nullptr) f.field->CurrentState(position);
    position += fieldSize(f);
  }
}

// Prints the name, then one "." per field followed by that field's own output; an unset field
// shows only its dot.
void BaseStructStateVariable::printState(std::ostream* strm) {
  *strm << StateVariableName << " = {" << '\n';
  for (const fieldType& f : fields) {
    *strm << ".";
    if (f.field != nullptr) f.field->printState(strm);
  }
  *strm << "}" << '\n';
}

void BaseStructStateVariable::share(BaseStateVariableClass* other) {
  // Sharing is defined only between two structures; for any other kind the dynamic_cast yields
  // null and the assertion catches it.
  BaseStructStateVariable* otherStruct = dynamic_cast<BaseStructStateVariable*>(other);
  STD_ASSERT(otherStruct, "otherStruct", kFile, 104);
  ShareWith(otherStruct);
}

void BaseStructStateVariable::ShareWith(BaseStructStateVariable* otherStruct) {
  if (otherStruct == this) return;
  // Fields are paired by position. This structure may not have more fields than the other; the
  // other's extra fields are ignored.
  auto otheri = otherStruct->fields.begin();
  for (const fieldType& f : fields) {
    STD_ASSERT(otheri != otherStruct->fields.end(), "otheri!=otherStruct->fields.end()", kFile,
               111);
    // A position is shared only when both sides have a variable there; otherwise it is skipped.
    if (f.field != nullptr && otheri->field != nullptr) f.field->share(otheri->field);
    ++otheri;
  }
  // If both already hold the same lists, appending a list to itself or deleting it below would
  // corrupt the one list both use.
  if (otherStruct->SVAffectingActions == SVAffectingActions) return;  // lists merged before
  SVAffectingActions->append(otherStruct->SVAffectingActions);
  SVEnabledActions->append(otherStruct->SVEnabledActions);
  // Only a structure that still holds its own lists may delete them.
  if (otherStruct->Stored) {
    delete otherStruct->SVAffectingActions;
    delete otherStruct->SVEnabledActions;
  }
  // From here both structures use this structure's lists. Stored false marks the other as not
  // owning them, so a later merge through it will not delete them.
  otherStruct->SVAffectingActions = SVAffectingActions;
  otherStruct->SVEnabledActions = SVEnabledActions;
  otherStruct->Shared = true;
  otherStruct->Stored = false;
  // Every action in the merged lists is told to name this structure in place of the other.
  int n = SVAffectingActions->getNumItems();
  for (int i = 0; i < n; i++) SVAffectingActions->getItem(i)->replaceAffectedSV(otherStruct, this);
  n = SVEnabledActions->getNumItems();
  for (int i = 0; i < n; i++) SVEnabledActions->getItem(i)->replaceEnablingSV(otherStruct, this);
}

// Registers the action on each set field first and then on the structure itself.
void BaseStructStateVariable::appendAffectingAction(BaseActionClass* action) {
  STD_ASSERT(action, "TheAction", kFile, 125);
  for (const fieldType& f : fields)
    if (f.field != nullptr) f.field->appendAffectingAction(action);
  BaseStateVariableClass::appendAffectingAction(action);
}

void BaseStructStateVariable::appendEnabledAction(BaseActionClass* action) {
  STD_ASSERT(action, "TheAction", kFile, 132);
  BaseStateVariableClass::appendEnabledAction(action);
  for (const fieldType& f : fields)
    if (f.field != nullptr) f.field->appendEnabledAction(action);
}

// Only the fields register themselves with the action, not the structure.
void BaseStructStateVariable::addSelfAsEnablingSVToAction(BaseActionClass* action) {
  for (const fieldType& f : fields)
    if (f.field != nullptr) f.field->addSelfAsEnablingSVToAction(action);
}

void BaseStructStateVariable::addSelfAsAffectedSVToAction(BaseActionClass* action) {
  for (const fieldType& f : fields)
    if (f.field != nullptr) f.field->addSelfAsAffectedSVToAction(action);
}

// Only the fields are removed from the action; the structure itself is not touched.
void BaseStructStateVariable::removeSelfFromEnablingSVOfAction(BaseActionClass* action) {
  for (const fieldType& f : fields)
    if (f.field != nullptr) f.field->removeSelfFromEnablingSVOfAction(action);
}

void BaseStructStateVariable::removeSelfFromAffectedSVOfAction(BaseActionClass* action) {
  for (const fieldType& f : fields)
    if (f.field != nullptr) f.field->removeSelfFromAffectedSVOfAction(action);
}

// Returns a new list owned by the caller. Each field's leaf list is appended into it and then
// deleted. With no set fields the list is empty.
List<BaseStateVariableClass>* BaseStructStateVariable::getLeafNodes() {
  List<BaseStateVariableClass>* temp = new (std::nothrow) List<BaseStateVariableClass>;
  STD_ASSERT(temp, "temp", kFile, 238);
  for (const fieldType& f : fields) {
    if (f.field == nullptr) continue;
    List<BaseStateVariableClass>* childTemp = f.field->getLeafNodes();
    STD_ASSERT(childTemp, "childTemp", kFile, 243);
    temp->append(childTemp);
    delete childTemp;
  }
  return temp;
}

int BaseStructStateVariable::getNumLeafNodes() {
  int total = 0;
  for (const fieldType& f : fields)
    if (f.field != nullptr) total += f.field->getNumLeafNodes();
  // Example: set fields with 2 and 3 leaves give 5. No set fields, or fields with no leaves, count
  // the structure itself as 1 leaf.
  return total == 0 ? 1 : total;
}

// Unset fields count too: any field at all makes the structure a non-leaf.
bool BaseStructStateVariable::isLeafNode() { return fields.empty(); }

// Builds the record without appending it; the caller adds it to fields.
BaseStructStateVariable::fieldType BaseStructStateVariable::field(ArrayType fieldTypeOf,
                                                                  BaseStateVariableClass* variable) {
  fieldType f;
  f.field = variable;
  f.type = fieldTypeOf;
  // The field is made to be added: the next StateSize() sums the fields again.
  calculatedStateSize = -1;
  return f;
}

ArrayType BaseStructStateVariable::getType(int i) const {
  if (i < 0 || static_cast<size_t>(i) >= fields.size()) return ArrayType_EMPTY;
  return fields[static_cast<size_t>(i)].type;
}
