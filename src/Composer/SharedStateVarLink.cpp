/*
 * Keeps a singly linked chain of links, each pairing a state variable with the model that holds
 * it. Links are appended at the tail, searched from any link onward, and freed as a whole chain.
 */
#include "Composer/SharedStateVarLink.h"

#include <iostream>

#include "BaseClasses/BaseStateVariableClass.h"

SharedStateVarLink::SharedStateVarLink() : myStateVar(nullptr), parent(nullptr), next(nullptr) {}

SharedStateVarLink::SharedStateVarLink(BaseStateVariableClass* stateVar)
    : myStateVar(stateVar), parent(nullptr), next(nullptr) {}

SharedStateVarLink::SharedStateVarLink(BaseStateVariableClass* stateVar, BaseModelClass* model)
    : myStateVar(stateVar), parent(model), next(nullptr) {}

bool SharedStateVarLink::hasStateVar(BaseStateVariableClass* stateVar) {
  // The search starts at this link, not at the chain's head, so links before it are never checked.
  for (SharedStateVarLink* link = this; link != nullptr; link = link->next)
    if (link->myStateVar == stateVar) return true;
  return false;
}

void SharedStateVarLink::addStateVarLink(SharedStateVarLink* link) {
  // Appending walks from this link to the tail, one step for each link already in the chain.
  SharedStateVarLink* last = this;
  while (last->next != nullptr) last = last->next;
  last->next = link;
}

void SharedStateVarLink::clearStateVarList(SharedStateVarLink* link) {
  while (link != nullptr) {
    // Next is read before the delete because the link's memory cannot be read afterwards; a null
    // start deletes nothing.
    SharedStateVarLink* following = link->next;
    delete link;
    link = following;
  }
}

void SharedStateVarLink::printAllStateVariables() {
  for (SharedStateVarLink* link = this; link != nullptr; link = link->next) {
    std::cout << "      This link holds state var "
              << (link->myStateVar != nullptr ? link->myStateVar->StateVariableName : "")
              << " at address " << static_cast<const void*>(link->myStateVar) << std::endl;
  }
}
