/*
 * Prints a failed check's location on standard error, in one of two formats, then aborts.
 */
#include "Platform/Checks.h"

#include <cstdio>
#include <cstdlib>

void VarnexCheckFailed(const char* file, int line) {
  // Flushing pending standard output first keeps its text ahead of the message.
  std::fflush(stdout);
  std::fprintf(stderr, "!! Assertion failed in file %s, line %d\n", file, line);
  std::fflush(stderr);
  std::abort();
}

void StdAssertFailed(const char* expr, const char* file, int line) {
  std::fflush(stdout);
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", expr, file, line);
  std::fflush(stderr);
  std::abort();
}
