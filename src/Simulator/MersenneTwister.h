#ifndef MERSENNETWISTER_H
#define MERSENNETWISTER_H

#include "Simulator/RandomNumberGenerator.h"

// MT19937. Values of rnd() lie in the open interval (0,1). Without srnd the
// first draw seeds the generator with 18671867.
class MersenneTwister : public RandomNumberGenerator {
 public:
  MersenneTwister();
  ~MersenneTwister() override;

  double rnd() override;
  void srnd(vulong s) override;

  // The next tempered 32-bit word.
  vulong rnd_int32();
  vulong getMatrixA(vulong x) const;

 private:
  vulong stateVector[624];
  bool sVInit;
  int sVIdx;
};

#endif
