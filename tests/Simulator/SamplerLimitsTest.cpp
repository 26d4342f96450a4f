// Samplers at the edges of their valid parameters, and the seeds on which a
// generator can only repeat itself.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "Simulator/Distributions.h"
#include "Simulator/LaggedFibonacci.h"
#include "Simulator/ScriptedUniforms.h"
#include "Simulator/Tausworthe.h"

namespace {

const double Inf = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

// Counts the draws of a real generator.
struct Counting : RandomNumberGenerator {
  LaggedFibonacci inner;
  long long drawn = 0;
  double rnd() override {
    drawn++;
    return inner.rnd();
  }
  void srnd(vulong s) override { inner.srnd(s); }
};

const char* const FarBelow = "INVALID_DIST_PARAMS: mean is too far below zero";

}  // namespace

TEST(NormalLimit, RefusedOnlyWhereANonNegativeSampleIsPracticallyImpossible) {
  // 0.500005 and 0.5 make V1 = 1e-5 and V2 = 0: one pair whose deviate,
  // about 6.78 standard deviations, clears any mean above -6.78 sd.
  struct Row {
    double mean, variance;
    bool refused;
  };
  const std::vector<Row> rows = {
      {-4.5, 1, false},   {-5.9, 1, false},  {-59, 100, false}, {-0.59, 0.01, false},
      {-6.0, 1, true},    {-6.1, 1, true},   {-61, 100, true},  {-1e6, 1, true},
      {-Inf, 1, true},    {NaN, 1, true},    {-1, 0, true},     {-1e-300, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.mean) + ", " + std::to_string(row.variance));
    Probe d({0.500005, 0.5});
    if (row.refused) {
      EXPECT_EQ(thrownText([&] { d.Normal(row.mean, row.variance); }), FarBelow);
      EXPECT_EQ(d.drawn(), 0u);  // refused before any draw
    } else {
      double x = d.Normal(row.mean, row.variance);
      EXPECT_GE(x, 0.0);
      EXPECT_LT(x, 3 * std::sqrt(row.variance));
      EXPECT_EQ(d.drawn(), 2u);
    }
  }
  // No spread: a mean of 0 or more is the sample itself.
  Probe zero({0.75, 0.5});
  EXPECT_EQ(zero.Normal(0, 0), 0.0);
  EXPECT_EQ(zero.drawn(), 2u);
}

TEST(NormalLimit, AMeanFarBelowZeroLoopsUntilASampleComes) {
  // With a mean of -4.5 standard deviations about one pair in 300,000 is
  // accepted: some samples need more than a million pairs, and still come.
  Distributions d;
  Counting* counting = new Counting;
  delete d.RNG;
  d.RNG = counting;
  d.RNG->srnd(31415u);
  long long longest = 0;
  for (int i = 0; i < 400 && longest <= 2000000; i++) {
    long long before = counting->drawn;
    double x = 0;
    EXPECT_EQ(thrownText([&] { x = d.Normal(-4.5, 1); }), "(nothing thrown)");
    EXPECT_GE(x, 0.0);
    if (counting->drawn - before > longest) longest = counting->drawn - before;
  }
  EXPECT_GT(longest, 2000000) << "no sample took more than a million pairs";
}

TEST(GeometricLimit, TinyPGivesAFiniteCountAndKeepsTheFormulaElsewhere) {
  struct Row {
    double p, u;
  };
  const std::vector<Row> rows = {{1e-17, 0.5}, {1e-300, 0.25}, {1e-10, 0.5}, {0.3, 0.9}, {1e-16, 0.5},
                                 {0.5, 1.0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.p);
    Probe d({row.u});
    double k = d.Geometric(row.p);
    EXPECT_TRUE(std::isfinite(k));
    EXPECT_GE(k, 0.0);
    const double plain = std::floor(std::log(row.u) / std::log(1 - row.p));
    if (std::isfinite(plain))
      EXPECT_EQ(k, plain);  // bit for bit the plain formula
    else
      EXPECT_EQ(k, std::floor(std::log(row.u) / std::log1p(-row.p)));
  }
  // The count for p = 1e-17 and U = 0.5 is ln 2 / 1e-17.
  Probe tiny({0.5});
  EXPECT_NEAR(tiny.Geometric(1e-17), 6.931471805599453e16, 1e3);
  // A uniform of exactly 0 gives +inf, as the plain formula does.
  Probe zero({0.0});
  EXPECT_EQ(zero.Geometric(1e-17), Inf);
}

TEST(TausworthePartialSeeds, ExactlyTheSeedsThatGiveOneValue) {
  // The stream of each seed decides: one value over many draws, or more.
  const std::vector<vulong> seeds = {0u,          0x80000000u, 1u,          0x80000001u, 31415u,
                                     0x7FFFFFFFu, 0xFFFFFFFFu, 0x40000000u, 0xC0000000u, 0x00040000u};
  for (vulong s : seeds) {
    SCOPED_TRACE(s);
    Tausworthe t;
    t.srnd(s);
    std::set<double> values;
    for (int i = 0; i < 1000; i++) values.insert(t.rnd());
    EXPECT_EQ(Tausworthe::SeedGivesOneValue(s), values.size() == 1);
    EXPECT_EQ(Tausworthe::SeedGivesOneValue(s), s == 0u || s == 0x80000000u);
  }
}
