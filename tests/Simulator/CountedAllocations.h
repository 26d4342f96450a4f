#ifndef TESTS_SIMULATOR_COUNTEDALLOCATIONS_H
#define TESTS_SIMULATOR_COUNTEDALLOCATIONS_H

// A test program linked with CountedAllocations.cpp has its global
// allocation functions replaced by ones that count every allocation, so a
// test can tell how many a stretch of the run made.

// Allocations made by the program so far.
long long AllocationsSoFar();

#endif
