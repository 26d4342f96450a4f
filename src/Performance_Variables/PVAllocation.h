#ifndef PVALLOCATION_H
#define PVALLOCATION_H

// The reward framework allocates through the framework's helpers (CopyName,
// NewArray): a failure ends the process through MemoryAllocationError().
#include "BaseClasses/Utility.h"

#endif
