/*
 * Generates MT19937 numbers: srnd fills the 624-word state from a seed, rnd_int32 regenerates the
 * whole state once every 624 draws and tempers one word per call, and rnd scales that word into
 * (0,1). A generator never seeded seeds itself with the default on its first regeneration.
 */
#include "Simulator/MersenneTwister.h"

namespace {
const vulong MT_MATRIX_A = 0x9908B0DFu;
const vulong MT_UPPER_MASK = 0x80000000u;
const vulong MT_LOWER_MASK = 0x7FFFFFFFu;
const int N = 624;
const int M = 397;
const vulong DefaultSeed = 18671867u;
}  // namespace

// sVIdx starts at N so the first draw regenerates the state, seeding it first while sVInit is
// false, before reading any word.
MersenneTwister::MersenneTwister() : stateVector(), sVInit(false), sVIdx(N) {}

MersenneTwister::~MersenneTwister() {}

vulong MersenneTwister::getMatrixA(vulong x) const { return x ? MT_MATRIX_A : 0u; }

void MersenneTwister::srnd(vulong s) {
  stateVector[0] = s;
  for (int i = 1; i < N; i++) {
    vulong prev = stateVector[i - 1];
    stateVector[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<vulong>(i);
  }
  sVIdx = N;
  sVInit = true;
}

vulong MersenneTwister::rnd_int32() {
  if (sVIdx > N - 1) {
    if (!sVInit) srnd(DefaultSeed);
    vulong y;
    int i;
    for (i = 0; i < N - M; i++) {
      y = (stateVector[i] & MT_UPPER_MASK) | (stateVector[i + 1] & MT_LOWER_MASK);
      stateVector[i] = stateVector[i + M] ^ (y >> 1) ^ getMatrixA(y & 1u);
    }
    // Here i + M would run past N, so the partner word wraps round to index i + M - N.
    for (; i < N - 1; i++) {
      y = (stateVector[i] & MT_UPPER_MASK) | (stateVector[i + 1] & MT_LOWER_MASK);
      stateVector[i] = stateVector[i + (M - N)] ^ (y >> 1) ^ getMatrixA(y & 1u);
    }
    y = (stateVector[N - 1] & MT_UPPER_MASK) | (stateVector[0] & MT_LOWER_MASK);
    stateVector[N - 1] = stateVector[M - 1] ^ (y >> 1) ^ getMatrixA(y & 1u);
    sVIdx = 0;
  }
  vulong y = stateVector[sVIdx++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

double MersenneTwister::rnd() {
  // (n + 0.5) / 2^32: never exactly 0 or 1.
  return (static_cast<double>(rnd_int32()) + 0.5) * (1.0 / 4294967296.0);
}
