#include "Simulator/ranf.h"

#include <cstdint>

// Lagged Fibonacci generator in floating point: X[n] = (X[n-100] + X[n-37]) mod 1,
// initialised so that every seed yields a stream of its own.

namespace {
const int KK = 100;  // long lag
const int LL = 37;   // short lag
const int TT = 70;   // guaranteed separation between streams

// (x + y) mod 1 for x, y in [0,1).
inline double mod_sum(double x, double y) {
  double s = x + y;
  return s - static_cast<int>(s);
}
}  // namespace

double ran_u[KK];

void ranf_array(double* aa, int n) {
  int i, j;
  for (j = 0; j < KK; j++) aa[j] = ran_u[j];
  for (; j < n; j++) aa[j] = mod_sum(aa[j - KK], aa[j - LL]);
  for (i = 0; i < LL; i++, j++) ran_u[i] = mod_sum(aa[j - KK], aa[j - LL]);
  for (; i < KK; i++, j++) ran_u[i] = mod_sum(aa[j - KK], ran_u[i - LL]);
}

void ranf_start(vlong seed) {
  // Work on the seed modulo 2^31, in 64 bits: a seed with the sign bit set
  // would never halve to 0, and seed + 2 must not overflow.
  const std::int64_t sd = static_cast<std::int64_t>(static_cast<vulong>(seed) & 0x7FFFFFFFu);
  double u[KK + KK - 1], ul[KK + KK - 1];
  const double ulp = (1.0 / (1L << 30)) / (1L << 22);  // 2^-52
  double ss = 2.0 * ulp * static_cast<double>(sd + 2);
  int j;
  for (j = 0; j < KK; j++) {
    u[j] = ss;
    ul[j] = 0.0;
    ss += ss;
    if (ss >= 1.0) ss -= 1.0 - 2 * ulp;
  }
  for (; j < KK + KK - 1; j++) u[j] = ul[j] = 0.0;
  u[1] += ulp;
  ul[1] = ulp;
  std::int64_t s = sd;
  for (int t = TT - 1; t;) {
    for (j = KK - 1; j > 0; j--) ul[j + j] = ul[j], u[j + j] = u[j];  // "square"
    for (j = KK + KK - 2; j > KK - LL; j -= 2) ul[KK + KK - 1 - j] = 0.0, u[KK + KK - 1 - j] = u[j] - ul[j];
    for (j = KK + KK - 2; j >= KK; j--)
      if (ul[j] != 0.0) {
        ul[j - (KK - LL)] = ulp - ul[j - (KK - LL)];
        u[j - (KK - LL)] = mod_sum(u[j - (KK - LL)], u[j]);
        ul[j - KK] = ulp - ul[j - KK];
        u[j - KK] = mod_sum(u[j - KK], u[j]);
      }
    if (s & 1) {  // "multiply by z"
      for (j = KK; j > 0; j--) ul[j] = ul[j - 1], u[j] = u[j - 1];
      ul[0] = ul[KK], u[0] = u[KK];
      if (ul[KK] != 0.0) ul[LL] = ulp - ul[LL], u[LL] = mod_sum(u[LL], u[KK]);
    }
    if (s)
      s >>= 1;
    else
      t--;
  }
  for (j = 0; j < LL; j++) ran_u[j + KK - LL] = u[j];
  for (; j < KK; j++) ran_u[j - LL] = u[j];
}

double ranf_arr_buf[1009];
double ranf_arr_sentinel = -1.0;
double* ranf_arr_ptr = &ranf_arr_sentinel;

double ranf_arr_cycle() {
  ranf_array(ranf_arr_buf, 1009);
  ranf_arr_buf[100] = -1.0;
  ranf_arr_ptr = ranf_arr_buf + 1;
  return ranf_arr_buf[0];
}
