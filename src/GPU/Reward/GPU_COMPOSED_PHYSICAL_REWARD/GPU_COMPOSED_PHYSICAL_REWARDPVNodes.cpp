#include "GPU/Reward/GPU_COMPOSED_PHYSICAL_REWARD/GPU_COMPOSED_PHYSICAL_REWARDPVNodes.h"

#include <initializer_list>
#include <type_traits>

namespace {

// The table of an impulse's typed submodel pointers, in their order. The
// framework writes each instance through entry j into the j-th pointer; the
// submodel classes derive from BaseModelClass alone, so the two pointer
// types share their representation.
template <class... Models>
BaseModelClass*** ModelPointerTable(int* count, Models**... slots) {
  static_assert((std::is_base_of<BaseModelClass, Models>::value && ...),
                "a typed submodel pointer must point to a model");
  *count = static_cast<int>(sizeof...(Models));
  return new BaseModelClass**[sizeof...(Models)]{reinterpret_cast<BaseModelClass**>(slots)...};
}

// NumberOfWorkers fresh objects of the impulse's class; nothing is copied
// from the prototype. If one cannot be made, those already made are freed
// before the failure passes on.
template <class Impulse>
ImpulseNodeClass** MakeWorkerCopies(int NumberOfWorkers) {
  int n = NumberOfWorkers > 0 ? NumberOfWorkers : 0;
  ImpulseNodeClass** copies = new ImpulseNodeClass*[n]();
  int made = 0;
  try {
    for (; made < n; made++) copies[made] = new Impulse();
  } catch (...) {
    for (int k = 0; k < made; k++) delete copies[k];
    delete[] copies;
    throw;
  }
  return copies;
}

void ReleaseWorkerCopies(ImpulseNodeClass** copies, int length) {
  for (int k = 0; k < length; k++) delete copies[k];
  // Also an array of no entries (CreateImpulseWorkerList(0)) is released.
  delete[] copies;
}

// Rate workers (none in this model): each worker's name, then the worker.
void ReleaseRateWorkers(PerformanceVariableNode& node) {
  if (node.WorkerList == nullptr) return;
  for (int w = 0; w < node.NumberOfWorkers; w++) {
    PerformanceVariableWorker* worker = node.WorkerList[w];
    if (worker == nullptr) continue;
    delete[] worker->Name;
    worker->Name = nullptr;
    delete worker;
    node.WorkerList[w] = nullptr;
  }
}

// One impulse registration: the action, the submodel that holds it, the
// prototype, and (clock_cycles only) the further submodels it depends on.
struct ImpulseBinding {
  const char* action;
  const char* model;
  ImpulseNodeClass* impulse;
  std::initializer_list<const char*> dependencies;
};

// The generated constructor's steps: the node's composed-model pointer, one
// time point with the window [0, 1], no rate rewards, then each impulse in
// member order, each followed at once by its model dependencies.
void DefineVariable(PerformanceVariableNode& node, GPU_PHYSICALRJ** composed, const char* name,
                    int timeindex, std::initializer_list<ImpulseBinding> impulses) {
  node.TheModelPtr = reinterpret_cast<BaseModelClass**>(composed);
  double startpts[1] = {0.0};
  double stoppts[1] = {1.0};
  node.Initialize(name, INTERVAL_OF_TIME, 1, startpts, stoppts, timeindex,
                  static_cast<int>(impulses.size()), 0, 0);
  for (const ImpulseBinding& b : impulses) {
    node.AddImpulse(b.action, b.model, b.impulse);
    for (const char* other : b.dependencies) node.AddImpulseModelDependency(other, b.impulse);
  }
}

}  // namespace

// The generated operations of one impulse class: its typed pointers as
// declared, the constant it earns per firing, its worker copies.
#define GPU_IMPULSE_OPERATIONS(CLASS, VALUE, ...)                                  \
  CLASS::CLASS() : ImpulseWorkerList(nullptr), ImpulseWorkerListLength(0) {        \
    TheModelPtr = ModelPointerTable(&NumberOfModelDependencies, __VA_ARGS__);      \
  }                                                                                \
  CLASS::~CLASS() {                                                                \
    delete[] TheModelPtr;                                                          \
    TheModelPtr = nullptr;                                                         \
    ReleaseWorkerCopies(ImpulseWorkerList, ImpulseWorkerListLength);               \
  }                                                                                \
  double CLASS::Impulse_Function(double) { return VALUE; }                         \
  ImpulseNodeClass** CLASS::CreateImpulseWorkerList(int NumberOfWorkers) {         \
    /* Called once per prototype, by the node that binds it. */                  \
    ImpulseWorkerList = MakeWorkerCopies<CLASS>(NumberOfWorkers);                  \
    ImpulseWorkerListLength = NumberOfWorkers > 0 ? NumberOfWorkers : 0;           \
    return ImpulseWorkerList;                                                      \
  }

