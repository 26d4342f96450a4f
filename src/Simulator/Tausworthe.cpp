/*
 * One step of a 31-bit shift-register generator, scaled to [0,1], seeded through srnd.
 */
#include "Simulator/Tausworthe.h"

Tausworthe::~Tausworthe() {}

double Tausworthe::rnd() {
  static const double f = 1.0 / 2147483647.0;
  vulong x = (seed ^ (seed << 13)) & 0x7FFFFFFFu;
  seed = x ^ (x >> 18);
  return seed * f;
}

void Tausworthe::srnd(vulong s) { seed = s; }
