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

  // True when the stream from seed s holds one value only. The step reads the
  // low 31 bits of the state and is one-to-one on them, with 0 its only fixed
  // point: exactly the seeds whose low 31 bits are 0 give 0.0 for ever.
  static bool SeedGivesOneValue(vulong s) { return (s & 0x7FFFFFFFu) == 0; }

 private:
  vulong seed = 0;  // no defined output before srnd; 0 keeps it harmless
};

#endif