// The generated operations of one node class that have no values of their own.
#define GPU_NODE_OPERATIONS(CLASS)                                  \
  CLASS::~CLASS() { ReleaseRateWorkers(*this); }                    \
  void CLASS::CreateWorkerList() {}

// ---------------------------------------------------------------- 0 token_game

GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV0Impulse0, 1.0, &COMPUTE_UNIT)
GPU_NODE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV0)

GPU_COMPOSED_PHYSICAL_REWARDPV0::GPU_COMPOSED_PHYSICAL_REWARDPV0(int timeindex) {
  DefineVariable(*this, &TheGPU_PHYSICALRJ, "token_game", timeindex,
                 {{"DISPATCHER", "COMPUTE_UNIT", &Impulse0, {}}});
}

// -------------------------------------------------------------- 1 clock_cycles
// Cycles per operation: DRAM read 300, DRAM write 200, L2 read 600, L2 write
// 175, L1 read or write 32, compute 26, dispatch 1; good and corrupted data
// cost the same.

#define GPU_CLOCK_DRAM &DRAM, &COMPUTE_UNIT, &L2_CACHE, &L1_CACHE
#define GPU_CLOCK_L2 &L2_CACHE, &COMPUTE_UNIT, &DRAM, &L1_CACHE
#define GPU_CLOCK_L1 &L1_CACHE, &COMPUTE_UNIT, &DRAM, &L2_CACHE
#define GPU_CLOCK_CU &COMPUTE_UNIT, &DRAM, &L2_CACHE, &L1_CACHE

GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse0, 300.0, GPU_CLOCK_DRAM)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse1, 175.0, GPU_CLOCK_L2)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse2, 200.0, GPU_CLOCK_DRAM)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse3, 32.0, GPU_CLOCK_L1)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse4, 32.0, GPU_CLOCK_L1)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse5, 32.0, GPU_CLOCK_L1)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse6, 200.0, GPU_CLOCK_DRAM)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse7, 300.0, GPU_CLOCK_DRAM)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse8, 26.0, GPU_CLOCK_CU)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse9, 175.0, GPU_CLOCK_L2)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse10, 600.0, GPU_CLOCK_L2)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse11, 1.0, GPU_CLOCK_CU)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse12, 26.0, GPU_CLOCK_CU)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse13, 32.0, GPU_CLOCK_L1)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse14, 600.0, GPU_CLOCK_L2)
GPU_NODE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV1)

#undef GPU_CLOCK_DRAM
#undef GPU_CLOCK_L2
#undef GPU_CLOCK_L1
#undef GPU_CLOCK_CU

