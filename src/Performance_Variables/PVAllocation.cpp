/*
 * Copies a zero-terminated name, terminator included, into a new[] array; null gives null, and an
 * allocation failure calls MemoryAllocationError.
 */
#include "Performance_Variables/PVAllocation.h"

#include <cstring>
#include <new>

#include "BaseClasses/StandardErrors.h"

char* CopyName(const char* TheName) {
  if (TheName == nullptr) return nullptr;
  size_t len = std::strlen(TheName);
  char* copy = new (std::nothrow) char[len + 1];
  if (copy == nullptr) MemoryAllocationError();
  std::memcpy(copy, TheName, len + 1);
  return copy;
}
