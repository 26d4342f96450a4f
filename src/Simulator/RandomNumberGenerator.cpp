/*
 * Base generator defaults: every draw is zero and seeds are ignored.
 */
#include "Simulator/RandomNumberGenerator.h"

RandomNumberGenerator::~RandomNumberGenerator() {}

double RandomNumberGenerator::rnd() { return 0.0; }

void RandomNumberGenerator::srnd(vulong) {}
