#ifndef SHAREDSTATEVARLINK_H
#define SHAREDSTATEVARLINK_H

class BaseModelClass;
class BaseStateVariableClass;

// One link of a composer's chain of child variables merged into one of its
// shared variables: the child variable and the child model that holds it.
class SharedStateVarLink {
 public:
  SharedStateVarLink();
  explicit SharedStateVarLink(BaseStateVariableClass* stateVar);
  SharedStateVarLink(BaseStateVariableClass* stateVar, BaseModelClass* model);

  SharedStateVarLink(const SharedStateVarLink&) = delete;
  SharedStateVarLink& operator=(const SharedStateVarLink&) = delete;

  // Whether this link or any later one holds the variable.
  bool hasStateVar(BaseStateVariableClass* stateVar);
  // Append the given link (with whatever follows it) after the chain's last link.
  void addStateVarLink(SharedStateVarLink* link);
  // Delete the given link and every link after it.
  static void clearStateVarList(SharedStateVarLink* link);
  void printAllStateVariables();

  BaseStateVariableClass* getStateVar() const { return myStateVar; }
  BaseModelClass* getParent() const { return parent; }
  SharedStateVarLink* getNext() const { return next; }

 private:
  BaseStateVariableClass* myStateVar;
  BaseModelClass* parent;
  SharedStateVarLink* next;
};

#endif
