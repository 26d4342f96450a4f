/*
 * Converts the process's processor-time clock ticks into seconds as a double.
 */
#include "Platform/ProcessClock.h"

#include <ctime>

double ProcessCpuSeconds() {
  return static_cast<double>(std::clock()) / static_cast<double>(CLOCKS_PER_SEC);
}
