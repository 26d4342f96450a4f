#ifndef RANDOMNUMBERGENERATOR_H
#define RANDOMNUMBERGENERATOR_H

#include "Platform/FixedWidth.h"

// A source of uniform random numbers. The base class is usable on its own
// (it yields 0.0 and ignores seeds); owners delete generators through the
// virtual destructor.
class RandomNumberGenerator {
 public:
  RandomNumberGenerator() = default;
  virtual ~RandomNumberGenerator();

  // The next uniform number; its range depends on the generator.
  virtual double rnd();
  // Restarts the stream from seed s.
  virtual void srnd(vulong s);

  RandomNumberGenerator(const RandomNumberGenerator&) = delete;
  RandomNumberGenerator& operator=(const RandomNumberGenerator&) = delete;
};

#endif
