/*
 * Tables of what the GPU reward model must contain, written by hand so tests can compare the
 * generated model against them. There are twelve variables with their impulse counts, and 37
 * impulse rows; each row names an action, the submodel that owns it, the constant value the
 * impulse returns, and the submodels it depends on. The tables are function-local statics, built
 * on first call and returned by reference. Instance turns the model names in the rows into the
 * composed model's submodel pointers. GpuRewardModelFixture creates the study and sets experiment
 * 0's values. Build then makes the reward model and fills rj, which Instance needs.
 */
#ifndef GPU_REWARD_CATALOGUE_H
#define GPU_REWARD_CATALOGUE_H

#include <string>
#include <vector>

#include "GPU/Composed/GPU_PHYSICAL/GPU_PHYSICALRJ.h"
#include "Performance_Variables/PVModel.h"
#include "Study/BaseStudyClass.h"
#include "Study/StudyEntryPoints.h"

// What the GPU reward model is made of, written out independently of its code.

struct NodeRow {
  const char* name;
  // This is the expected NumberOfImpulses of the variable. The twelve entries sum to 37, the size
  // of Impulses().
  int impulses;
};

// Rows are in variable order: entry p describes the node at position p of the PV list, the same
// order as the GpuVariable enum.
inline const std::vector<NodeRow>& Nodes() {
  static const std::vector<NodeRow> rows = {
      {"token_game", 1},  {"clock_cycles", 15}, {"output_writes", 1}, {"result_writes", 3},
      {"result_reads", 3}, {"total_reads", 2},   {"dram_reads", 2},    {"dram_writes", 2},
      {"l2_reads", 2},    {"l2_writes", 2},     {"l1_reads", 2},      {"l1_writes", 2}};
  return rows;
}

struct ImpulseRow {
  // pv indexes Nodes(), and impulse is the slot within that variable's impulse lists. Rows are
  // sorted by this pair.
  int pv;
  int impulse;
  const char* action;
  const char* model;
  // This is the constant that Impulse_Function must return at any time: the cycle cost for
  // clock_cycles (for example 600 for an L2 read) and 1.0 for the counting variables.
  double value;
  // Every submodel the impulse names, the action's first.
  std::vector<std::string> models;
};

