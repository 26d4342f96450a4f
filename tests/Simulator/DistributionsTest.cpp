/*
 * Checks the samplers of Distributions three ways. A Probe hands out scripted uniforms so each
 * case fixes both the exact result and how many uniforms were consumed. Bad parameters must throw
 * exact fault texts after a known number of draws. Means and variances over many draws are
 * compared with closed forms under both a lagged Fibonacci and a Mersenne Twister generator. Every
 * table row gets a fresh Probe or Distributions, so no generator state or scratch value carries
 * from one case to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Simulator/Distributions.h"
#include "Simulator/LaggedFibonacci.h"
#include "Simulator/MersenneTwister.h"
#include "Simulator/ScriptedUniforms.h"

namespace {

// Most parameter cases are repeated with NaN, because a comparison with NaN is false and a check
// written as "x <= 0 fails" would let NaN through.
const double NaN = std::numeric_limits<double>::quiet_NaN();
// Results that overflow or divide to infinity; these need EXPECT_EQ, since EXPECT_NEAR on two
// infinities subtracts them into NaN and fails.
const double Inf = std::numeric_limits<double>::infinity();

}  // namespace

// ---- Results and the number of draws, on scripted uniforms ----

struct DrawCase {
  // Printed with each failure, because the cases share one loop.
  const char* name;
  // The uniforms the Probe returns, in order; its size is also the draw count the case expects.
  std::vector<double> script;
  // Takes a Distributions& so the same lambda can run on a Probe.
  std::function<double(Distributions&)> sample;
  // The value the sampler must return for exactly this script.
  double expected;
};

// Each result below can be traced by hand. For example, Exponential(2) on 0.25 gives -ln(0.25) / 2
// = ln 4 / 2. Weibull(2, 3) on e^-4 gives 3 * 4^(1/2) = 6. Triangular(0, 2, 1) on 0.125 gives
// sqrt(0.125 * 2 * 1) = 0.5. Beta(1, 1) on (0.25, 0.5) gives ln 4 / (ln 4 + ln 2) = 2/3.
TEST(Samplers, ResultsAndNumberOfDrawsOnScriptedUniforms) {
  // e enters the GS branch constant b1 = (e + alpha) / e.
  const double e = std::exp(1.0);
  const double b1 = (e + 0.5) / e;       // GS constant for alpha 0.5
  // U1 = 0.9 puts P = 0.9 * b1 above 1, so Y = -ln((b1 - P) / alpha); the case scales it by beta
  // 2.
  const double y1 = -std::log((b1 - b1 * 0.9) / 0.5);
  // The polar pair (0.75, 0.5) gives V1 = 0.5, W = 0.25, so V1 * Y = sqrt(2 ln 4).
  const double dev = std::sqrt(2 * std::log(4.0));
  // U = 0.5 passes the cumulative weight 1/4 of phase 0, so phase 1 with rate 2 is chosen, and
  // e^-2 then gives 2 / 2 = 1; U = 0.1 stays in phase 0 with rate 1 and gives 2.
  const double hyperParams[] = {1, 1, 2, 3};  // (rate, weight) pairs: phase 1 has 3/4 of the weight
  // With a single phase, even U = 0.99 selects it, though its weight is 0.5; e^-5 at rate 5 gives
  // 1.
  const double oneHyper[] = {5, 0.5};
  // The phases add up: -ln(e^-1) / 1 + -ln(e^-2) / 2 = 1 + 1 = 2, one uniform per phase.
  const double hypoRates[] = {1, 2};
  const std::vector<DrawCase> cases = {
      {"Exponential", {0.25}, [](Distributions& d) { return d.Exponential(2); }, std::log(4.0) / 2},
      {"Deterministic", {}, [](Distributions& d) { return d.Deterministic(2.5); }, 2.5},
      {"Geometric", {0.2}, [](Distributions& d) { return d.Geometric(0.5); }, 2},
      {"Weibull", {std::exp(-4.0)}, [](Distributions& d) { return d.Weibull(2, 3); }, 6},
      {"Weibull negative alpha", {std::exp(-4.0)}, [](Distributions& d) { return d.Weibull(-2, 3); }, 1.5},
      // alpha 1: z = e^(-t/beta), so the result is -beta ln U whatever t is.
      {"ConditionalWeibull", {std::exp(-1.0)}, [](Distributions& d) { return d.ConditionalWeibull(1, 2, 1); }, 2},
      // W > 1 rejected, W == 0 rejected, then V1 = 0.5 with zero spread.
      {"Normal zero variance", {0.9, 0.9, 0.5, 0.5, 0.75, 0.5}, [](Distributions& d) { return d.Normal(5, 0); }, 5},
      // The first pair's deviate is negative: both uniforms are drawn anew.
      {"Normal truncation", {0.25, 0.5, 0.75, 0.5}, [](Distributions& d) { return d.Normal(0, 1); }, dev},
      {"Normal scale", {0.75, 0.5}, [](Distributions& d) { return d.Normal(1, 4); }, 1 + 2 * dev},
      {"Lognormal no truncation", {0.25, 0.5}, [](Distributions& d) { return d.Lognormal(0, 1); }, std::exp(-dev)},
      {"Erlang", {0.5, 0.25}, [](Distributions& d) { return d.Erlang(2, 3); }, 1.5 * std::log(8.0)},
      {"Triangular lower side", {0.125}, [](Distributions& d) { return d.Triangular(0, 2, 1); }, 0.5},
      {"Triangular upper side", {0.875}, [](Distributions& d) { return d.Triangular(0, 2, 1); }, 1.5},
      {"Triangular degenerate", {}, [](Distributions& d) { return d.Triangular(1, 1, 1); }, 1},
      {"Gamma alpha 1", {0.25}, [](Distributions& d) { return d.Gamma(1, 2); }, 2 * std::log(4.0)},
      // GB: (0.999, 0.999) fails both tests; (0.5, 0.5) gives V1 = 0, Y = alpha.
      {"Gamma alpha > 1", {0.999, 0.999, 0.5, 0.5}, [](Distributions& d) { return d.Gamma(2, 3); }, 6},
      // GS: (0.5, 0.9) fails U2 <= e^-Y; (0.5, 0.5) accepts Y = (b1 / 2)^2.
      {"Gamma alpha < 1 lower branch", {0.5, 0.9, 0.5, 0.5}, [](Distributions& d) { return d.Gamma(0.5, 1); },
       (b1 * 0.5) * (b1 * 0.5)},
      {"Gamma alpha < 1 upper branch", {0.9, 0.5}, [](Distributions& d) { return d.Gamma(0.5, 2); }, 2 * y1},
      {"Beta", {0.25, 0.5}, [](Distributions& d) { return d.Beta(1, 1); }, 2.0 / 3.0},
      // The second Gamma (alpha 2) reuses the scratch values; the first sample must survive.
      {"Beta keeps first sample", {0.25, 0.5, 0.5}, [](Distributions& d) { return d.Beta(1, 2); },
       std::log(4.0) / (std::log(4.0) + 2)},
      {"Uniform", {0.25}, [](Distributions& d) { return d.Uniform(1, 3); }, 1.5},
      {"Binomial counts U <= p", {0.5, 0.6, 0.1, 0.9}, [](Distributions& d) { return d.Binomial(4, 0.5); }, 2},
      {"Binomial p 1", {0.3, 0.99, 0.0}, [](Distributions& d) { return d.Binomial(3, 1); }, 3},
      {"Binomial p 0", {0.3, 0.99, 0.1}, [](Distributions& d) { return d.Binomial(3, 0); }, 0},
      {"Binomial negative trials", {}, [](Distributions& d) { return d.Binomial(-3, 0.5); }, 0},
      {"NegativeBinomial", {0.2, 0.6}, [](Distributions& d) { return d.NegativeBinomial(2, 0.5); }, 2},
      {"NegativeBinomial p 0", {0.2, 0.6}, [](Distributions& d) { return d.NegativeBinomial(2, 0); }, Inf},
      {"NegativeBinomial no terms", {}, [](Distributions& d) { return d.NegativeBinomial(0, 0.5); }, 0},
      {"HyperExponential phase 1", {0.5, std::exp(-2.0)},
       [&](Distributions& d) { return d.HyperExponential(2, hyperParams); }, 1},
      {"HyperExponential phase 0", {0.1, std::exp(-2.0)},
       [&](Distributions& d) { return d.HyperExponential(2, hyperParams); }, 2},
      {"HyperExponential one phase", {0.99, std::exp(-5.0)},
       [&](Distributions& d) { return d.HyperExponential(1, oneHyper); }, 1},
      {"HypoExponential", {std::exp(-1.0), std::exp(-2.0)},
       [&](Distributions& d) { return d.HypoExponential(2, hypoRates); }, 2},
      {"HypoExponential no phases", {}, [&](Distributions& d) { return d.HypoExponential(0, hypoRates); }, 0},
      {"Pareto", {0.5}, [](Distributions& d) { return d.Pareto(2, 1); }, 4},
  };
  // Cases share this loop but not their Probe, so a sampler that draws too many or too few
  // uniforms fails only its own row.
  for (const auto& c : cases) {
    Probe d(c.script);
    double got = c.sample(d);
    // Infinite expectations need exact equality; see Inf above.
    if (std::isinf(c.expected)) {
      EXPECT_EQ(got, c.expected) << c.name;
    } else {
      // The tolerance is relative for large values and an absolute 1e-12 below magnitude 1. For
      // example, 6 allows 6e-12.
      EXPECT_NEAR(got, c.expected, 1e-12 * std::max(1.0, std::fabs(c.expected))) << c.name;
    }
    // The sampler must have used every scripted uniform and no more; rejection loops are checked
    // by counting their retries this way.
    EXPECT_EQ(d.drawn(), c.script.size()) << c.name;
  }
}

// In Beta(1, 2), the second Gamma (alpha 2) takes (0.5, 0.5), which gives Y = alpha = 2. The first
// Gamma's sample, -ln 0.25 = ln 4, must still be in v1 afterwards.
TEST(Samplers, BetaScratchHoldsBothGammaSamples) {
  Probe d({0.25, 0.5, 0.5});
  d.Beta(1, 2);
  EXPECT_DOUBLE_EQ(d.v1(), std::log(4.0));
  EXPECT_DOUBLE_EQ(d.v2(), 2.0);
}

// 0.5^2000 is far below the smallest subnormal double, so a product of the uniforms would be 0 and
// its logarithm infinite. The expected value is -(1/2000) * 2000 ln 0.5 = ln 2.
TEST(Samplers, ErlangWithManyPhasesStaysFinite) {
  // 2000 halvings underflow a plain product; the mean of the phases is what counts.
  Probe d(std::vector<double>(2000, 0.5));
  double got = d.Erlang(2000, 1);
  EXPECT_NEAR(got, std::log(2.0), 1e-12);
  EXPECT_EQ(d.drawn(), 2000u);
}

// Here the product 1e-320 is still representable, and the expected value uses the same
// multiplication order. EXPECT_EQ therefore demands the plain-product path, not a sum of
// logarithms.
TEST(Samplers, ErlangUsesThePlainProductWhileItIsNotZero) {
  // 1e-160 squared is a subnormal number: coarse, but not zero, so the result
  // is its logarithm as it stands, bit for bit.
  Probe d({1e-160, 1e-160});
  double product = 1.0;
  product *= 1e-160;
  product *= 1e-160;
  EXPECT_EQ(d.Erlang(2, 3), (-3.0 / 2) * std::log(product));
}

// A zero uniform makes the product 0, and -ln 0 is +infinity; the sampler returns it instead of
// throwing.
TEST(Samplers, ErlangAllowsZeroUniform) {
  Probe d({0.5, 0.0});
  EXPECT_EQ(d.Erlang(2, 1), Inf);
}

// ---- Parameter faults: exact texts, and how many uniforms were drawn first ----

struct ErrorCase {
  // Printed with each failure, because the cases share one loop.
  const char* name;
  // Runs the sampler for its throw only; its result is discarded.
  std::function<void(Distributions&)> sample;
  // The whole exception text, compared exactly.
  const char* text;
  // Uniforms consumed before the throw. This shows whether a parameter is checked up front or only
  // once a phase or sub-sampler reaches it.
  size_t drawsBefore;
};

// The texts are compared as they stand, spelling included. Integer checks also reject values
// beyond int range, such as 2^31, 1e10 and -1e12, and infinity, as non-integer. Beta(1, 0) passes
// its second shape to a second Gamma as alpha, so it fails with the Gamma alpha text after the
// first Gamma's draw.
TEST(Samplers, ParameterFaultTexts) {
  // Phase 1's weight is -1; the fault comes after the one draw that picks a phase.
  const double badWeight[] = {1, 1, 1, -1};
  // Phase 0's weight is 0, and it is reported as p0.
  const double zeroWeight[] = {1, 0, 1, 1};
  // Phase 0's rate is 0, and U = 0.1 chooses phase 0.
  const double badRate0[] = {0, 1, 1, 1};
  // Phase 1's rate is -2, and U = 0.9 (set below for this case) chooses phase 1.
  const double badRate1[] = {1, 1, -2, 1};
  // A single phase whose weight is NaN, rejected as non-positive.
  const double nanWeight[] = {1, NaN};
  // With rates (1, 0, 1), the first phase draws once, and the second phase's zero rate then
  // throws.
  const double hypoBad[] = {1, 0, 1};
  const std::vector<ErrorCase> cases = {
      {"Exponential 0", [](Distributions& d) { d.Exponential(0); }, "INVALID_DIST_PARAMS: rate is non-positive", 0},
      {"Exponential -1", [](Distributions& d) { d.Exponential(-1); }, "INVALID_DIST_PARAMS: rate is non-positive", 0},
      {"Exponential NaN", [](Distributions& d) { d.Exponential(NaN); }, "INVALID_DIST_PARAMS: rate is non-positive", 0},
      {"Deterministic 0", [](Distributions& d) { d.Deterministic(0); }, "INVALID_DIST_PARAMS: value is non-positive", 0},
      {"Deterministic NaN", [](Distributions& d) { d.Deterministic(NaN); }, "INVALID_DIST_PARAMS: value is non-positive", 0},
      {"Geometric 0", [](Distributions& d) { d.Geometric(0); }, "INVALID_DIST_PARAMS: p is not in the range (0,1)", 0},
      {"Geometric 1", [](Distributions& d) { d.Geometric(1); }, "INVALID_DIST_PARAMS: p is not in the range (0,1)", 0},
      {"Geometric NaN", [](Distributions& d) { d.Geometric(NaN); }, "INVALID_DIST_PARAMS: p is not in the range (0,1)", 0},
      {"Weibull beta", [](Distributions& d) { d.Weibull(0, 0); }, "INVALID_DIST_PARAMS: Beta is non-positive", 0},
      {"Weibull alpha", [](Distributions& d) { d.Weibull(0, 1); }, "INVALID_DIST_PARAMS: Alpha is zero", 0},
      {"Weibull alpha NaN", [](Distributions& d) { d.Weibull(NaN, 1); }, "INVALID_DIST_PARAMS: Alpha is zero", 0},
      {"CondWeibull beta", [](Distributions& d) { d.ConditionalWeibull(1, -1, 0); }, "INVALID_DIST_PARAMS: Beta is non-positive", 0},
      {"CondWeibull alpha", [](Distributions& d) { d.ConditionalWeibull(0, 1, 0); }, "INVALID_DIST_PARAMS: Alpha is zero", 0},
      {"Normal variance", [](Distributions& d) { d.Normal(1, -1); }, "INVALID_DIST_PARAMS: variance is negative", 0},
      {"Normal variance NaN", [](Distributions& d) { d.Normal(1, NaN); }, "INVALID_DIST_PARAMS: variance is negative", 0},
      {"Normal unreachable mean", [](Distributions& d) { d.Normal(-1, 0); }, "INVALID_DIST_PARAMS: mean is too far below zero", 0},
      {"Normal NaN mean", [](Distributions& d) { d.Normal(NaN, 1); }, "INVALID_DIST_PARAMS: mean is too far below zero", 0},
      {"Lognormal", [](Distributions& d) { d.Lognormal(0, -0.5); }, "INVALID_DIST_PARAMS: Alpha_Squared is negative", 0},
      {"Lognormal NaN", [](Distributions& d) { d.Lognormal(0, NaN); }, "INVALID_DIST_PARAMS: Alpha_Squared is negative", 0},
      {"Erlang m 0", [](Distributions& d) { d.Erlang(0, 1); }, "INVALID_DIST_PARAMS: m is non-positive", 0},
      {"Erlang m NaN", [](Distributions& d) { d.Erlang(NaN, 1); }, "INVALID_DIST_PARAMS: m is non-positive", 0},
      {"Erlang m 2.5", [](Distributions& d) { d.Erlang(2.5, 1); }, "INVALID_DIST_PARAMS: m is non-integer", 0},
      {"Erlang m 2^31", [](Distributions& d) { d.Erlang(2147483648.0, 1); }, "INVALID_DIST_PARAMS: m is non-integer", 0},
      {"Erlang m inf", [](Distributions& d) { d.Erlang(Inf, 1); }, "INVALID_DIST_PARAMS: m is non-integer", 0},
      {"Erlang beta after m", [](Distributions& d) { d.Erlang(2, 0); }, "INVALID_DIST_PARAMS: Beta is non-positive", 0},
      {"Triangular a > b", [](Distributions& d) { d.Triangular(2, 1, 1.5); }, "INVALID_DIST_PARAMS: A is larger than B", 0},
      {"Triangular b NaN", [](Distributions& d) { d.Triangular(0, NaN, 1); }, "INVALID_DIST_PARAMS: A is larger than B", 0},
      {"Triangular c > b", [](Distributions& d) { d.Triangular(0, 2, 3); }, "INVALID_DIST_PARAMS: C is not in the range [A,B]", 0},
      {"Triangular c < a", [](Distributions& d) { d.Triangular(0, 2, -1); }, "INVALID_DIST_PARAMS: C is not in the range [A,B]", 0},
      {"Triangular c NaN", [](Distributions& d) { d.Triangular(0, 2, NaN); }, "INVALID_DIST_PARAMS: C is not in the range [A,B]", 0},
      {"Gamma beta", [](Distributions& d) { d.Gamma(0, 0); }, "INVALID_DIST_PARAMS: Beta is non-positive", 0},
      {"Gamma alpha", [](Distributions& d) { d.Gamma(0, 1); }, "INVALID_DIST_PARAMS: Alpha is non-positive", 0},
      {"Gamma alpha NaN", [](Distributions& d) { d.Gamma(NaN, 1); }, "INVALID_DIST_PARAMS: Alpha is non-positive", 0},
      {"Beta alpha", [](Distributions& d) { d.Beta(-1, 1); }, "INVALID_DIST_PARAMS: Alpha is non-positive", 0},
      {"Beta beta after first gamma", [](Distributions& d) { d.Beta(1, 0); }, "INVALID_DIST_PARAMS: Alpha is non-positive", 1},
      {"Uniform lower", [](Distributions& d) { d.Uniform(-1, 1); }, "INVALID_DIST_PARAMS: LowerBound is negative", 0},
      {"Uniform order", [](Distributions& d) { d.Uniform(2, 1); }, "INVALID_DIST_PARAMS: LowerBound is larger than UpperBound", 0},
      {"Uniform upper NaN", [](Distributions& d) { d.Uniform(0, NaN); }, "INVALID_DIST_PARAMS: LowerBound is larger than UpperBound", 0},
      {"Binomial p", [](Distributions& d) { d.Binomial(2.5, 1.5); }, "INVALID_DIST_PARAMS: p is not in the range [0,l]", 0},
      {"Binomial p NaN", [](Distributions& d) { d.Binomial(2, NaN); }, "INVALID_DIST_PARAMS: p is not in the range [0,l]", 0},
      {"Binomial t", [](Distributions& d) { d.Binomial(2.5, 0.5); }, "INVALID_DIST_PARAMS: p is non-integer", 0},
      {"Binomial t huge", [](Distributions& d) { d.Binomial(1e10, 0.5); }, "INVALID_DIST_PARAMS: p is non-integer", 0},
      {"Binomial t NaN", [](Distributions& d) { d.Binomial(NaN, 0.5); }, "INVALID_DIST_PARAMS: p is non-integer", 0},
      {"NegBinomial p 1", [](Distributions& d) { d.NegativeBinomial(2, 1); }, "INVALID_DIST_PARAMS: p is not in the range [0,l)", 0},
      {"NegBinomial p < 0", [](Distributions& d) { d.NegativeBinomial(2, -0.1); }, "INVALID_DIST_PARAMS: p is not in the range [0,l)", 0},
      {"NegBinomial s", [](Distributions& d) { d.NegativeBinomial(1.5, 0.5); }, "INVALID_DIST_PARAMS: s is non-integer", 0},
      {"NegBinomial s huge", [](Distributions& d) { d.NegativeBinomial(-1e12, 0.5); }, "INVALID_DIST_PARAMS: s is non-integer", 0},
      {"Hyper phases", [&](Distributions& d) { d.HyperExponential(0, badWeight); }, "INVALID_DIST_PARAMS: Phases is less than 1", 0},
      {"Hyper weight 1", [&](Distributions& d) { d.HyperExponential(2, badWeight); }, "INVALID_DIST_PARAMS: p1 is non-positive", 1},
      {"Hyper weight 0", [&](Distributions& d) { d.HyperExponential(2, zeroWeight); }, "INVALID_DIST_PARAMS: p0 is non-positive", 1},
      {"Hyper weight NaN", [&](Distributions& d) { d.HyperExponential(1, nanWeight); }, "INVALID_DIST_PARAMS: p0 is non-positive", 1},
      {"Hyper rate of chosen phase 0", [&](Distributions& d) { d.HyperExponential(2, badRate0); }, "INVALID_DIST_PARAMS: Rate0 is non-positive", 1},
      {"Hyper rate of chosen phase 1", [&](Distributions& d) { d.HyperExponential(2, badRate1); }, "INVALID_DIST_PARAMS: Rate1 is non-positive", 1},
      {"Hypo later phase", [&](Distributions& d) { d.HypoExponential(3, hypoBad); }, "INVALID_DIST_PARAMS: rate is non-positive", 1},
      {"Pareto lower", [](Distributions& d) { d.Pareto(0, 1); }, "INVALID_DIST_PARAMS: LowerBound is non-positive", 0},
      {"Pareto shape", [](Distributions& d) { d.Pareto(1, 0); }, "INVALID_DIST_PARAMS: Shape is non-positive", 0},
  };
  // A Probe with one uniform is enough: no case expects more than one draw before its fault.
  for (const auto& c : cases) {
    // 0.1 chooses phase 0 and 0.9 phase 1 of the two-phase HyperExponential cases.
    Probe d({std::string(c.name) == "Hyper rate of chosen phase 1" ? 0.9 : 0.1});
    // thrownText gives the text of what the lambda throws, so both type and message are checked
    // through the text alone.
    EXPECT_EQ(thrownText([&] { c.sample(d); }), c.text) << c.name;
    // Fails if a check moved before or after a draw.
    EXPECT_EQ(d.drawn(), c.drawsBefore) << c.name;
  }
}

// U = 0.1 falls within phase 0's half of the weight, so phase 1's rate -5 is never read. Phase 0's
// rate 1 turns e^-3 into 3.
TEST(Samplers, HyperExponentialLeavesOtherRatesUnexamined) {
  const double params[] = {1, 1, -5, 1};  // phase 1's rate is bad, but phase 0 is chosen
  Probe d({0.1, std::exp(-3.0)});
  EXPECT_DOUBLE_EQ(d.HyperExponential(2, params), 3.0);
}

// A fixed seed makes the run repeatable. A mean a million deviations below zero is refused with a
// fault, since truncation at 0 would reject nearly every draw.
TEST(Samplers, NormalFarBelowZeroGivesUpInsteadOfLooping) {
  Distributions d;
  d.RNG->srnd(1u);
  EXPECT_EQ(thrownText([&] { d.Normal(-1e6, 1); }), "INVALID_DIST_PARAMS: mean is too far below zero");
  // Slightly negative means are still sampled, truncated at 0.
  for (int i = 0; i < 1000; i++) ASSERT_GE(d.Normal(-1, 1), 0.0);
}

// ---- Moments over many samples ----

struct MomentCase {
  // Printed with each failure, together with the generator's tag.
  const char* name;
  // Called n times on one Distributions, so the generator advances between draws.
  std::function<double(Distributions&)> sample;
  // The distribution's exact mean and variance, which the sample moments must approach.
  double mean, variance;
};

// The closed forms are the textbook moments. For example, NegativeBinomial(3, 0.4) has mean 3 *
// 0.6 / 0.4 = 4.5 and variance 4.5 / 0.4 = 11.25, and Pareto(1, 6) has mean 6/5 and variance 6 /
// (25 * 4) = 0.06.
TEST(Samplers, MeanAndVarianceOverManySamples) {
  // Weights 0.25 and 0.75 at rates 1 and 4 give mean 0.25 + 0.75/4 = 0.4375. The second moment
  // sums 2 * weight / rate^2.
  const double hyper[] = {1, 0.25, 4, 0.75};
  // Rates 1 and 2 in sequence: the means add, 1 + 0.5, and so do the variances, 1 + 0.25.
  const double hypo[] = {1, 2};
  const std::vector<MomentCase> cases = {
      {"Exponential", [](Distributions& d) { return d.Exponential(2); }, 0.5, 0.25},
      {"Geometric", [](Distributions& d) { return d.Geometric(0.3); }, 0.7 / 0.3, 0.7 / 0.09},
      {"Weibull", [](Distributions& d) { return d.Weibull(2, 1); }, std::tgamma(1.5), 1 - std::tgamma(1.5) * std::tgamma(1.5)},
      {"ConditionalWeibull memoryless", [](Distributions& d) { return d.ConditionalWeibull(1, 2, 3); }, 2, 4},
      {"Normal", [](Distributions& d) { return d.Normal(10, 4); }, 10, 4},
      {"Lognormal", [](Distributions& d) { return d.Lognormal(0, 0.25); }, std::exp(0.125),
       (std::exp(0.25) - 1) * std::exp(0.25)},
      {"Erlang", [](Distributions& d) { return d.Erlang(3, 2); }, 2, 4.0 / 3},
      {"Triangular", [](Distributions& d) { return d.Triangular(0, 3, 1); }, 4.0 / 3, 7.0 / 18},
      {"Gamma GB", [](Distributions& d) { return d.Gamma(2.5, 2); }, 5, 10},
      {"Gamma GS", [](Distributions& d) { return d.Gamma(0.5, 2); }, 1, 2},
      {"Gamma exponential", [](Distributions& d) { return d.Gamma(1, 3); }, 3, 9},
      {"Beta", [](Distributions& d) { return d.Beta(2, 3); }, 0.4, 0.04},
      {"Beta small shapes", [](Distributions& d) { return d.Beta(0.5, 0.5); }, 0.5, 0.125},
      {"Uniform", [](Distributions& d) { return d.Uniform(1, 3); }, 2, 1.0 / 3},
      {"Binomial", [](Distributions& d) { return d.Binomial(10, 0.3); }, 3, 2.1},
      {"NegativeBinomial", [](Distributions& d) { return d.NegativeBinomial(3, 0.4); }, 4.5, 11.25},
      {"HyperExponential", [&](Distributions& d) { return d.HyperExponential(2, hyper); }, 0.4375,
       2 * (0.25 + 0.75 / 16) - 0.4375 * 0.4375},
      {"HypoExponential", [&](Distributions& d) { return d.HypoExponential(2, hypo); }, 1.5, 1.25},
      {"Pareto", [](Distributions& d) { return d.Pareto(1, 6); }, 1.2, 0.06},
  };
  // With n = 200000 the standard error is small enough for the tolerances below, and the run stays
  // short.
  const int n = 200000;
  // The same table runs under both generators; failures are tagged LF or MT.
  for (bool twister : {false, true}) {
    for (const auto& c : cases) {
      Distributions d;  // holds a lagged Fibonacci generator
      if (twister) {
        // RNG is a plain pointer, so the test replaces the default generator by hand before
        // seeding.
        delete d.RNG;
        d.RNG = new MersenneTwister;
      }
      // Both generators get the same seed, so each case is repeatable.
      d.RNG->srnd(20240611u);
      double sum = 0, sumSq = 0;
      for (int i = 0; i < n; i++) {
        double x = c.sample(d);
        sum += x;
        sumSq += x * x;
      }
      double mean = sum / n;
      // The unbiased sample variance, with divisor n - 1.
      double variance = (sumSq - n * mean * mean) / (n - 1);
      // Five standard errors of the mean. For Exponential(2) that is 5 * sqrt(0.25 / 200000) ≈
      // 0.0056.
      EXPECT_NEAR(mean, c.mean, 5 * std::sqrt(c.variance / n)) << c.name << (twister ? " (MT)" : " (LF)");
      // The variance is allowed 3 percent relative error.
      EXPECT_NEAR(variance, c.variance, 0.03 * c.variance) << c.name << (twister ? " (MT)" : " (LF)");
    }
  }
}
