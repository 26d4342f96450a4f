/*
 * Base worker state: the constructor marks the numbers -1 and zeroes the totals until DefineName
 * and the framework set them; the destructor frees only Name.
 */
#include "Performance_Variables/ImpulseNodeClass.h"

#include "Performance_Variables/PVAllocation.h"

ImpulseNodeClass::ImpulseNodeClass()
    : TheModelPtr(nullptr),
      ContainingModel(nullptr),
      Name(nullptr),
      Trace(0),
      WorkerNumber(-1),
      ImpulseNumber(-1),
      NumberOfModelDependencies(0),
      id(-1),
      Impulse(0.0),
      ImpulseSqr(0.0),
      ImpulseFraction(0.0),
      Start(0.0),
      Stop(0.0) {}

ImpulseNodeClass::~ImpulseNodeClass() { delete[] Name; }

// Clears only the two totals; Start, Stop and ImpulseFraction keep their values.
void ImpulseNodeClass::Reset() {
  Impulse = 0.0;
  ImpulseSqr = 0.0;
}

double ImpulseNodeClass::min(double a, double b) { return (a < b) ? a : b; }

double ImpulseNodeClass::max(double a, double b) { return (a > b) ? a : b; }

void ImpulseNodeClass::DefineName(const char* TheName, int TheImpulseNumber, int TheWorkerNumber) {
  ReplaceName(Name, TheName);
  ImpulseNumber = TheImpulseNumber;
  WorkerNumber = TheWorkerNumber;
}
