#include "Simulator/Distributions.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "Simulator/LaggedFibonacci.h"

namespace {

[[noreturn]] void invalid(const char* reason) {
  throw std::string("INVALID_DIST_PARAMS: ") + reason;
}

[[noreturn]] void invalidIndexed(const char* format, int index) {
  char text[96];
  std::snprintf(text, sizeof text, format, index);
  throw std::string(text);
}

// True when x is a whole number that a 32-bit signed integer holds. The range
// is tested first so that the conversion is always defined (NaN fails it).
bool isInt32(double x) {
  if (!(x >= static_cast<double>(INT32_MIN) && x <= static_cast<double>(INT32_MAX))) return false;
  return x == static_cast<double>(static_cast<std::int32_t>(x));
}

// Normal refuses a mean whose chance of a non-negative sample is below this:
// about a billion pairs per sample, practically for ever. Any likelier value
// comes, however many pairs it takes.
const double NormalLeastAcceptance = 1e-9;

}  // namespace

Distributions::Distributions() : RNG(new LaggedFibonacci()) {}

Distributions::~Distributions() {
  if (RNG != nullptr) delete RNG;
}

void Distributions::PolarPair() {
  do {
    U1 = RNG->rnd();
    U2 = RNG->rnd();
    V1 = 2 * U1 - 1;
    V2 = 2 * U2 - 1;
    W = V1 * V1 + V2 * V2;
    // W == 0 would make ln(W) / W undefined: draw the pair anew.
  } while (W > 1 || W == 0);
  Y = std::sqrt(-2 * std::log(W) / W);
}

double Distributions::Exponential(double rate) {
  if (!(rate > 0)) invalid("rate is non-positive");
  return -std::log(RNG->rnd()) / rate;
}

double Distributions::Deterministic(double value) {
  if (!(value > 0)) invalid("value is non-positive");
  return value;
}

double Distributions::Geometric(double p) {
  if (!(p > 0 && p < 1)) invalid("p is not in the range (0,1)");
  const double lnU = std::log(RNG->rnd());
  const double k = std::floor(lnU / std::log(1 - p));
  if (std::isfinite(k)) return k;
  // p so small that 1 - p rounds to 1: ln(1 - p) is 0 and the quotient not
  // finite; the accurate logarithm gives the count (and, for a uniform of
  // exactly 0, the same +inf as the plain form).
  return std::floor(lnU / std::log1p(-p));
}

double Distributions::Weibull(double alpha, double beta) {
  if (!(beta > 0)) invalid("Beta is non-positive");
  if (alpha == 0 || std::isnan(alpha)) invalid("Alpha is zero");
  return beta * std::pow(-std::log(RNG->rnd()), 1 / alpha);
}

double Distributions::ConditionalWeibull(double alpha, double beta, double t) {
  if (!(beta > 0)) invalid("Beta is non-positive");
  if (alpha == 0 || std::isnan(alpha)) invalid("Alpha is zero");
  double z = std::exp(-std::pow(t / beta, alpha));
  return beta * std::pow(-std::log(RNG->rnd() * z), 1 / alpha) - t;
}

double Distributions::Normal(double mean, double variance) {
  if (!(variance >= 0)) invalid("variance is negative");
  // Only non-negative values are returned; with no spread a negative mean can
  // never give one, and a mean that is not a number never gives any.
  if (std::isnan(mean) || (variance == 0 && mean < 0)) invalid("mean is too far below zero");
  const double sd = std::sqrt(variance);
  // The chance that one pair is accepted: P(X >= 0) = erfc(-mean / (sd sqrt 2)) / 2.
  if (sd > 0 && 0.5 * std::erfc(-mean / (sd * 1.4142135623730951)) < NormalLeastAcceptance)
    invalid("mean is too far below zero");
  for (;;) {
    PolarPair();
    X = sd * V1 * Y + mean;  // only V1's deviate is used
    if (X >= 0) return X;
  }
}

double Distributions::Lognormal(double mu, double alphasqrd) {
  if (!(alphasqrd >= 0)) invalid("Alpha_Squared is negative");
  PolarPair();
  X = std::sqrt(alphasqrd) * V1 * Y + mu;
  return std::exp(X);
}

double Distributions::Erlang(double m, double beta) {
  if (!(m > 0)) invalid("m is non-positive");
  if (!isInt32(m)) invalid("m is non-integer");
  if (!(beta > 0)) invalid("Beta is non-positive");
  const std::int32_t n = static_cast<std::int32_t>(m);
  // The plain product of n uniforms decides the result whenever it is not
  // zero. Beside it runs a copy whose logarithm is banked before it would
  // leave the normal range; it is used only when the plain product underflows
  // to zero although no uniform was zero (many phases), so the result stays
  // finite.
  double product = 1.0;
  double scaled = 1.0;
  double banked = 0.0;
  for (std::int32_t i = 0; i < n; i++) {
    double u = RNG->rnd();
    product *= u;
    double next = scaled * u;
    if (next < DBL_MIN && u > 0) {
      banked += std::log(scaled);
      scaled = u;
    } else {
      scaled = next;
    }
  }
  if (product == 0 && scaled > 0) return (-beta / m) * (std::log(scaled) + banked);
  return (-beta / m) * std::log(product);
}

