#ifndef GPUSIM_PLATFORM_PROCESSCLOCK_H
#define GPUSIM_PLATFORM_PROCESSCLOCK_H

// Processor time of this process in seconds, from clock() scaled by
// CLOCKS_PER_SEC (so a second is a second on every host).
double ProcessCpuSeconds();

#endif
