/*
 * Copies and replaces owned zero-terminated names, ending the process when allocation fails.
 */
#include "BaseClasses/Utility.h"

#include <new>

#include "BaseClasses/StandardErrors.h"

int GlobalDebugLevel = 0;

char* CopyName(const char* TheName) {
  if (TheName == nullptr) return nullptr;
  size_t len = std::strlen(TheName);
  char* copy = new (std::nothrow) char[len + 1];
  if (copy == nullptr) MemoryAllocationError();
  // Copying len + 1 bytes takes the terminator too.
  std::memcpy(copy, TheName, len + 1);
  return copy;
}

void ReplaceName(char*& TheTarget, const char* TheName) {
  char* copy = CopyName(TheName);
  delete[] TheTarget;
  TheTarget = copy;
}
