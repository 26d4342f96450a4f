#ifndef USERDISTRIBUTIONS_H
#define USERDISTRIBUTIONS_H

#include "Simulator/Distributions.h"

// Distributions with a chosen generator: type 0 lagged Fibonacci, 1 Tausworthe,
// anything else lagged Fibonacci (the engine installs a Mersenne Twister itself).
class UserDistributions : public Distributions {
 public:
  UserDistributions();
  UserDistributions(int type, vlong seed);
  ~UserDistributions();
};

#endif
