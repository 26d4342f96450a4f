/*
 * Declares, through two macros, the impulse classes and node classes of twelve performance
 * variables. Each impulse class derives from IntervalOfTimeImpulse, supplies the impulse value and
 * a factory for its worker copies, and owns the worker array that factory makes. Its public typed
 * submodel pointers are laid out so that TheModelPtr can reach them by position. Each node class
 * derives from PerformanceVariableNode, holds the composed-model pointer and its impulse
 * prototypes as members, and builds their workers in CreateWorkerList. Every helper macro is
 * undefined at the end, so none of them reaches files that include this header.
 */
#ifndef GPU_COMPOSED_PHYSICAL_REWARDPVNODES_H
#define GPU_COMPOSED_PHYSICAL_REWARDPVNODES_H

#include "GPU/Composed/GPU_PHYSICAL/GPU_PHYSICALRJ.h"
#include "Performance_Variables/IntervalOfTimeImpulse.h"
#include "Performance_Variables/PerformanceVariableNode.h"

// The twelve performance variables of the GPU reward model and their 37
// impulse rewards. Every variable counts impulses over the window [0, 1].
//
// Each node class holds its impulse classes by value: those members are the
// prototypes that the node registers. When the reward model binds its
// variables, each prototype makes its worker copies (one per combination of
// submodel instances, one in this model); only the copies accumulate.

// One impulse class. POINTERS declares its typed submodel pointers, the
// submodel that holds the impulse's action first; the framework fills them in
// each worker copy through TheModelPtr, whose entry j is the address of the
// j-th pointer. Nothing here reads them.
#define GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(CLASS, POINTERS)              \
  class CLASS : public IntervalOfTimeImpulse {                                   \
   public:                                                                       \
    POINTERS                                                                     \
    CLASS();                                                                     \
    ~CLASS() override;                                                           \
    double Impulse_Function(double FiringTime) override;                         \
    ImpulseNodeClass** CreateImpulseWorkerList(int NumberOfWorkers) override;    \
    int GetImpulseWorkerListLength() const { return ImpulseWorkerListLength; }   \
                                                                                 \
   private:                                                                      \
    ImpulseNodeClass** ImpulseWorkerList; /* the worker copies, owned */         \
    int ImpulseWorkerListLength;                                                 \
  };

// One node class. IMPULSES declares the impulse prototypes Impulse0, ...
#define GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS(CLASS, IMPULSES)                 \
  class CLASS : public PerformanceVariableNode {                                 \
   public:                                                                       \
    GPU_PHYSICALRJ* TheGPU_PHYSICALRJ = nullptr; /* set through TheModelPtr */   \
    IMPULSES                                                                     \
    explicit CLASS(int timeindex);                                               \
    ~CLASS() override;                                                           \
    void CreateWorkerList() override;                                            \
  };

// Typed submodel pointers of the impulses with one model dependency.
#define GPU_ONE_MODEL(SUBMODEL) SUBMODEL##SAN* SUBMODEL = nullptr;

// The four of the clock-cycle impulses: the action's submodel first, then
// the other three in the order COMPUTE_UNIT, DRAM, L2_CACHE, L1_CACHE.
#define GPU_FOUR_MODELS(FIRST, SECOND, THIRD, FOURTH) \
  FIRST##SAN* FIRST = nullptr;                        \
  SECOND##SAN* SECOND = nullptr;                      \
  THIRD##SAN* THIRD = nullptr;                        \
  FOURTH##SAN* FOURTH = nullptr;
// Layout for an action in COMPUTE_UNIT: a COMPUTE_UNITSAN* member named COMPUTE_UNIT, then the
// DRAM, L2_CACHE and L1_CACHE pointers, each null until the framework fills the worker copy.
// TheModelPtr entry j addresses the j-th member, so entry 0 is the action's submodel. PV1 impulses
// 8, 11 and 12 use this layout. Swapping arguments here changes which submodel each entry reaches,
// so the order must match the impulse's j-th submodel name.
#define GPU_CLOCK_CU GPU_FOUR_MODELS(COMPUTE_UNIT, DRAM, L2_CACHE, L1_CACHE)
// DRAM comes first and the other three keep their fixed relative order, so entry 1 addresses
// COMPUTE_UNIT, entry 2 L2_CACHE and entry 3 L1_CACHE. PV1 impulses 0, 2, 6 and 7 use this layout.
#define GPU_CLOCK_DRAM GPU_FOUR_MODELS(DRAM, COMPUTE_UNIT, L2_CACHE, L1_CACHE)
// L2_CACHE comes first, followed by COMPUTE_UNIT, DRAM and L1_CACHE at entries 1 to 3. PV1
// impulses 1, 9, 10 and 14 use this layout. The four variants declare the same four members and
// differ only in their order, which is all that TheModelPtr sees.
#define GPU_CLOCK_L2 GPU_FOUR_MODELS(L2_CACHE, COMPUTE_UNIT, DRAM, L1_CACHE)
// L1_CACHE comes first, followed by COMPUTE_UNIT, DRAM and L2_CACHE at entries 1 to 3. PV1
// impulses 3, 4, 5 and 13 use this layout. Together the four variants cover all 15 clock-cycle
// impulses: 3 with COMPUTE_UNIT first and 4 with each of the others.
#define GPU_CLOCK_L1 GPU_FOUR_MODELS(L1_CACHE, COMPUTE_UNIT, DRAM, L2_CACHE)

// ---------------------------------------------------------------- 0 token_game
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV0Impulse0,
                                           GPU_ONE_MODEL(COMPUTE_UNIT))
GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV0,
                                        GPU_COMPOSED_PHYSICAL_REWARDPV0Impulse0 Impulse0;)

