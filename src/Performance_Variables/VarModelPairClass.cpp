/*
 * Owns copies of a state variable's name and its submodel's name, and frees them on destruction.
 */
#include "Performance_Variables/VarModelPairClass.h"

#include "Performance_Variables/PVAllocation.h"

VarModelPairClass::VarModelPairClass() : ModelName(nullptr), VarName(nullptr) {}

VarModelPairClass::~VarModelPairClass() {
  delete[] ModelName;
  delete[] VarName;
}

void VarModelPairClass::SetPair(const char* TheVarName, const char* TheModelName) {
  // Both copies are made before the old names are freed, so passing the pair's own names still
  // works.
  char* var = CopyName(TheVarName);
  char* model = CopyName(TheModelName);
  delete[] VarName;
  delete[] ModelName;
  VarName = var;
  ModelName = model;
}
