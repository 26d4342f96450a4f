/*
 * Supplies the default behaviour of a node in the model tree. The constructor gives each model a
 * fresh id from a function-local counter and uses that id as its parent id until SetParentId
 * changes it. Queries about state variables return null or do nothing. The tree and local-state
 * operations fail an assertion, because only models that provide them may be asked. Arcs are
 * recorded on both ends: the state variable learns its action, and the action learns its variable.
 */
#include "BaseClasses/BaseModelClass.h"

#include <iostream>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/Utility.h"
#include "Platform/Checks.h"

// Shared by all models, and starts at simulated time zero.
double BaseModelClass::LastActionTime = 0.0;

BaseModelClass::BaseModelClass()
    : NumStateVariables(0),
      NumSharedStateVariables(0),
      NumActions(0),
      NumGroups(0),
      GroupList(nullptr),
      Name(nullptr),
      Id(0),
      ParentId(0),
      NumPVs(0),
      ActionList(nullptr) {
  // Ids follow construction order and are never reused; the first is 1.
  static int globalModelId = 0;
  globalModelId++;
  Id = globalModelId;
  // A new model is its own parent; SetParentId links it to an enclosing model.
  ParentId = globalModelId;
}

BaseModelClass::~BaseModelClass() { delete[] Name; }

void BaseModelClass::DefineName(const char* name) {
  // A null name is passed on as the empty string.
  ReplaceName(Name, name != nullptr ? name : "");
}

int BaseModelClass::getNumStateVariables() { return NumStateVariables; }

void BaseModelClass::printState(std::ostream*) {}

void BaseModelClass::printState() { printState(&std::cout); }

BaseStateVariableClass** BaseModelClass::GetLocalStateVariables(std::ostream*) { return nullptr; }

BaseStateVariableClass** BaseModelClass::GetSharedStateVariables() { return nullptr; }

BaseStateVariableClass* BaseModelClass::getMainSharedVariable(BaseStateVariableClass*) {
  return nullptr;
}

SharedStateVarLink* BaseModelClass::getListOfSharedVariables(BaseStateVariableClass*) {
  return nullptr;
}

// The state variable's list is extended before the action's.
void BaseModelClass::AddAffectArc(BaseStateVariableClass* sv, BaseActionClass* a) {
  sv->appendAffectingAction(a);
  // addAffectedSV keeps only leaves. For a composite sv, the action therefore ends up listing sv's
  // leaves, while sv itself records the action.
  a->addAffectedSV(sv);
}

void BaseModelClass::AddEnableArc(BaseStateVariableClass* sv, BaseActionClass* a) {
  sv->appendEnabledAction(a);
  a->addEnablingSV(sv);
}

// Tree and snapshot operations: only models that provide them may be asked.
BaseModelClass::ModelType BaseModelClass::GetModelType() {
  STD_ASSERT(false, "false", "BaseModelClass", 97);
  // This return is reached only if STD_ASSERT comes back. InvalidModel (0) names no real model
  // type.
  return InvalidModel;
}

int BaseModelClass::GetNumberOfChildren() {
  STD_ASSERT(false, "false", "BaseModelClass", 102);
  return 0;
}

BaseModelClass* BaseModelClass::GetChild(int) {
  STD_ASSERT(false, "false", "BaseModelClass", 107);
  return nullptr;
}

void BaseModelClass::GetLocalActions(base_action_list_t&) {
  STD_ASSERT(false, "false", "BaseModelClass", 113);
}

void BaseModelClass::GetGlobalActions(base_action_list_t&) {
  STD_ASSERT(false, "false", "BaseModelClass", 117);
}

bool BaseModelClass::HasLocalState() {
  STD_ASSERT(false, "false", "BaseModelClass", 121);
  return false;
}

void BaseModelClass::GetLocalState(State*) { STD_ASSERT(false, "false", "BaseModelClass", 126); }

void BaseModelClass::SetLocalState(const State*) {
  STD_ASSERT(false, "false", "BaseModelClass", 130);
}

void BaseModelClass::ConstructLocalState(State*&) {
  STD_ASSERT(false, "false", "BaseModelClass", 134);
}

void BaseModelClass::DestructLocalState(State*) {
  STD_ASSERT(false, "false", "BaseModelClass", 138);
}

bool BaseModelClass::PlanState(StateCellList&, int) { return false; }
