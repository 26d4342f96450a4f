#ifndef DISTRIBUTIONDEFINITION_H
#define DISTRIBUTIONDEFINITION_H

#include "Simulator/UserDistributions.h"

// The process-wide distributions object: a lagged Fibonacci generator seeded
// with 31415 before main runs. Every random draw of the simulator is taken from
// TheDistribution->RNG (or through its samplers), so all draws form one stream.
extern UserDistributions TheGenerator;
extern UserDistributions* TheDistribution;

#endif
