/*
 * Measures processor time since Start by subtracting the reading taken at Start.
 */
#include "BaseClasses/CPUTime.h"

#include "Platform/ProcessClock.h"

void CPUTime::Start() {
  _initialCPUClock = ProcessCpuSeconds();
  _initialSYSClock = 0.0;
}

double CPUTime::GetTime() const { return ProcessCpuSeconds() - _initialCPUClock; }
