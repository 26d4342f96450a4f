/*
 * Implements the GPU study and its process-wide entry points. Name lookups go through three
 * parallel tables in an anonymous namespace. Their shared order lets one index from IndexOf pick a
 * name, its type and, below kSizeIndex, the Float object. The constructor fills the one-entry
 * value arrays through the SetValues_ methods. SetGVs copies an experiment's entries into the live
 * objects, which PrintGlobalValues, GetGVValue and OverrideGVValue then read or change.
 */
#include "GPU/Study/GPU_COMPOSED_PHYSICAL_STUDY/GPU_COMPOSED_PHYSICAL_STUDYSetStudy.h"

#include <cstring>
#include <iostream>

#include "GPU/Reward/GPU_COMPOSED_PHYSICAL_REWARD/GPU_COMPOSED_PHYSICAL_REWARDPVModel.h"
#include "GPU/Study/GPU_COMPOSED_PHYSICAL_STUDY/GPU_COMPOSED_PHYSICAL_STUDYGlobalVariables.h"
#include "Performance_Variables/PVAllocation.h"

BaseStudyClass* GlobalStudyPtr = nullptr;

// Creates the study on the first call only; later calls return the same object until DestructStudy
// runs.
BaseStudyClass* GenerateStudy() {
  if (GlobalStudyPtr == nullptr) GlobalStudyPtr = new GPU_COMPOSED_PHYSICAL_STUDYSetStudy();
  return GlobalStudyPtr;
}

// Deleting null does nothing, so a second call is harmless, and clearing the pointer lets
// GenerateStudy build a fresh study afterward.
void DestructStudy() {
  delete GlobalStudyPtr;
  GlobalStudyPtr = nullptr;
}

namespace {

const char* const kNames[] = {"dram_result_read_rate", "dram_result_write_rate",
                              "dram_total_read_rate",  "l1_result_read_rate",
                              "l1_result_write_rate",  "l2_result_read_rate",
                              "l2_result_write_rate",  "l2_total_read_rate",
                              "size"};
const char* const kTypes[] = {"float", "float", "float", "float", "float",
                              "float", "float", "float", "short"};
// Must equal the length of kNames and kTypes, because IndexOf and the constructor's loop both rely
// on it.
constexpr int kNumGVs = 9;
// Length of each value array; IsExperiment accepts only 0 to kNumExps - 1, which here means 0.
constexpr int kNumExps = 1;

// The eight float objects, in table order (size comes last, on its own).
Float* const kFloats[] = {&dram_result_read_rate, &dram_result_write_rate, &dram_total_read_rate,
                          &l1_result_read_rate,   &l1_result_write_rate,   &l2_result_read_rate,
                          &l2_result_write_rate,  &l2_total_read_rate};
// Position of size in the tables and also the number of floats, so indices 0 to 7 address kFloats
// directly.
constexpr int kSizeIndex = 8;

// Exact, case-sensitive linear match; a null or unknown name gives -1. Example: "size" gives 8,
// "l2_total_read_rate" gives 7 and "Size" gives -1.
int IndexOf(const char* TheGVName) {
  if (TheGVName == nullptr) return -1;
  for (int i = 0; i < kNumGVs; i++)
    if (std::strcmp(kNames[i], TheGVName) == 0) return i;
  return -1;
}

}  // namespace