GPU_COMPOSED_PHYSICAL_REWARDPV1::GPU_COMPOSED_PHYSICAL_REWARDPV1(int timeindex) {
  // Each impulse names all four of the compute unit and the memory cells,
  // its action's submodel first, then the others in the order COMPUTE_UNIT,
  // DRAM, L2_CACHE, L1_CACHE.
  DefineVariable(
      *this, &TheGPU_PHYSICALRJ, "clock_cycles", timeindex,
      {{"READ_FROM_case1", "DRAM", &Impulse0, {"COMPUTE_UNIT", "L2_CACHE", "L1_CACHE"}},
       {"WRITE_WITH_KO_DATA", "L2_CACHE", &Impulse1, {"COMPUTE_UNIT", "DRAM", "L1_CACHE"}},
       {"WRITE_WITH_OK_DATA", "DRAM", &Impulse2, {"COMPUTE_UNIT", "L2_CACHE", "L1_CACHE"}},
       {"WRITE_WITH_KO_DATA", "L1_CACHE", &Impulse3, {"COMPUTE_UNIT", "DRAM", "L2_CACHE"}},
       {"WRITE_WITH_OK_DATA", "L1_CACHE", &Impulse4, {"COMPUTE_UNIT", "DRAM", "L2_CACHE"}},
       {"READ_FROM_case2", "L1_CACHE", &Impulse5, {"COMPUTE_UNIT", "DRAM", "L2_CACHE"}},
       {"WRITE_WITH_KO_DATA", "DRAM", &Impulse6, {"COMPUTE_UNIT", "L2_CACHE", "L1_CACHE"}},
       {"READ_FROM_case2", "DRAM", &Impulse7, {"COMPUTE_UNIT", "L2_CACHE", "L1_CACHE"}},
       {"COMPUTE_WITH_OK_DATA", "COMPUTE_UNIT", &Impulse8, {"DRAM", "L2_CACHE", "L1_CACHE"}},
       {"WRITE_WITH_OK_DATA", "L2_CACHE", &Impulse9, {"COMPUTE_UNIT", "DRAM", "L1_CACHE"}},
       {"READ_FROM_case1", "L2_CACHE", &Impulse10, {"COMPUTE_UNIT", "DRAM", "L1_CACHE"}},
       {"DISPATCHER", "COMPUTE_UNIT", &Impulse11, {"DRAM", "L2_CACHE", "L1_CACHE"}},
       {"COMPUTE_WITH_KO_DATA", "COMPUTE_UNIT", &Impulse12, {"DRAM", "L2_CACHE", "L1_CACHE"}},
       {"READ_FROM_case1", "L1_CACHE", &Impulse13, {"COMPUTE_UNIT", "DRAM", "L2_CACHE"}},
       {"READ_FROM_case2", "L2_CACHE", &Impulse14, {"COMPUTE_UNIT", "DRAM", "L1_CACHE"}}});
}

// ------------------------------------------------------------- 2 output_writes

GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV2Impulse0, 1.0, &OUTPUT_MEMORY_PHYSICAL)
GPU_NODE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV2)

GPU_COMPOSED_PHYSICAL_REWARDPV2::GPU_COMPOSED_PHYSICAL_REWARDPV2(int timeindex) {
  DefineVariable(*this, &TheGPU_PHYSICALRJ, "output_writes", timeindex,
                 {{"WRITE_TO", "OUTPUT_MEMORY_PHYSICAL", &Impulse0, {}}});
}

// ------------------------------------------------------------- 3 result_writes

GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV3Impulse0, 1.0, &RESULT_MEMORY_MODEL_PHYSICAL)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV3Impulse1, 1.0, &RESULT_MEMORY_MODEL_PHYSICAL)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV3Impulse2, 1.0, &RESULT_MEMORY_MODEL_PHYSICAL)
GPU_NODE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV3)

GPU_COMPOSED_PHYSICAL_REWARDPV3::GPU_COMPOSED_PHYSICAL_REWARDPV3(int timeindex) {
  DefineVariable(*this, &TheGPU_PHYSICALRJ, "result_writes", timeindex,
                 {{"WRITE_TO_case1", "RESULT_MEMORY_MODEL_PHYSICAL", &Impulse0, {}},
                  {"WRITE_TO_case2", "RESULT_MEMORY_MODEL_PHYSICAL", &Impulse1, {}},
                  {"WRITE_TO_case3", "RESULT_MEMORY_MODEL_PHYSICAL", &Impulse2, {}}});
}

// -------------------------------------------------------------- 4 result_reads

GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV4Impulse0, 1.0, &RESULT_MEMORY_MODEL_PHYSICAL)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV4Impulse1, 1.0, &RESULT_MEMORY_MODEL_PHYSICAL)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV4Impulse2, 1.0, &RESULT_MEMORY_MODEL_PHYSICAL)
GPU_NODE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV4)

GPU_COMPOSED_PHYSICAL_REWARDPV4::GPU_COMPOSED_PHYSICAL_REWARDPV4(int timeindex) {
  DefineVariable(*this, &TheGPU_PHYSICALRJ, "result_reads", timeindex,
                 {{"READ_FROM_case1", "RESULT_MEMORY_MODEL_PHYSICAL", &Impulse0, {}},
                  {"READ_FROM_case2", "RESULT_MEMORY_MODEL_PHYSICAL", &Impulse1, {}},
                  {"READ_FROM_case3", "RESULT_MEMORY_MODEL_PHYSICAL", &Impulse2, {}}});
}

// --------------------------------------------------------------- 5 total_reads

GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV5Impulse0, 1.0, &TOTAL_MEMORY_MODEL_PHYSICAL)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV5Impulse1, 1.0, &TOTAL_MEMORY_MODEL_PHYSICAL)
GPU_NODE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV5)

