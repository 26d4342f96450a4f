/*
 * Each member has an explicit value, so inserting or reordering members in the source leaves every
 * stored number unchanged; within each enumeration the values run from 0 without gaps.
 */
#ifndef VARNEXENUMS_H
#define VARNEXENUMS_H

// Shared enumerations; the values are fixed (they appear in traces and files).

enum Distribution {
  Proprietary = 0,
  Exponential = 1,
  Deterministic = 2,
  Geometric = 3,
  Weibull = 4,
  Normal = 5,
  Lognormal = 6,
  Erlang = 7,
  Triangular = 8,
  Gamma = 9,
  Beta = 10,
  Uniform = 11,
  Binomial = 12,
  NegativeBinomial = 13,
  HyperExponential = 14,
  ConditionalWeibull = 15,
  HypoExponential = 16,
  Pareto = 17,
  Instantaneous = 18
};

enum ExecutionPolicyType { RaceResampling = 0, RaceEnabled = 1, RaceAge = 2 };

enum ArrayType {
  ArrayType_SHORT = 0,
  ArrayType_INT = 1,
  ArrayType_CHAR = 2,
  ArrayType_DOUBLE = 3,
  ArrayType_FLOAT = 4,
  ArrayType_ARRAY = 5,
  ArrayType_STRUCT = 6,
  ArrayType_UNORDERED = 7,
  ArrayType_EMPTY = 8
};

enum AccumulationState { acc_later = 0, acc_now = 1, acc_done = 2, acc_ignore = 3 };

enum PVType { terminating = 0, steady_state = 1 };

enum RewardType {
  INSTANT_OF_TIME = 0,
  INTERVAL_OF_TIME = 1,
  TIMEAVE_INTERVAL_OF_TIME = 2,
  STEADY_STATE = 3,
  UNDEFINED = 4
};

// Only Distribution and RewardType are checked; a compiler giving them another underlying size
// stops the build here.
static_assert(sizeof(Distribution) == 4, "enumerations are stored in 4 bytes");
static_assert(sizeof(RewardType) == 4, "enumerations are stored in 4 bytes");

#endif