// The value arrays must exist before the SetValues_ calls, because each of those calls writes
// entry 0 of its array.
GPU_COMPOSED_PHYSICAL_STUDYSetStudy::GPU_COMPOSED_PHYSICAL_STUDYSetStudy() {
  NumGVs = kNumGVs;
  NumExps = kNumExps;
  GVNames = new char*[kNumGVs];
  GVTypes = new char*[kNumGVs];
  for (int i = 0; i < kNumGVs; i++) {
    GVNames[i] = CopyName(kNames[i]);
    GVTypes[i] = CopyName(kTypes[i]);
  }
  dram_result_read_rateValues = new float[kNumExps];
  dram_result_write_rateValues = new float[kNumExps];
  dram_total_read_rateValues = new float[kNumExps];
  l1_result_read_rateValues = new float[kNumExps];
  l1_result_write_rateValues = new float[kNumExps];
  l2_result_read_rateValues = new float[kNumExps];
  l2_result_write_rateValues = new float[kNumExps];
  l2_total_read_rateValues = new float[kNumExps];
  sizeValues = new short[kNumExps];
  SetValues_dram_result_read_rate();
  SetValues_dram_result_write_rate();
  SetValues_dram_total_read_rate();
  SetValues_l1_result_read_rate();
  SetValues_l1_result_write_rate();
  SetValues_l2_result_read_rate();
  SetValues_l2_result_write_rate();
  SetValues_l2_total_read_rate();
  SetValues_size();
}

// Frees the nine value arrays and the reward model last built by GetPVModel.
GPU_COMPOSED_PHYSICAL_STUDYSetStudy::~GPU_COMPOSED_PHYSICAL_STUDYSetStudy() {
  delete[] dram_result_read_rateValues;
  delete[] dram_result_write_rateValues;
  delete[] dram_total_read_rateValues;
  delete[] l1_result_read_rateValues;
  delete[] l1_result_write_rateValues;
  delete[] l2_result_read_rateValues;
  delete[] l2_result_write_rateValues;
  delete[] l2_total_read_rateValues;
  delete[] sizeValues;
  delete ThePVModel;
  ThePVModel = nullptr;
}

// Experiment 1 routes total-memory reads to L2 and result-memory reads and
// writes to L1, over a program of 13 instructions.
void GPU_COMPOSED_PHYSICAL_STUDYSetStudy::SetValues_dram_result_read_rate() {
  dram_result_read_rateValues[0] = 0.0f;
}
void GPU_COMPOSED_PHYSICAL_STUDYSetStudy::SetValues_dram_result_write_rate() {
  dram_result_write_rateValues[0] = 0.0f;
}
void GPU_COMPOSED_PHYSICAL_STUDYSetStudy::SetValues_dram_total_read_rate() {
  dram_total_read_rateValues[0] = 0.0f;
}
void GPU_COMPOSED_PHYSICAL_STUDYSetStudy::SetValues_l1_result_read_rate() {
  l1_result_read_rateValues[0] = 1.0f;
}
void GPU_COMPOSED_PHYSICAL_STUDYSetStudy::SetValues_l1_result_write_rate() {
  l1_result_write_rateValues[0] = 1.0f;
}
void GPU_COMPOSED_PHYSICAL_STUDYSetStudy::SetValues_l2_result_read_rate() {
  l2_result_read_rateValues[0] = 0.0f;
}
void GPU_COMPOSED_PHYSICAL_STUDYSetStudy::SetValues_l2_result_write_rate() {
  l2_result_write_rateValues[0] = 0.0f;
}
void GPU_COMPOSED_PHYSICAL_STUDYSetStudy::SetValues_l2_total_read_rate() {
  l2_total_read_rateValues[0] = 1.0f;
}
void GPU_COMPOSED_PHYSICAL_STUDYSetStudy::SetValues_size() { sizeValues[0] = 13; }

bool GPU_COMPOSED_PHYSICAL_STUDYSetStudy::IsExperiment(int expNum) const {
  // The sign test runs first, so the cast to vulong only sees non-negative numbers. With NumExps
  // 1: -1 fails the first test, 1 fails the second and 0 passes.
  return expNum >= 0 && static_cast<vulong>(expNum) < NumExps;
}

// Clearing the pointer before new means a throwing constructor leaves no dangling pointer for the
// destructor to delete again.
PVModel* GPU_COMPOSED_PHYSICAL_STUDYSetStudy::GetPVModel(bool expandTimeArrays) {
  delete ThePVModel;
  ThePVModel = nullptr;
  ThePVModel = new GPU_COMPOSED_PHYSICAL_REWARDPVModel(expandTimeArrays);
  return ThePVModel;
}

