#ifndef UTILITY_H
#define UTILITY_H

#include <cstring>
#include <new>

#include "BaseClasses/StandardErrors.h"

// Debug level of the whole process; nothing raises it from 0, so the debug
// output guarded by it stays silent.
extern int GlobalDebugLevel;

// Owned allocations (new[]); a failure ends the process through
// MemoryAllocationError().

// A copy of a zero-terminated name; null stays null.
char* CopyName(const char* TheName);

// Replaces an owned name (new[]) by a copy of another. The copy is made before
// the old name is freed, so the new name may be the old one.
void ReplaceName(char*& TheTarget, const char* TheName);

// n value-initialised elements; n <= 0 gives an empty array.
template <class T>
T* NewArray(int n) {
  T* a = new (std::nothrow) T[n > 0 ? n : 0]();
  if (a == nullptr) MemoryAllocationError();
  return a;
}

// Typed copies into and out of untyped state buffers. They are byte copies:
// the buffer needs no alignment and keeps host byte order.
template <class T>
inline void writeMemory(T TheValue, void* TheLocation) {
  std::memcpy(TheLocation, &TheValue, sizeof(T));
}

template <class T>
inline void readMemory2(const void* TheLocation, T* TheValue) {
  std::memcpy(TheValue, TheLocation, sizeof(T));
}

template <class T>
inline void writeArray(const T* TheValue, void* TheLocation, int TheSize) {
  if (TheSize > 0) std::memcpy(TheLocation, TheValue, sizeof(T) * static_cast<size_t>(TheSize));
}

template <class T>
inline void readArray(T* TheValue, const void* TheLocation, int TheSize) {
  if (TheSize > 0) std::memcpy(TheValue, TheLocation, sizeof(T) * static_cast<size_t>(TheSize));
}

#endif
