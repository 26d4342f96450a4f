#ifndef BASESTATEVARIABLECLASS_H
#define BASESTATEVARIABLECLASS_H

#include <iostream>

#include "BaseClasses/List.h"
#include "BaseClasses/StatePlan.h"

class BaseActionClass;

// Abstract state variable: a named part of a model's state that also knows
// the actions whose firing changes it (affecting) and the actions whose
// enabling reads it (enabled).
//
// After equivalence sharing several variables use one pair of action lists,
// those of the variable that holds the shared storage; only a variable whose
// Stored flag is set deletes its lists, so each pair is deleted exactly once.
class BaseStateVariableClass {
 public:
  char* StateVariableName;

 protected:
  char* VariableNamePrefix;
  bool Shared;
  bool Stored;
  bool FunctionallyShared;
  int SharingCount;
  List<BaseActionClass>* SVAffectingActions;
  List<BaseActionClass>* SVEnabledActions;

 public:
  BaseStateVariableClass();
  BaseStateVariableClass(const char* name, const char* prefix);
  virtual ~BaseStateVariableClass();

  // Owns heap texts and (while Stored) its action lists.
  BaseStateVariableClass(const BaseStateVariableClass&) = delete;
  BaseStateVariableClass& operator=(const BaseStateVariableClass&) = delete;

  virtual int StateSize() = 0;
  virtual void SetState(void* location) = 0;
  virtual void CurrentState(void* location) = 0;
  virtual void printState(std::ostream* strm);
  virtual void printState();
  virtual void printStateVal(std::ostream* strm);
  virtual void share(BaseStateVariableClass* other) = 0;
  virtual void appendAffectingAction(BaseActionClass* action);
  virtual void removeAffectingAction(BaseActionClass* action);
  virtual void replaceAffectingAction(BaseActionClass* oldAction, BaseActionClass* newAction);
  virtual void addSelfAsEnablingSVToAction(BaseActionClass* action);
  virtual void addSelfAsAffectedSVToAction(BaseActionClass* action);
  virtual void removeSelfFromEnablingSVOfAction(BaseActionClass* action);
  virtual void removeSelfFromAffectedSVOfAction(BaseActionClass* action);
  virtual List<BaseStateVariableClass>* getLeafNodes();
  virtual int getNumLeafNodes();
  virtual bool isLeafNode();
  virtual void appendEnabledAction(BaseActionClass* action);
  virtual void removeEnabledAction(BaseActionClass* action);
  virtual void replaceEnabledAction(BaseActionClass* oldAction, BaseActionClass* newAction);
  // Appends the cells that SetState(location) fills when location is at
  // `offset` of a saved state; false when SetState does more than copy
  // bytes into fixed storage (the caller then uses SetState).
  virtual bool PlanState(StateCellList& plan, int offset);

  void SetName(const char* name);
  void SetPrefix(const char* prefix);
  // Prefix "." name, or the name alone without a prefix. The text belongs to
  // this variable and stays valid while its name and prefix are unchanged.
  char* getFullyQualifiedName() { return FullName; }

  bool getShared() const { return Shared; }
  bool getStored() const { return Stored; }
  bool getFunctionallyShared() const { return FunctionallyShared; }
  int getSharingCount() const { return SharingCount; }
  void setShared(bool value) { Shared = value; }
  void setStored(bool value) { Stored = value; }
  void setFunctionallyShared(bool value) { FunctionallyShared = value; }

  List<BaseActionClass>* getAffectingActions() { return SVAffectingActions; }
  List<BaseActionClass>* getEnabledActions() { return SVEnabledActions; }
  // Replace the list pointer only; the previous list is not deleted.
  void setAffectingActions(List<BaseActionClass>* list) { SVAffectingActions = list; }
  void setEnabledActions(List<BaseActionClass>* list) { SVEnabledActions = list; }

  int getNumAffectingActions() { return SVAffectingActions->getNumItems(); }
  int getNumEnabledActions() { return SVEnabledActions->getNumItems(); }
  BaseActionClass* getAffectingAction(int i);
  BaseActionClass* getEnabledAction(int i);

  void copyAffectingActions(List<BaseActionClass>* list);
  void copyEnabledActions(List<BaseActionClass>* list);
  void printAffectingActions();
  void printEnabledActions();

 private:
  // Composed full name, kept up to date by SetName and SetPrefix.
  char* FullName;

  void composeFullName();
  void createActionLists();
};

#endif
