#ifndef TAUSWORTHE_H
#define TAUSWORTHE_H

#include "Simulator/RandomNumberGenerator.h"

// Shift-register generator on a 31-bit state; values lie in [0,1] (the state
// 2147483647 yields exactly 1.0, the state 0 yields 0.0 for ever).
class Tausworthe : public RandomNumberGenerator {
 public:
  Tausworthe() = default;
  ~Tausworthe() override;

  double rnd() override;
  void srnd(vulong s) override;

 private:
  vulong seed = 0;  // no defined output before srnd; 0 keeps it harmless
};

#endif
