#ifndef ARRAYSTATEVARIABLE_H
#define ARRAYSTATEVARIABLE_H

#include <iostream>
#include <vector>

#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/VarnexEnums.h"

// Array of state variables of one element type. The derived class creates the
// elements, appends them to `fields` in index order and deletes them; the array
// never owns them. Actions and traces see the array through its leaves.
class BaseArrayStateVariable : public BaseStateVariableClass {
 protected:
  ArrayType type;
  std::vector<BaseStateVariableClass*> fields;

 public:
  BaseArrayStateVariable();
  BaseArrayStateVariable(const char* name, const char* prefix);
  // Reserves room for numElements; a negative count is refused (error, exit 1).
  BaseArrayStateVariable(const char* name, const char* prefix, ArrayType elementType,
                         int numElements);
  ~BaseArrayStateVariable() override;

  int StateSize() override;
  void SetState(void* location) override;
  bool PlanState(StateCellList& plan, int offset) override;
  void CurrentState(void* location) override;
  using BaseStateVariableClass::printState;
  void printState(std::ostream* strm) override;
  void share(BaseStateVariableClass* other) override;
  void appendAffectingAction(BaseActionClass* action) override;
  void addSelfAsEnablingSVToAction(BaseActionClass* action) override;
  void addSelfAsAffectedSVToAction(BaseActionClass* action) override;
  void removeSelfFromEnablingSVOfAction(BaseActionClass* action) override;
  void removeSelfFromAffectedSVOfAction(BaseActionClass* action) override;
  List<BaseStateVariableClass>* getLeafNodes() override;
  int getNumLeafNodes() override;
  bool isLeafNode() override;
  void appendEnabledAction(BaseActionClass* action) override;
  // Element-wise sharing; the arrays' own flags and action lists stay apart.
  virtual void ShareWith(BaseArrayStateVariable* otherArray);

  ArrayType getType() const { return type; }
  int getSize() const { return static_cast<int>(fields.size()); }

 protected:
  // Report an index outside 0 .. size-1 and abort.
  [[noreturn]] void indexOutOfBounds(int i) const;
  // Report an element of the wrong kind (or missing) and abort.
  [[noreturn]] void elementNotOfType(int i) const;
};

// Typed, bounds-tested access to the elements. Only
// ArrayStateVariable<ExtendedPlace<short>> exists.
template <class T>
class ArrayStateVariable : public BaseArrayStateVariable {
 public:
  ArrayStateVariable(const char* name, const char* prefix, ArrayType elementType, int numElements)
      : BaseArrayStateVariable(name, prefix, elementType, numElements) {}
  ~ArrayStateVariable() override {}

  // Never returns null: a bad index or an element of another kind aborts.
  T* Index(int i) {
    if (static_cast<size_t>(static_cast<unsigned>(i)) < typed.size()) return typed[static_cast<size_t>(i)];
    return checkedIndex(i);
  }

 protected:
  // Appends an element whose kind is known here, so that Index need not
  // test it at every access. Elements appended to `fields` directly are
  // still found, through the tested path.
  void addElement(T* element) {
    if (typed.size() == fields.size()) typed.push_back(element);
    fields.push_back(element);
  }

 private:
  std::vector<T*> typed;  // fields[0 .. typed.size()), already of type T

  T* checkedIndex(int i) {
    if (i < 0 || static_cast<size_t>(i) >= fields.size()) indexOutOfBounds(i);
    T* element = dynamic_cast<T*>(fields[static_cast<size_t>(i)]);
    if (element == nullptr) elementNotOfType(i);
    return element;
  }
};

#endif