double Distributions::Triangular(double a, double b, double c) {
  if (!(a <= b)) invalid("A is larger than B");
  if (!(a <= c && c <= b)) invalid("C is not in the range [A,B]");
  if (a == b) return a;
  U1 = RNG->rnd();
  const double cp = (c - a) / (b - a);
  if (U1 <= cp)
    X = std::sqrt(U1 * cp);
  else
    X = 1 - std::sqrt((1 - U1) * (1 - cp));
  return (b - a) * X + a;
}

double Distributions::Gamma(double alpha, double beta) {
  if (!(beta > 0)) invalid("Beta is non-positive");
  if (!(alpha > 0)) invalid("Alpha is non-positive");
  if (alpha > 1) {
    // Cheng's rejection method GB.
    const double theta = 4.5;
    a1 = 1 / std::sqrt(2 * alpha - 1);
    b1 = alpha - 1.3862943611198906;  // alpha - ln 4
    q1 = alpha + 1 / a1;
    d1 = 1 + std::log(theta);
    for (;;) {
      U1 = RNG->rnd();
      U2 = RNG->rnd();
      V1 = a1 * std::log(U1 / (1 - U1));
      Y = alpha * std::exp(V1);
      Z = U1 * U1 * U2;
      W = b1 + q1 * V1 - Y;
      if (d1 + W - theta * Z >= 0) break;
      if (W >= std::log(Z)) break;
    }
  } else if (alpha < 1) {
    // Ahrens and Dieter's method GS.
    const double e = 2.718281828459045;
    b1 = (e + alpha) / e;
    for (;;) {
      U1 = RNG->rnd();
      P = b1 * U1;
      if (P <= 1) {
        Y = std::pow(P, 1 / alpha);
        U2 = RNG->rnd();
        if (U2 <= std::exp(-Y)) break;
      } else {
        Y = -std::log((b1 - P) / alpha);
        U2 = RNG->rnd();
        if (U2 <= std::pow(Y, alpha - 1)) break;
      }
    }
  } else {
    Y = -std::log(RNG->rnd());
  }
  return Y * beta;
}

double Distributions::Beta(double alpha1, double beta1) {
  // The second Gamma reuses the scratch values, so the first sample is held
  // apart until both are drawn.
  const double first = Gamma(alpha1, 1);
  const double second = Gamma(beta1, 1);
  V1 = first;
  V2 = second;
  return V1 / (V1 + V2);
}

double Distributions::Uniform(double lbound, double ubound) {
  if (!(lbound >= 0)) invalid("LowerBound is negative");
  if (!(lbound <= ubound)) invalid("LowerBound is larger than UpperBound");
  return RNG->rnd() * (ubound - lbound) + lbound;
}

double Distributions::Binomial(double t, double p) {
  if (!(p >= 0 && p <= 1)) invalid("p is not in the range [0,l]");
  if (!isInt32(t)) invalid("p is non-integer");
  const std::int32_t n = static_cast<std::int32_t>(t);
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < n; i++)
    if (RNG->rnd() <= p) count++;
  return count;
}

double Distributions::NegativeBinomial(double s, double p) {
  if (!(p >= 0 && p < 1)) invalid("p is not in the range [0,l)");
  if (!isInt32(s)) invalid("s is non-integer");
  const std::int32_t n = static_cast<std::int32_t>(s);
  const double lnq = std::log(1 - p);
  double sum = 0;
  for (std::int32_t i = 0; i < n; i++) {
    const double u = RNG->rnd();
    // With p = 0 no term ever ends: give the limit of the count, not the
    // -infinity that dividing by ln(1) = 0 would give.
    sum += lnq == 0 ? std::numeric_limits<double>::infinity() : std::floor(std::log(u) / lnq);
  }
  return sum;
}

double Distributions::HyperExponential(int phases, const double* params) {
  if (phases < 1) invalid("Phases is less than 1");
  const double u = RNG->rnd();  // the phase choice comes before the weights are examined
  double total = 0;
  for (int i = 0; i < phases; i++) {
    const double weight = params[2 * i + 1];
    if (!(weight > 0)) invalidIndexed("INVALID_DIST_PARAMS: p%d is non-positive", i);
    total += weight;
  }
  int phase = 0;
  double running = params[1];
  while (u >= running / total && phase < phases - 1) {
    phase++;
    running += params[2 * phase + 1];
  }
  const double rate = params[2 * phase];
  if (!(rate > 0)) invalidIndexed("INVALID_DIST_PARAMS: Rate%d is non-positive", phase);
  return -std::log(RNG->rnd()) / rate;
}

double Distributions::HypoExponential(int phases, const double* rates) {
  double sum = 0.0;
  for (int i = 0; i < phases; i++) sum += Exponential(rates[i]);
  return sum;
}

double Distributions::Pareto(double xm, double k) {
  if (!(xm > 0)) invalid("LowerBound is non-positive");
  if (!(k > 0)) invalid("Shape is non-positive");
  return std::exp(std::log(xm) - std::log(RNG->rnd()) / k);
}