inline const std::vector<ImpulseRow>& Impulses() {
  // These are the dependency lists for variable 1. The action's own submodel comes first, then the
  // other three of COMPUTE_UNIT, DRAM, L2_CACHE and L1_CACHE in that fixed order.
  static const std::vector<std::string> dram = {"DRAM", "COMPUTE_UNIT", "L2_CACHE", "L1_CACHE"};
  static const std::vector<std::string> l2 = {"L2_CACHE", "COMPUTE_UNIT", "DRAM", "L1_CACHE"};
  static const std::vector<std::string> l1 = {"L1_CACHE", "COMPUTE_UNIT", "DRAM", "L2_CACHE"};
  static const std::vector<std::string> cu = {"COMPUTE_UNIT", "DRAM", "L2_CACHE", "L1_CACHE"};
  // Rows follow the generated impulse numbering, which interleaves cells and kinds within variable
  // 1. A row's index in this vector is also its index into the test's list of slot readers, so
  // both must change together.
  static const std::vector<ImpulseRow> rows = {
      {0, 0, "DISPATCHER", "COMPUTE_UNIT", 1.0, {"COMPUTE_UNIT"}},
      {1, 0, "READ_FROM_case1", "DRAM", 300.0, dram},
      {1, 1, "WRITE_WITH_KO_DATA", "L2_CACHE", 175.0, l2},
      {1, 2, "WRITE_WITH_OK_DATA", "DRAM", 200.0, dram},
      {1, 3, "WRITE_WITH_KO_DATA", "L1_CACHE", 32.0, l1},
      {1, 4, "WRITE_WITH_OK_DATA", "L1_CACHE", 32.0, l1},
      {1, 5, "READ_FROM_case2", "L1_CACHE", 32.0, l1},
      {1, 6, "WRITE_WITH_KO_DATA", "DRAM", 200.0, dram},
      {1, 7, "READ_FROM_case2", "DRAM", 300.0, dram},
      {1, 8, "COMPUTE_WITH_OK_DATA", "COMPUTE_UNIT", 26.0, cu},
      {1, 9, "WRITE_WITH_OK_DATA", "L2_CACHE", 175.0, l2},
      {1, 10, "READ_FROM_case1", "L2_CACHE", 600.0, l2},
      {1, 11, "DISPATCHER", "COMPUTE_UNIT", 1.0, cu},
      {1, 12, "COMPUTE_WITH_KO_DATA", "COMPUTE_UNIT", 26.0, cu},
      {1, 13, "READ_FROM_case1", "L1_CACHE", 32.0, l1},
      {1, 14, "READ_FROM_case2", "L2_CACHE", 600.0, l2},
      {2, 0, "WRITE_TO", "OUTPUT_MEMORY_PHYSICAL", 1.0, {"OUTPUT_MEMORY_PHYSICAL"}},
      {3, 0, "WRITE_TO_case1", "RESULT_MEMORY_MODEL_PHYSICAL", 1.0, {"RESULT_MEMORY_MODEL_PHYSICAL"}},
      {3, 1, "WRITE_TO_case2", "RESULT_MEMORY_MODEL_PHYSICAL", 1.0, {"RESULT_MEMORY_MODEL_PHYSICAL"}},
      {3, 2, "WRITE_TO_case3", "RESULT_MEMORY_MODEL_PHYSICAL", 1.0, {"RESULT_MEMORY_MODEL_PHYSICAL"}},
      {4, 0, "READ_FROM_case1", "RESULT_MEMORY_MODEL_PHYSICAL", 1.0, {"RESULT_MEMORY_MODEL_PHYSICAL"}},
      {4, 1, "READ_FROM_case2", "RESULT_MEMORY_MODEL_PHYSICAL", 1.0, {"RESULT_MEMORY_MODEL_PHYSICAL"}},
      {4, 2, "READ_FROM_case3", "RESULT_MEMORY_MODEL_PHYSICAL", 1.0, {"RESULT_MEMORY_MODEL_PHYSICAL"}},
      {5, 0, "READ_FROM_case1", "TOTAL_MEMORY_MODEL_PHYSICAL", 1.0, {"TOTAL_MEMORY_MODEL_PHYSICAL"}},
      {5, 1, "READ_FROM_case2", "TOTAL_MEMORY_MODEL_PHYSICAL", 1.0, {"TOTAL_MEMORY_MODEL_PHYSICAL"}},
      {6, 0, "READ_FROM_case1", "DRAM", 1.0, {"DRAM"}},
      {6, 1, "READ_FROM_case2", "DRAM", 1.0, {"DRAM"}},
      {7, 0, "WRITE_WITH_OK_DATA", "DRAM", 1.0, {"DRAM"}},
      {7, 1, "WRITE_WITH_KO_DATA", "DRAM", 1.0, {"DRAM"}},
      {8, 0, "READ_FROM_case1", "L2_CACHE", 1.0, {"L2_CACHE"}},
      {8, 1, "READ_FROM_case2", "L2_CACHE", 1.0, {"L2_CACHE"}},
      {9, 0, "WRITE_WITH_OK_DATA", "L2_CACHE", 1.0, {"L2_CACHE"}},
      {9, 1, "WRITE_WITH_KO_DATA", "L2_CACHE", 1.0, {"L2_CACHE"}},
      {10, 0, "READ_FROM_case1", "L1_CACHE", 1.0, {"L1_CACHE"}},
      {10, 1, "READ_FROM_case2", "L1_CACHE", 1.0, {"L1_CACHE"}},
      {11, 0, "WRITE_WITH_OK_DATA", "L1_CACHE", 1.0, {"L1_CACHE"}},
      {11, 1, "WRITE_WITH_KO_DATA", "L1_CACHE", 1.0, {"L1_CACHE"}}};
  return rows;
}

// The composed model's instance of a submodel, by its model name.
inline BaseModelClass* Instance(GPU_PHYSICALRJ* rj, const std::string& model) {
  // A name not listed gives nullptr. Callers that dereference the result rely on every catalogue
  // model name being one of these seven.
  if (model == "COMPUTE_UNIT") return rj->COMPUTE_UNIT;
  if (model == "TOTAL_MEMORY_MODEL_PHYSICAL") return rj->TOTAL_MEMORY_MODEL_PHYSICAL;
  if (model == "DRAM") return rj->DRAM;
  if (model == "OUTPUT_MEMORY_PHYSICAL") return rj->OUTPUT_MEMORY_PHYSICAL;
  if (model == "RESULT_MEMORY_MODEL_PHYSICAL") return rj->RESULT_MEMORY_MODEL_PHYSICAL;
  if (model == "L2_CACHE") return rj->L2_CACHE;
  if (model == "L1_CACHE") return rj->L1_CACHE;
  return nullptr;
}

// The reward model as the engine gets it: the study sets experiment 0's
// values (and any changes a test makes), then builds the model. Once per
// process: the node ids come from a counter that is never reset.
class GpuRewardModelFixture {
 public:
  // SetGVs(0) runs before any Build, so the global variables hold experiment 0's values when the
  // nodes are made. A test may change them between construction and Build.
  GpuRewardModelFixture() : study(GenerateStudy()) { study->SetGVs(0); }
  // The fixture is a plain local in each test, so the study is torn down when the test ends.
  ~GpuRewardModelFixture() { DestructStudy(); }

  // expandTimeArrays is passed straight to GetPVModel. The static_cast assumes the study builds
  // its reward model on a GPU_PHYSICALRJ.
  PVModel* Build(bool expandTimeArrays = true) {
    model = study->GetPVModel(expandTimeArrays);
    rj = static_cast<GPU_PHYSICALRJ*>(model->TheModel);
    return model;
  }

  BaseStudyClass* study;
  // model and rj stay null until Build is called.
  PVModel* model = nullptr;
  GPU_PHYSICALRJ* rj = nullptr;
};

#endif
