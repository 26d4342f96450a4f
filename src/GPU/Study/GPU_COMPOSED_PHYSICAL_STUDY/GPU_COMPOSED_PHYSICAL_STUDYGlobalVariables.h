#ifndef GPU_COMPOSED_PHYSICAL_STUDYGLOBALVARIABLES_H
#define GPU_COMPOSED_PHYSICAL_STUDYGLOBALVARIABLES_H

#include "BaseClasses/GlobalVariables.h"

// The GPU model's nine global variables. The study sets them; the atomic
// models read them: `size` while the compute unit is built and on every
// dispatch, the rates as the routing models' case weights on every call.
extern Float dram_result_read_rate;
extern Float dram_result_write_rate;
extern Float dram_total_read_rate;
extern Float l1_result_read_rate;
extern Float l1_result_write_rate;
extern Float l2_result_read_rate;
extern Float l2_result_write_rate;
extern Float l2_total_read_rate;
extern Short size;

#endif
