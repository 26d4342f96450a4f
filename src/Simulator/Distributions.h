#ifndef DISTRIBUTIONS_H
#define DISTRIBUTIONS_H

#include "Simulator/RandomNumberGenerator.h"

// Owns a uniform generator and samples firing-time distributions from it.
// A bad parameter is thrown as a std::string beginning
// "INVALID_DIST_PARAMS: "; the engine catches it at the sampling site.
class Distributions {
 public:
  Distributions();
  ~Distributions();

  // The owned generator. Public on purpose: the engine (and a test that
  // scripts the stream) deletes it and installs another in its place; the
  // destructor deletes whatever is installed then.
  RandomNumberGenerator* RNG;

  double Exponential(double rate);
  double Deterministic(double value);
  double Geometric(double p);
  double Weibull(double alpha, double beta);
  double ConditionalWeibull(double alpha, double beta, double t);
  double Normal(double mean, double variance);
  double Lognormal(double mu, double alphasqrd);
  double Erlang(double m, double beta);
  double Triangular(double a, double b, double c);
  double Gamma(double alpha, double beta);
  double Beta(double alpha1, double beta1);
  double Uniform(double lbound, double ubound);
  double Binomial(double t, double p);
  double NegativeBinomial(double s, double p);
  double HyperExponential(int phases, const double* params);
  double HypoExponential(int phases, const double* rates);
  double Pareto(double xm, double k);

  Distributions(const Distributions&) = delete;
  Distributions& operator=(const Distributions&) = delete;

 protected:
  // Intermediate values of the samplers; each sampler writes before it reads.
  double U1, U2, V1, V2, P, W, X, Y, Z, a1, b1, d1, q1;

 private:
  // One polar-method pair: V1, V2 in (-1,1) with 0 < W = V1^2 + V2^2 <= 1,
  // and Y = sqrt(-2 ln W / W).
  void PolarPair();
};

#endif
