#include "BaseClasses/DistributionDefinition.h"

UserDistributions TheGenerator(0, 31415);
// Constant-initialised, so it is valid before any dynamic initialisation runs.
UserDistributions* TheDistribution = &TheGenerator;
