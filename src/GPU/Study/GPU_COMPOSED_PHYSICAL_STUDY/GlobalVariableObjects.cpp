#include "GPU/Study/GPU_COMPOSED_PHYSICAL_STUDY/GPU_COMPOSED_PHYSICAL_STUDYGlobalVariables.h"

// Defined in one unit, in this order, so they are constructed in this order
// (each holding 0) before main runs.
Float dram_result_read_rate;
Float dram_result_write_rate;
Float dram_total_read_rate;
Float l1_result_read_rate;
Float l1_result_write_rate;
Float l2_result_read_rate;
Float l2_result_write_rate;
Float l2_total_read_rate;
Short size;
