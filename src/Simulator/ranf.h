#ifndef RANF_H
#define RANF_H

#include "Platform/FixedWidth.h"

// Floating-point lagged Fibonacci core (long lag 100, short lag 37), with
// process-wide state: every LaggedFibonacci draws from the same ran_u.

extern double ran_u[100];

// Fills aa[0..n-1] (n >= 100) with the next n values and advances ran_u.
void ranf_array(double* aa, int n);

// Initialises ran_u from seed. Only the low 31 bits of the seed's 32-bit
// pattern are used, so seeding ends for every seed and always yields values
// in [0,1); seeds 0 .. 2^31-1 each give a stream of their own.
void ranf_start(vlong seed);

// Buffered single-value access to the core; nothing in the simulator uses it.
extern double ranf_arr_buf[1009];
extern double ranf_arr_sentinel;
extern double* ranf_arr_ptr;
double ranf_arr_cycle();

#endif
