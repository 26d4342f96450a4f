#ifndef GPU_COMPOSED_PHYSICAL_REWARDPVMODEL_H
#define GPU_COMPOSED_PHYSICAL_REWARDPVMODEL_H

#include "Performance_Variables/PVModel.h"

// The GPU reward model: builds and owns the composed model GPU_PHYSICALRJ and
// measures its twelve performance variables, variable n at position n.
// Built once per process (the nodes' ids come from a counter that is never
// reset), after the study has set the global variables.
class GPU_COMPOSED_PHYSICAL_REWARDPVModel : public PVModel {
 public:
  explicit GPU_COMPOSED_PHYSICAL_REWARDPVModel(bool expandTimeArrays);
  ~GPU_COMPOSED_PHYSICAL_REWARDPVModel() override;

  static constexpr int NumberOfVariables = 12;

 protected:
  // Variable pvindex (0 to 11) at time point timeindex; null for any other pvindex.
  PerformanceVariableNode* createPVNode(int pvindex, int timeindex) override;
};

#endif
