/*
 * Builds the GPU reward model on top of a fresh GPU_PHYSICALRJ. The constructor creates the
 * composed model, names it, sets the state mode, builds the list of performance variables and
 * initialises. createPVNode maps each variable index to its node class.
 */
#include "GPU/Reward/GPU_COMPOSED_PHYSICAL_REWARD/GPU_COMPOSED_PHYSICAL_REWARDPVModel.h"

#include "GPU/Composed/GPU_PHYSICAL/GPU_PHYSICALRJ.h"
#include "GPU/Reward/GPU_COMPOSED_PHYSICAL_REWARD/GPU_COMPOSED_PHYSICAL_REWARDPVNodes.h"

GPU_COMPOSED_PHYSICAL_REWARDPVModel::GPU_COMPOSED_PHYSICAL_REWARDPVModel(bool expandTimeArrays) {
  // TheModel is set before CreatePVList and Initialize run.
  TheModel = new GPU_PHYSICALRJ();
  DefineName("GPU_COMPOSED_PHYSICAL_REWARDPVModel");
  StateMode = 1;  // the state vector carries the last fired action
  // The list is sized by NumberOfVariables, which is 12.
  CreatePVList(NumberOfVariables, expandTimeArrays);
  Initialize();
}

// The PVModel part deletes the nodes, then the composed model.
GPU_COMPOSED_PHYSICAL_REWARDPVModel::~GPU_COMPOSED_PHYSICAL_REWARDPVModel() {}

PerformanceVariableNode* GPU_COMPOSED_PHYSICAL_REWARDPVModel::createPVNode(int pvindex,
                                                                           int timeindex) {
  // The index selects the node class directly: for example, pvindex 5 gives PV5 at the given time
  // point.
  switch (pvindex) {
    case 0:
      return new GPU_COMPOSED_PHYSICAL_REWARDPV0(timeindex);
    case 1:
      return new GPU_COMPOSED_PHYSICAL_REWARDPV1(timeindex);
    case 2:
      return new GPU_COMPOSED_PHYSICAL_REWARDPV2(timeindex);
    case 3:
      return new GPU_COMPOSED_PHYSICAL_REWARDPV3(timeindex);
    case 4:
      return new GPU_COMPOSED_PHYSICAL_REWARDPV4(timeindex);
    case 5:
      return new GPU_COMPOSED_PHYSICAL_REWARDPV5(timeindex);
    case 6:
      return new GPU_COMPOSED_PHYSICAL_REWARDPV6(timeindex);
    case 7:
      return new GPU_COMPOSED_PHYSICAL_REWARDPV7(timeindex);
    case 8:
      return new GPU_COMPOSED_PHYSICAL_REWARDPV8(timeindex);
    case 9:
      return new GPU_COMPOSED_PHYSICAL_REWARDPV9(timeindex);
    case 10:
      return new GPU_COMPOSED_PHYSICAL_REWARDPV10(timeindex);
    case 11:
      return new GPU_COMPOSED_PHYSICAL_REWARDPV11(timeindex);
    // Any index outside 0 to 11, such as 12 or -1, gives null.
    default:
      return nullptr;
  }
}
