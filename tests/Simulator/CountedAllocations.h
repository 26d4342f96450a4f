#ifndef TESTS_SIMULATOR_COUNTEDALLOCATIONS_H
#define TESTS_SIMULATOR_COUNTEDALLOCATIONS_H

// A test program linked with CountedAllocations.cpp counts every block its
// own code allocates: operator new and malloc, calloc and realloc called
// from the program's objects (the engine's libraries included; the linker
// routes those calls through the counting functions). A test can tell how
// many allocations a stretch of the run made, and how many bytes were held
// at most: a measure of the program's own data that neither the machine's
// load nor an instrumented allocator's overhead changes.

// Allocations made by the program so far.
long long AllocationsSoFar();

// Bytes of the counted blocks not yet freed.
long long LiveBytes();

// The most LiveBytes() has been since the last ResetPeakLiveBytes() (or the
// start of the program).
long long PeakLiveBytes();
void ResetPeakLiveBytes();

#endif
