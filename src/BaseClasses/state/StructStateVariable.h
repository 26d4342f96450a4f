/*
 * Declares the structure state variable: an ordered list of typed fields, each of which may be
 * bound to a child state variable, packed one after another in the state buffer. The overrides of
 * BaseStateVariableClass handle state-buffer access, sharing and action registration by walking
 * these fields in order. The total size is cached in calculatedStateSize.
 */
#ifndef STRUCTSTATEVARIABLE_H
#define STRUCTSTATEVARIABLE_H

#include <iostream>
#include <vector>

#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/VarnexEnums.h"

// Structure of state variables of mixed types. The derived class sets the
// fields' variables and owns them.
class BaseStructStateVariable : public BaseStateVariableClass {
 public:
  // One member of the structure. Its type fixes the width of a plain field; field stays null until
  // a variable is attached.
  struct fieldType {
    BaseStateVariableClass* field;
    ArrayType type;
  };

 protected:
  // Cached sum of the field widths; -1 means StateSize() must sum the fields again.
  int calculatedStateSize;
  // The order fixes the byte layout and the positional pairing used when two structures are
  // shared.
  std::vector<fieldType> fields;

 public:
  BaseStructStateVariable();
  BaseStructStateVariable(const char* name, const char* prefix);
  BaseStructStateVariable(const char* name, const char* prefix, const ArrayType* types, int n);
  ~BaseStructStateVariable() override;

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
  virtual void ShareWith(BaseStructStateVariable* otherStruct);
  // Returns the record without adding it, and marks the cached size as stale.
  virtual fieldType field(ArrayType fieldTypeOf, BaseStateVariableClass* variable);

  // Counts all fields, with or without a variable.
  int getSize() const { return static_cast<int>(fields.size()); }
  // ArrayType_EMPTY for an index outside the fields.
  ArrayType getType(int i) const;

 protected:
  // Appends one variable-less field per type.
  void makeArrays(const ArrayType* types, int n);
};

#endif
