/*
 * Keeps one worker's array of submodel instance pointers: CreateModelList replaces the array,
 * SetModel fills its slots by index, and IsDependentOnModel scans them comparing pointers.
 */
#include "Performance_Variables/ModelGroupClass.h"

#include "Performance_Variables/PVAllocation.h"

ModelGroupClass::ModelGroupClass() : ModelList(nullptr), NumModels(0) {}

ModelGroupClass::~ModelGroupClass() { delete[] ModelList; }

void ModelGroupClass::CreateModelList(int the_num_models) {
  // Frees any earlier list first, so calling again leaks nothing; a count of zero or less leaves
  // the list null and the scan empty.
  delete[] ModelList;
  ModelList = nullptr;
  NumModels = the_num_models;
  if (the_num_models > 0) {
    ModelList = NewArray<BaseModelClass*>(the_num_models);
  }
}

void ModelGroupClass::SetModel(int ModelIndex, BaseModelClass* ModelAddress) {
  ModelList[ModelIndex] = ModelAddress;
}

bool ModelGroupClass::IsDependentOnModel(BaseModelClass* TheModel) {
  for (int i = 0; i < NumModels; i++)
    if (ModelList[i] == TheModel) return true;
  return false;
}