void GPU_COMPOSED_PHYSICAL_STUDYSetStudy::SetGVs(int expNum) {
  // The value arrays hold one entry per experiment: never read past them.
  if (!IsExperiment(expNum)) {
    std::cerr << "!! GPU_COMPOSED_PHYSICAL_STUDYSetStudy::SetGVs: Experiment number " << expNum
              << " does not exist (experiments are numbered from 0 to " << NumExps - 1 << ")."
              << std::endl;
    return;
  }
  SetGvValue(dram_result_read_rate, dram_result_read_rateValues[expNum]);
  SetGvValue(dram_result_write_rate, dram_result_write_rateValues[expNum]);
  SetGvValue(dram_total_read_rate, dram_total_read_rateValues[expNum]);
  SetGvValue(l1_result_read_rate, l1_result_read_rateValues[expNum]);
  SetGvValue(l1_result_write_rate, l1_result_write_rateValues[expNum]);
  SetGvValue(l2_result_read_rate, l2_result_read_rateValues[expNum]);
  SetGvValue(l2_result_write_rate, l2_result_write_rateValues[expNum]);
  SetGvValue(l2_total_read_rate, l2_total_read_rateValues[expNum]);
  SetGvValue(size, sizeValues[expNum]);
}

void GPU_COMPOSED_PHYSICAL_STUDYSetStudy::PrintGlobalValues(int expNum) {
  if (NumGVs == 0) {
    std::cout << "There are no global variables." << std::endl;
    return;
  }
  // Printing starts by loading the experiment's values, so any change made by OverrideGVValue is
  // overwritten and not shown.
  SetGVs(expNum);
  if (!IsExperiment(expNum)) return;  // SetGVs has said why
  std::cout << "The Global Variable values for experiment " << GetExpName(expNum) << " are:"
            << std::endl;
  for (int i = 0; i < kSizeIndex; i++)
    std::cout << kNames[i] << '\t' << kTypes[i] << '\t' << static_cast<float>(*kFloats[i])
              << std::endl;
  std::cout << kNames[kSizeIndex] << '\t' << kTypes[kSizeIndex] << '\t'
            << static_cast<short>(size) << std::endl;
}

// Returns the live object's address, a Short for size and a Float otherwise; the caller must read
// it according to the name's kTypes entry.
void* GPU_COMPOSED_PHYSICAL_STUDYSetStudy::GetGVValue(char* TheGVName) {
  int i = IndexOf(TheGVName);
  if (i == kSizeIndex) return &size;
  if (i >= 0) return kFloats[i];
  std::cerr << "!! GPU_COMPOSED_PHYSICAL_STUDYSetStudy::GetGVValue: Global Variable "
            << (TheGVName != nullptr ? TheGVName : "") << " does not exist." << std::endl;
  return nullptr;
}

void GPU_COMPOSED_PHYSICAL_STUDYSetStudy::OverrideGVValue(char* TheGVName, void* TheGVValue) {
  int i = IndexOf(TheGVName);
  if (i < 0) {
    std::cerr << "!! GPU_COMPOSED_PHYSICAL_STUDYSetStudy::OverrideGVValue: Global Variable "
              << (TheGVName != nullptr ? TheGVName : "") << " does not exist." << std::endl;
    return;
  }
  // A null value is ignored silently, but only after the name has passed the check.
  if (TheGVValue == nullptr) return;
  if (i == kSizeIndex) {
    short value;
    // memcpy reads exactly sizeof(short) or sizeof(float) bytes, whatever the pointer's alignment.
    // Example: a float 0.5 given for "l1_result_write_rate" lands in kFloats[4].
    std::memcpy(&value, TheGVValue, sizeof value);
    SetGvValue(size, value);
  } else {
    float value;
    std::memcpy(&value, TheGVValue, sizeof value);
    SetGvValue(*kFloats[i], value);
  }
}
