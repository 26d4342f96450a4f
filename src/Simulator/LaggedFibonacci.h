#ifndef LAGGEDFIBONACCI_H
#define LAGGEDFIBONACCI_H

#include "Simulator/RandomNumberGenerator.h"

// Uniforms in [0,1) from the lagged Fibonacci core, handed out from a block
// of 100. The core's state and the read index are shared by all instances:
// seeding one restarts the stream of all, and all advance one index.
class LaggedFibonacci : public RandomNumberGenerator {
 public:
  LaggedFibonacci() = default;
  ~LaggedFibonacci() override;

  double rnd() override;
  void srnd(vulong s) override;

 private:
  double rndArr[100] = {};
};

#endif
