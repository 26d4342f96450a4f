#include <cstdlib>
#include <cstring>
#include <new>
#include <ostream>

#include "BaseClasses/BaseActionClass.h"
#include "BaseClasses/BaseGroupClass.h"
#include "BaseClasses/BaseModelClass.h"
#include "BaseClasses/BaseStateVariableClass.h"
#include "BaseClasses/StandardErrors.h"
#include "Performance_Variables/PVModel.h"
#include "Simulator/SimulatorClass.h"

// Affects lists: for every action, the groups to re-examine after it fired
// (its own group and the groups of the actions that the state variables it
// changes enable, each once). The order of a list is the order in which the
// step removes, samples and inserts, so each builder keeps its own order.

short SimulatorClass::AddActionAffects(BaseActionClass* group, BaseActionClass* action) {
  ActionAffectsElement* node = new (std::nothrow) ActionAffectsElement;
  if (node == nullptr) return 1;
  node->Action = group;
  node->next = action->Affects;
  action->Affects = node;
  return 0;
}

short SimulatorClass::AddActionAffectsOld(BaseActionClass* group, BaseActionClass* action) {
  ActionAffectsElement** link = &action->Affects;
  while (*link != nullptr) {
    if ((*link)->Action == group) return 0;
    link = &(*link)->next;
  }
  ActionAffectsElement* node = new (std::nothrow) ActionAffectsElement;
  if (node == nullptr) return 1;
  node->Action = group;
  node->next = nullptr;
  *link = node;
  return 0;
}

void SimulatorClass::ClearActionAffectsList(BaseActionClass* action) {
  while (action->Affects != nullptr) {
    ActionAffectsElement* next = action->Affects->next;
    delete action->Affects;
    action->Affects = next;
  }
}

void SimulatorClass::DestructConnectivityList() {
  if (TheModel == nullptr) return;
  int numActions = TheModel->getNumActions();
  BaseActionClass** actions = TheModel->getActionList();
  for (int i = 0; i < numActions; i++) ClearActionAffectsList(actions[i]);
}

// Fills one action's list completely before the next, from the affected
// side. Each node goes to the front, so a list ends up in the reverse of the
// order of discovery, the action's own group last. The stamp of a group is
// the identity of the last action it was added for, so the stamps never need
// clearing between actions.
short SimulatorClass::GenerateConnectivityList() {
  int numActions = TheModel->getNumActions();
  BaseActionClass** actions = TheModel->getActionList();
  if (numActions <= 0) return 0;
  int maxID = actions[0]->getMaxID();
  int* ActionFound = new (std::nothrow) int[maxID + 1];
  if (ActionFound == nullptr) MemoryAllocationError();
  for (int i = 0; i <= maxID; i++) ActionFound[i] = -1;

  for (int a = 0; a < numActions; a++) {
    BaseActionClass* p = actions[a];
    int c = p->getID();
    BaseActionClass* own = GroupList[p->GroupID];
    if (ActionFound[own->getID()] != c) {
      if (AddActionAffects(own, p) != 0) MemoryAllocationError();
      ActionFound[own->getID()] = c;
    }
    int numAffected = p->getNumAffectedSVs();
    for (int s = 0; s < numAffected; s++) {
      BaseStateVariableClass* sv = p->getAffectedSV(s);
      int numEnabled = sv->getNumEnabledActions();
      for (int e = 0; e < numEnabled; e++) {
        BaseActionClass* g = GroupList[sv->getEnabledAction(e)->GroupID];
        if (ActionFound[g->getID()] != c) {
          ActionFound[g->getID()] = c;
          if (AddActionAffects(g, p) != 0) MemoryAllocationError();
        }
      }
    }
  }
  delete[] ActionFound;
  return 0;
}

// Builds the same relation from the enabled side, adding to many lists at
// once in action-list order. "SIMTEST" 1 prepends behind a byte matrix of
// (owner, group) marks; 0 appends, scanning the list for the group first.
short SimulatorClass::GenerateConnectivityListOld() {
  const char* env = std::getenv("SIMTEST");
  int mode = (env != nullptr) ? std::atoi(env) : 1;
  int numActions = TheModel->getNumActions();
  BaseActionClass** actions = TheModel->getActionList();
  if (numActions <= 0) return 0;
  std::size_t width = static_cast<std::size_t>(actions[0]->getMaxID()) + 1;
  bool prepend = (mode != 0);
  unsigned char* marked = nullptr;
  if (prepend) {
    marked = new (std::nothrow) unsigned char[width * width];
    if (marked == nullptr) MemoryAllocationError();
    std::memset(marked, 0, width * width);
  }

  for (int a = 0; a < numActions; a++) {
    BaseActionClass* p = actions[a];
    BaseActionClass* g = GroupList[p->GroupID];
    std::size_t gid = static_cast<std::size_t>(g->getID());
    if (prepend) {
      unsigned char& mark = marked[static_cast<std::size_t>(p->getID()) * width + gid];
      if (mark == 0) {
        if (AddActionAffects(g, p) != 0) MemoryAllocationError();
        mark = 1;
      }
    } else {
      if (AddActionAffectsOld(g, p) != 0) MemoryAllocationError();
    }
    int numEnabling = p->getNumEnablingSVs();
    for (int s = 0; s < numEnabling; s++) {
      BaseStateVariableClass* sv = p->getEnablingSV(s);
      int numAffecting = sv->getNumAffectingActions();
      for (int k = 0; k < numAffecting; k++) {
        BaseActionClass* e = sv->getAffectingAction(k);
        if (prepend) {
          unsigned char& mark = marked[static_cast<std::size_t>(e->getID()) * width + gid];
          if (mark == 0) {
            mark = 1;
            if (AddActionAffects(g, e) != 0) MemoryAllocationError();
          }
        } else {
          if (AddActionAffectsOld(g, e) != 0) MemoryAllocationError();
        }
      }
    }
  }
  delete[] marked;
  return 0;
}

namespace {

void printActionLine(std::ostream& out, BaseActionClass* action) {
  BaseModelClass* model = static_cast<BaseModelClass*>(action->TheModel);
  if (model != nullptr)
    out << model->getName() << "(" << model->getId() << ")->";
  else
    out << "Unknown Model" << "(" << -1 << ")->";
  out << action->ActionName << " (" << action->getID() << ")" << std::endl;
}

}  // namespace

void SimulatorClass::PrintConnectivityList(std::ostream& out) {
  int numActions = TheModel->getNumActions();
  BaseActionClass** actions = TheModel->getActionList();
  for (int i = 0; i < numActions; i++) {
    out << "Action: ";
    printActionLine(out, actions[i]);
    out << "Checking my Affects" << std::endl;
    for (ActionAffectsElement* node = actions[i]->Affects; node != nullptr; node = node->next) {
      out << "    ";
      printActionLine(out, node->Action);
    }
  }
}
