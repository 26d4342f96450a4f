#ifndef PVALLOCATION_H
#define PVALLOCATION_H

#include <new>

#include "BaseClasses/StandardErrors.h"

// Allocations of the reward framework. A failure ends the process through
// MemoryAllocationError().

// Owned copy of a zero-terminated name (new[]); null stays null.
char* CopyName(const char* TheName);

// n value-initialised elements (new[]); n <= 0 gives an empty array.
template <class T>
T* NewArray(int n) {
  T* a = new (std::nothrow) T[n > 0 ? n : 0]();
  if (a == nullptr) MemoryAllocationError();
  return a;
}

#endif
