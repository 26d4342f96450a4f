#ifndef GPU_OBSERVATIONS_H
#define GPU_OBSERVATIONS_H

#include <gtest/gtest.h>

#include <vector>

// The GPU reward model's variables by number, and what one replication of
// the model must give, derived from the compute unit's program: 13
// instructions, of which 5 total-memory reads, 2 result-memory reads, 2
// result-memory writes, 1 output-memory write and 3 compute steps.

enum GpuVariable {
  token_game,
  clock_cycles,
  output_writes,
  result_writes,
  result_reads,
  total_reads,
  dram_reads,
  dram_writes,
  l2_reads,
  l2_writes,
  l1_reads,
  l1_writes,
  kNumGpuVariables
};

// The study's experiment: total reads to L2, result reads and writes to L1,
// the output write to DRAM.
inline std::vector<double> StudyObservations() { return {13, 3419, 1, 2, 2, 5, 0, 1, 5, 0, 2, 2}; }

// clock_cycles from the other counts: 300 per DRAM read, 200 per DRAM write,
// 600 per L2 read, 175 per L2 write, 32 per L1 read or write, 26 per compute
// step (3 per replication) and 1 per dispatch.
inline double CyclesFromCounts(const std::vector<double>& v) {
  return 300 * v[dram_reads] + 200 * v[dram_writes] + 600 * v[l2_reads] + 175 * v[l2_writes] +
         32 * (v[l1_reads] + v[l1_writes]) + 26 * 3 + v[token_game];
}

// What holds in every replication for any positive routing weights: the
// program's counts stay, every read and write reaches exactly one cell, and
// clock_cycles is the weighted sum of what the cells served.
inline void ExpectIdentities(const std::vector<double>& v) {
  EXPECT_EQ(13, v[token_game]);
  EXPECT_EQ(1, v[output_writes]);
  EXPECT_EQ(2, v[result_writes]);
  EXPECT_EQ(2, v[result_reads]);
  EXPECT_EQ(5, v[total_reads]);
  EXPECT_EQ(v[total_reads] + v[result_reads], v[dram_reads] + v[l2_reads] + v[l1_reads]);
  EXPECT_EQ(v[output_writes] + v[result_writes], v[dram_writes] + v[l2_writes] + v[l1_writes]);
  EXPECT_EQ(CyclesFromCounts(v), v[clock_cycles]);
}

#endif