GPU_COMPOSED_PHYSICAL_REWARDPV5::GPU_COMPOSED_PHYSICAL_REWARDPV5(int timeindex) {
  DefineVariable(*this, &TheGPU_PHYSICALRJ, "total_reads", timeindex,
                 {{"READ_FROM_case1", "TOTAL_MEMORY_MODEL_PHYSICAL", &Impulse0, {}},
                  {"READ_FROM_case2", "TOTAL_MEMORY_MODEL_PHYSICAL", &Impulse1, {}}});
}

// ------------------------------------------------ 6 to 11: the memory cells
// Each cell reads with good data (READ_FROM_case1) or corrupted data
// (READ_FROM_case2) and stores a good or a corrupted result.

GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV6Impulse0, 1.0, &DRAM)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV6Impulse1, 1.0, &DRAM)
GPU_NODE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV6)

GPU_COMPOSED_PHYSICAL_REWARDPV6::GPU_COMPOSED_PHYSICAL_REWARDPV6(int timeindex) {
  DefineVariable(*this, &TheGPU_PHYSICALRJ, "dram_reads", timeindex,
                 {{"READ_FROM_case1", "DRAM", &Impulse0, {}},
                  {"READ_FROM_case2", "DRAM", &Impulse1, {}}});
}

GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV7Impulse0, 1.0, &DRAM)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV7Impulse1, 1.0, &DRAM)
GPU_NODE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV7)

GPU_COMPOSED_PHYSICAL_REWARDPV7::GPU_COMPOSED_PHYSICAL_REWARDPV7(int timeindex) {
  DefineVariable(*this, &TheGPU_PHYSICALRJ, "dram_writes", timeindex,
                 {{"WRITE_WITH_OK_DATA", "DRAM", &Impulse0, {}},
                  {"WRITE_WITH_KO_DATA", "DRAM", &Impulse1, {}}});
}

GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV8Impulse0, 1.0, &L2_CACHE)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV8Impulse1, 1.0, &L2_CACHE)
GPU_NODE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV8)

GPU_COMPOSED_PHYSICAL_REWARDPV8::GPU_COMPOSED_PHYSICAL_REWARDPV8(int timeindex) {
  DefineVariable(*this, &TheGPU_PHYSICALRJ, "l2_reads", timeindex,
                 {{"READ_FROM_case1", "L2_CACHE", &Impulse0, {}},
                  {"READ_FROM_case2", "L2_CACHE", &Impulse1, {}}});
}

GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV9Impulse0, 1.0, &L2_CACHE)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV9Impulse1, 1.0, &L2_CACHE)
GPU_NODE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV9)

GPU_COMPOSED_PHYSICAL_REWARDPV9::GPU_COMPOSED_PHYSICAL_REWARDPV9(int timeindex) {
  DefineVariable(*this, &TheGPU_PHYSICALRJ, "l2_writes", timeindex,
                 {{"WRITE_WITH_OK_DATA", "L2_CACHE", &Impulse0, {}},
                  {"WRITE_WITH_KO_DATA", "L2_CACHE", &Impulse1, {}}});
}

GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV10Impulse0, 1.0, &L1_CACHE)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV10Impulse1, 1.0, &L1_CACHE)
GPU_NODE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV10)

GPU_COMPOSED_PHYSICAL_REWARDPV10::GPU_COMPOSED_PHYSICAL_REWARDPV10(int timeindex) {
  DefineVariable(*this, &TheGPU_PHYSICALRJ, "l1_reads", timeindex,
                 {{"READ_FROM_case1", "L1_CACHE", &Impulse0, {}},
                  {"READ_FROM_case2", "L1_CACHE", &Impulse1, {}}});
}

GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV11Impulse0, 1.0, &L1_CACHE)
GPU_IMPULSE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV11Impulse1, 1.0, &L1_CACHE)
GPU_NODE_OPERATIONS(GPU_COMPOSED_PHYSICAL_REWARDPV11)

GPU_COMPOSED_PHYSICAL_REWARDPV11::GPU_COMPOSED_PHYSICAL_REWARDPV11(int timeindex) {
  DefineVariable(*this, &TheGPU_PHYSICALRJ, "l1_writes", timeindex,
                 {{"WRITE_WITH_OK_DATA", "L1_CACHE", &Impulse0, {}},
                  {"WRITE_WITH_KO_DATA", "L1_CACHE", &Impulse1, {}}});
}
