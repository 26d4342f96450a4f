#include "Simulator/LaggedFibonacci.h"

#include "Simulator/ranf.h"

namespace {
// Read index into the current block, shared by every instance and never reset
// by seeding: a re-seed in mid-block continues at the same index of the new block.
int k = 0;
}  // namespace

LaggedFibonacci::~LaggedFibonacci() {}

double LaggedFibonacci::rnd() {
  if (k == 100) {
    k = 0;
    ranf_array(rndArr, 100);
  }
  return rndArr[k++];
}

void LaggedFibonacci::srnd(vulong s) {
  ranf_start(static_cast<vlong>(s));
  // The first block after seeding is skipped; the second is handed out.
  ranf_array(rndArr, 100);
  ranf_array(rndArr, 100);
}
