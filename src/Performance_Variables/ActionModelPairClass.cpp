/*
 * Owns two name copies: SetPair replaces them through ReplaceName, and the destructor frees
 * whatever they hold, including null.
 */
#include "Performance_Variables/ActionModelPairClass.h"

#include "Performance_Variables/PVAllocation.h"

ActionModelPairClass::ActionModelPairClass() : ModelName(nullptr), ActionName(nullptr) {}

ActionModelPairClass::~ActionModelPairClass() {
  delete[] ModelName;
  delete[] ActionName;
}

void ActionModelPairClass::SetPair(const char* TheActionName, const char* TheModelName) {
  ReplaceName(ActionName, TheActionName);
  ReplaceName(ModelName, TheModelName);
}
