#include "Simulator/UserDistributions.h"

#include <new>

#include "BaseClasses/StandardErrors.h"
#include "Simulator/LaggedFibonacci.h"
#include "Simulator/Tausworthe.h"

UserDistributions::UserDistributions() : Distributions() {
  delete RNG;
  RNG = new (std::nothrow) LaggedFibonacci();
  if (RNG == nullptr) MemoryAllocationError();
}

UserDistributions::UserDistributions(int type, vlong seed) : Distributions() {
  delete RNG;
  // Only the Tausworthe kind is chosen here; the engine installs a
  // Mersenne Twister itself.
  if (type == 1)
    RNG = new (std::nothrow) Tausworthe();
  else
    RNG = new (std::nothrow) LaggedFibonacci();
  if (RNG == nullptr) MemoryAllocationError();
  RNG->srnd(static_cast<vulong>(seed));
}

UserDistributions::~UserDistributions() {}