// -------------------------------------------------------------- 1 clock_cycles
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse0, GPU_CLOCK_DRAM)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse1, GPU_CLOCK_L2)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse2, GPU_CLOCK_DRAM)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse3, GPU_CLOCK_L1)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse4, GPU_CLOCK_L1)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse5, GPU_CLOCK_L1)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse6, GPU_CLOCK_DRAM)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse7, GPU_CLOCK_DRAM)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse8, GPU_CLOCK_CU)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse9, GPU_CLOCK_L2)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse10, GPU_CLOCK_L2)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse11, GPU_CLOCK_CU)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse12, GPU_CLOCK_CU)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse13, GPU_CLOCK_L1)
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse14, GPU_CLOCK_L2)
GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV1,
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse0 Impulse0;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse1 Impulse1;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse2 Impulse2;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse3 Impulse3;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse4 Impulse4;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse5 Impulse5;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse6 Impulse6;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse7 Impulse7;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse8 Impulse8;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse9 Impulse9;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse10 Impulse10;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse11 Impulse11;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse12 Impulse12;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse13 Impulse13;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV1Impulse14 Impulse14;)

// ------------------------------------------------------------- 2 output_writes
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV2Impulse0,
                                           GPU_ONE_MODEL(OUTPUT_MEMORY_PHYSICAL))
GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV2,
                                        GPU_COMPOSED_PHYSICAL_REWARDPV2Impulse0 Impulse0;)

// ------------------------------------------------------------- 3 result_writes
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV3Impulse0,
                                           GPU_ONE_MODEL(RESULT_MEMORY_MODEL_PHYSICAL))
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV3Impulse1,
                                           GPU_ONE_MODEL(RESULT_MEMORY_MODEL_PHYSICAL))
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV3Impulse2,
                                           GPU_ONE_MODEL(RESULT_MEMORY_MODEL_PHYSICAL))
GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV3,
                                        GPU_COMPOSED_PHYSICAL_REWARDPV3Impulse0 Impulse0;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV3Impulse1 Impulse1;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV3Impulse2 Impulse2;)

// -------------------------------------------------------------- 4 result_reads
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV4Impulse0,
                                           GPU_ONE_MODEL(RESULT_MEMORY_MODEL_PHYSICAL))
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV4Impulse1,
                                           GPU_ONE_MODEL(RESULT_MEMORY_MODEL_PHYSICAL))
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV4Impulse2,
                                           GPU_ONE_MODEL(RESULT_MEMORY_MODEL_PHYSICAL))
GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV4,
                                        GPU_COMPOSED_PHYSICAL_REWARDPV4Impulse0 Impulse0;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV4Impulse1 Impulse1;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV4Impulse2 Impulse2;)

// --------------------------------------------------------------- 5 total_reads
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV5Impulse0,
                                           GPU_ONE_MODEL(TOTAL_MEMORY_MODEL_PHYSICAL))
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV5Impulse1,
                                           GPU_ONE_MODEL(TOTAL_MEMORY_MODEL_PHYSICAL))
GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV5,
                                        GPU_COMPOSED_PHYSICAL_REWARDPV5Impulse0 Impulse0;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV5Impulse1 Impulse1;)

// ---------------------------------------------- 6 to 11: the memory cells' traffic
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV6Impulse0, GPU_ONE_MODEL(DRAM))
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV6Impulse1, GPU_ONE_MODEL(DRAM))
GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV6,
                                        GPU_COMPOSED_PHYSICAL_REWARDPV6Impulse0 Impulse0;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV6Impulse1 Impulse1;)

GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV7Impulse0, GPU_ONE_MODEL(DRAM))
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV7Impulse1, GPU_ONE_MODEL(DRAM))
GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV7,
                                        GPU_COMPOSED_PHYSICAL_REWARDPV7Impulse0 Impulse0;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV7Impulse1 Impulse1;)

GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV8Impulse0,
                                           GPU_ONE_MODEL(L2_CACHE))
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV8Impulse1,
                                           GPU_ONE_MODEL(L2_CACHE))
GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV8,
                                        GPU_COMPOSED_PHYSICAL_REWARDPV8Impulse0 Impulse0;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV8Impulse1 Impulse1;)

GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV9Impulse0,
                                           GPU_ONE_MODEL(L2_CACHE))
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV9Impulse1,
                                           GPU_ONE_MODEL(L2_CACHE))
GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV9,
                                        GPU_COMPOSED_PHYSICAL_REWARDPV9Impulse0 Impulse0;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV9Impulse1 Impulse1;)

GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV10Impulse0,
                                           GPU_ONE_MODEL(L1_CACHE))
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV10Impulse1,
                                           GPU_ONE_MODEL(L1_CACHE))
GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV10,
                                        GPU_COMPOSED_PHYSICAL_REWARDPV10Impulse0 Impulse0;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV10Impulse1 Impulse1;)

GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV11Impulse0,
                                           GPU_ONE_MODEL(L1_CACHE))
GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV11Impulse1,
                                           GPU_ONE_MODEL(L1_CACHE))
GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS(GPU_COMPOSED_PHYSICAL_REWARDPV11,
                                        GPU_COMPOSED_PHYSICAL_REWARDPV11Impulse0 Impulse0;
                                        GPU_COMPOSED_PHYSICAL_REWARDPV11Impulse1 Impulse1;)

#undef GPU_CLOCK_CU
#undef GPU_CLOCK_DRAM
#undef GPU_CLOCK_L2
#undef GPU_CLOCK_L1
#undef GPU_FOUR_MODELS
#undef GPU_ONE_MODEL
#undef GPU_COMPOSED_PHYSICAL_REWARD_NODE_CLASS
#undef GPU_COMPOSED_PHYSICAL_REWARD_IMPULSE_CLASS

#endif
