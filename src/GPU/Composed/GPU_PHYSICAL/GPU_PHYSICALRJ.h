#ifndef GPU_PHYSICALRJ_H
#define GPU_PHYSICALRJ_H

#include "BaseClasses/SAN/Place.h"
#include "Composer/Join.h"

#include "GPU/Atomic/COMPUTE_UNIT/COMPUTE_UNITSAN.h"
#include "GPU/Atomic/TOTAL_MEMORY_MODEL_PHYSICAL/TOTAL_MEMORY_MODEL_PHYSICALSAN.h"
#include "GPU/Atomic/DRAM/DRAMSAN.h"
#include "GPU/Atomic/OUTPUT_MEMORY_PHYSICAL/OUTPUT_MEMORY_PHYSICALSAN.h"
#include "GPU/Atomic/RESULT_MEMORY_MODEL_PHYSICAL/RESULT_MEMORY_MODEL_PHYSICALSAN.h"
#include "GPU/Atomic/L2_CACHE/L2_CACHESAN.h"
#include "GPU/Atomic/L1_CACHE/L1_CACHESAN.h"

// The GPU's composed model "Join": the seven atomic models, with the places
// they have in common merged into 15 shared places. It creates and deletes
// its children and its shared places.
class GPU_PHYSICALRJ : public Join {
 public:
  // Children, in child order.
  COMPUTE_UNITSAN* COMPUTE_UNIT;
  TOTAL_MEMORY_MODEL_PHYSICALSAN* TOTAL_MEMORY_MODEL_PHYSICAL;
  DRAMSAN* DRAM;
  OUTPUT_MEMORY_PHYSICALSAN* OUTPUT_MEMORY_PHYSICAL;
  RESULT_MEMORY_MODEL_PHYSICALSAN* RESULT_MEMORY_MODEL_PHYSICAL;
  L2_CACHESAN* L2_CACHE;
  L1_CACHESAN* L1_CACHE;

  // Shared places, in the order of their names.
  Place* KO_READ;
  Place* MEM_OP_COMPLETE;
  Place* OK_READ;
  Place* READ_DRAM;
  Place* READ_L1;
  Place* READ_L2;
  Place* READ_RESULT_MEMORY;
  Place* READ_TOTAL_MEMORY;
  Place* RESULT_KO;
  Place* RESULT_OK;
  Place* WRITE_DRAM;
  Place* WRITE_L1;
  Place* WRITE_L2;
  Place* WRITE_OUTPUT_MEMORY;
  Place* WRITE_RESULT_MEMORY;

  GPU_PHYSICALRJ();
  ~GPU_PHYSICALRJ() override;

 private:
  // Merges a child's place into this Join's place of the same name.
  void shareChildPlace(Place* sharedPlace, Place* childPlace, BaseModelClass* child);
};

#endif
