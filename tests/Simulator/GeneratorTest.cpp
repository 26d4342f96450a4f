#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <random>
#include <typeinfo>
#include <vector>

#include "BaseClasses/DistributionDefinition.h"
#include "Simulator/LaggedFibonacci.h"
#include "Simulator/MersenneTwister.h"
#include "Simulator/Tausworthe.h"
#include "Simulator/ranf.h"

namespace {

// Seeds at the edges of the 32-bit seed range.
const std::vector<vulong> EdgeSeeds = {0u, 1u, 2147483646u, 2147483647u, 2147483648u, 4294967295u};

std::vector<double> draw(RandomNumberGenerator& g, int n) {
  std::vector<double> out(static_cast<size_t>(n));
  for (auto& v : out) v = g.rnd();
  return out;
}

double frac(double x) { return x - std::trunc(x); }

// The block that seeding a LaggedFibonacci hands out, built from the core alone.
std::vector<double> seededBlock(vlong seed) {
  double block[100];
  ranf_start(seed);
  ranf_array(block, 100);
  ranf_array(block, 100);
  return std::vector<double>(block, block + 100);
}

}  // namespace

// ---- Mersenne Twister: checked against the standard library's mt19937 ----

TEST(MersenneTwister, MatchesPublishedReferenceOutput) {
  MersenneTwister mt;
  mt.srnd(5489u);
  EXPECT_EQ(mt.rnd_int32(), 3499211612u);
  for (int i = 2; i < 10000; i++) mt.rnd_int32();
  EXPECT_EQ(mt.rnd_int32(), 4123659995u);  // the 10000th output
}

TEST(MersenneTwister, AgreesWithStandardEngineForEdgeSeeds) {
  for (vulong seed : EdgeSeeds) {
    MersenneTwister mt;
    mt.srnd(seed);
    std::mt19937 ref(seed);
    for (int i = 0; i < 2000; i++) ASSERT_EQ(mt.rnd_int32(), ref()) << "seed " << seed << " draw " << i;
  }
}

TEST(MersenneTwister, UnseededUsesDefaultSeed18671867) {
  MersenneTwister unseeded, seeded;
  seeded.srnd(18671867u);
  std::mt19937 ref(18671867u);
  for (int i = 0; i < 1300; i++) {
    std::uint32_t expected = ref();
    ASSERT_EQ(unseeded.rnd_int32(), expected);
    ASSERT_EQ(seeded.rnd_int32(), expected);
  }
}

TEST(MersenneTwister, ReseedRestartsStreamMidBlock) {
  MersenneTwister mt;
  mt.srnd(42u);
  std::vector<double> first = draw(mt, 10);
  draw(mt, 500);
  mt.srnd(42u);
  EXPECT_EQ(draw(mt, 10), first);
}

TEST(MersenneTwister, UniformIsHalfOffsetWordInOpenInterval) {
  MersenneTwister a, b;
  a.srnd(7u);
  b.srnd(7u);
  for (int i = 0; i < 5000; i++) {
    double u = a.rnd();
    ASSERT_EQ(u, (b.rnd_int32() + 0.5) / 4294967296.0);
    ASSERT_GT(u, 0.0);
    ASSERT_LT(u, 1.0);
  }
}

TEST(MersenneTwister, MatrixA) {
  MersenneTwister mt;
  EXPECT_EQ(mt.getMatrixA(0u), 0u);
  EXPECT_EQ(mt.getMatrixA(1u), 0x9908B0DFu);
}

// ---- Tausworthe ----

TEST(Tausworthe, FirstValuesOfSmallSeed) {
  // seed 1: 1 ^ (1 << 13) = 8193, 8193 >> 18 = 0;
  // then 0x2001 ^ 0x4002000 = 0x4000001 = 67108865, >> 18 = 256, 67108865 ^ 256 = 67109121.
  Tausworthe t;
  t.srnd(1u);
  EXPECT_EQ(t.rnd(), 8193.0 * (1.0 / 2147483647.0));
  EXPECT_EQ(t.rnd(), 67109121.0 * (1.0 / 2147483647.0));
}

TEST(Tausworthe, ZeroIsFixedPoint) {
  for (vulong seed : {0u, 2147483648u}) {  // 2^31 shifts and masks to 0 at once
    Tausworthe t;
    t.srnd(seed);
    for (int i = 0; i < 100; i++) ASSERT_EQ(t.rnd(), 0.0);
  }
}

TEST(Tausworthe, CanReturnExactlyOne) {
  // Work back from the state 0x7FFFFFFF: undo x ^ (x >> 18), then
  // (s ^ (s << 13)) on 31 bits.
  const std::uint32_t target = 0x7FFFFFFFu;
  std::uint32_t x = target ^ (target >> 18);
  std::uint32_t s = (x ^ (x << 13) ^ (x << 26)) & 0x7FFFFFFFu;
  Tausworthe t;
  t.srnd(s);
  EXPECT_EQ(t.rnd(), 1.0);
}

TEST(Tausworthe, EdgeSeedsStayInClosedUnitInterval) {
  for (vulong seed : EdgeSeeds) {
    Tausworthe t;
    t.srnd(seed);
    for (int i = 0; i < 10000; i++) {
      double u = t.rnd();
      ASSERT_GE(u, 0.0);
      ASSERT_LE(u, 1.0);
    }
  }
  Tausworthe t;
  t.srnd(4294967295u);  // (~0 ^ (~0 << 13)) & 0x7FFFFFFF = 0x1FFF
  EXPECT_EQ(t.rnd(), 8191.0 * (1.0 / 2147483647.0));
}

// ---- Lagged Fibonacci ----
// The read index is process-wide and starts at 0; tests that rely on that
// start (the first draw of the process) need their own process, as CTest gives
// every test case.

TEST(LaggedFibonacci, StreamFollowsLagRecurrenceAcrossBlocks) {
  LaggedFibonacci g;
  g.srnd(31415u);
  std::vector<double> x = draw(g, 1000);
  for (size_t n = 100; n < x.size(); n++)
    ASSERT_EQ(x[n], frac(x[n - 100] + x[n - 37])) << "n = " << n;
}

TEST(LaggedFibonacci, EdgeSeedsTerminateWithValuesOnTheUlpGrid) {
  for (vulong seed : EdgeSeeds) {
    LaggedFibonacci g;
    g.srnd(seed);
    for (int i = 0; i < 1000; i++) {
      double u = g.rnd();
      ASSERT_GE(u, 0.0) << "seed " << seed;
      ASSERT_LT(u, 1.0) << "seed " << seed;
      double scaled = std::ldexp(u, 52);
      ASSERT_EQ(scaled, std::trunc(scaled)) << "seed " << seed;
    }
  }
}

TEST(LaggedFibonacci, SeedsAreTakenModulo2To31) {
  // One whole block per stream: the shared index is back at 100 after each,
  // so every stream after the first is the third block of its seed.
  auto stream = [](vulong seed) {
    LaggedFibonacci g;
    g.srnd(seed);
    return draw(g, 100);
  };
  stream(1u);
  EXPECT_EQ(stream(2147483648u), stream(0u));
  EXPECT_EQ(stream(4294967295u), stream(2147483647u));
  EXPECT_NE(stream(2147483646u), stream(2147483647u));
  // Seeds that differ only above bit 30 give different streams.
  EXPECT_NE(stream(7u), stream(7u + (1u << 30)));
  EXPECT_NE(stream(0u), stream(1u));
}

TEST(LaggedFibonacciCore, ReferenceValuesOfTheSeededBlock) {
  // Elements 0, 1 and 99 of the block that seeding hands out (the second
  // after ranf_start) and element 0 of the block after it, for a few seeds.
  // Computed by a separate implementation of the seeding and the recurrence.
  struct Case {
    vlong seed;
    double b0, b1, b99, next0;
  };
  const Case cases[] = {
      {0, 0x1.78d7d5dc9fa74p-2, 0x1.df0c5131b0894p-1, 0x1.0a7616b54a400p-1, 0x1.c0b7fd4c5e05ap-1},
      {1, 0x1.47d579394a81cp-2, 0x1.5d54e874152d6p-1, 0x1.23ad43bbc6cbcp-2, 0x1.703ceef339a14p-1},
      {31415, 0x1.0cb1c2a79d104p-2, 0x1.78dfaf5406800p-9, 0x1.57ad6680859f2p-1,
       0x1.9178c40b51454p-2},
      {2147483645, 0x1.07999de5a89d4p-2, 0x1.f7cc147d1eef2p-1, 0x1.e06d021609438p-3,
       0x1.7ef72e57172b6p-1},
  };
  for (const Case& c : cases) {
    std::vector<double> block = seededBlock(c.seed);
    EXPECT_EQ(block[0], c.b0) << "seed " << c.seed;
    EXPECT_EQ(block[1], c.b1) << "seed " << c.seed;
    EXPECT_EQ(block[99], c.b99) << "seed " << c.seed;
    double next[100];
    ranf_array(next, 100);
    EXPECT_EQ(next[0], c.next0) << "seed " << c.seed;
  }
}

TEST(LaggedFibonacci, HandsOutSecondBlockAfterSeeding) {
  LaggedFibonacci g;
  g.srnd(123456u);
  std::vector<double> got = draw(g, 100);
  EXPECT_EQ(got, seededBlock(123456));
}

TEST(LaggedFibonacci, SameSeedTwiceGivesSameStreamFromSameIndex) {
  LaggedFibonacci g;
  g.srnd(99u);
  draw(g, 50);
  g.srnd(99u);
  std::vector<double> once = draw(g, 50);  // elements 50..99 of the seeded block
  draw(g, 50);                             // the index is at 50 again
  g.srnd(99u);
  g.srnd(99u);
  EXPECT_EQ(draw(g, 50), once);
}

TEST(LaggedFibonacci, ReseedMidBlockContinuesAtSharedIndex) {
  LaggedFibonacci g;
  g.srnd(5u);
  std::vector<double> block5 = draw(g, 100);
  LaggedFibonacci other;  // a second instance shares the index and the core
  other.srnd(6u);
  draw(other, 30);
  g.srnd(5u);
  EXPECT_EQ(g.rnd(), block5[30]);
  other.rnd();  // reads its own block, but advances the shared index
  EXPECT_EQ(g.rnd(), block5[32]);
}

TEST(LaggedFibonacciCore, ChunkingDoesNotChangeTheStream) {
  std::vector<double> big(2009), small(1009);
  ranf_start(310952);
  for (int m = 0; m < 1009; m++) ranf_array(big.data(), 2009);
  std::vector<double> stateA(ran_u, ran_u + 100);
  ranf_start(310952);
  for (int m = 0; m < 2009; m++) ranf_array(small.data(), 1009);
  EXPECT_EQ(std::vector<double>(ran_u, ran_u + 100), stateA);

  double a[200], b[100];
  ranf_start(1);
  ranf_array(a, 200);
  ranf_start(1);
  ranf_array(b, 100);
  EXPECT_EQ(std::vector<double>(a, a + 100), std::vector<double>(b, b + 100));
  ranf_array(b, 100);
  EXPECT_EQ(std::vector<double>(a + 100, a + 200), std::vector<double>(b, b + 100));
}

TEST(LaggedFibonacciCore, NegativeSeedsTerminate) {
  for (vlong seed : {static_cast<vlong>(-1), static_cast<vlong>(INT32_MIN)}) {
    ranf_start(seed);
    for (double v : ran_u) {
      ASSERT_GE(v, 0.0);
      ASSERT_LT(v, 1.0);
    }
  }
}

TEST(LaggedFibonacciCore, ArrayCycleBuffer) {
  EXPECT_EQ(ranf_arr_ptr, &ranf_arr_sentinel);
  EXPECT_EQ(ranf_arr_sentinel, -1.0);
  ranf_start(17);
  std::vector<double> expect(1009);
  double saved[100];
  std::copy(ran_u, ran_u + 100, saved);
  ranf_array(expect.data(), 1009);
  std::copy(saved, saved + 100, ran_u);
  EXPECT_EQ(ranf_arr_cycle(), expect[0]);
  EXPECT_EQ(ranf_arr_ptr, ranf_arr_buf + 1);
  EXPECT_EQ(ranf_arr_buf[100], -1.0);
  EXPECT_EQ(ranf_arr_buf[101], expect[101]);
}

// ---- The process-wide distributions object ----

TEST(TheGenerator, FirstDrawIsLaggedFibonacciSeeded31415) {
  ASSERT_EQ(TheDistribution, &TheGenerator);
  ASSERT_NE(dynamic_cast<LaggedFibonacci*>(TheDistribution->RNG), nullptr);
  double first = TheDistribution->RNG->rnd();
  EXPECT_EQ(first, seededBlock(31415)[0]);
}

TEST(UserDistributions, KindRule) {
  UserDistributions lf(0, 1), tw(1, 1), two(2, 1), other(7, 1), plain;
  EXPECT_EQ(typeid(*lf.RNG), typeid(LaggedFibonacci));
  EXPECT_EQ(typeid(*tw.RNG), typeid(Tausworthe));
  EXPECT_EQ(typeid(*two.RNG), typeid(LaggedFibonacci));
  EXPECT_EQ(typeid(*other.RNG), typeid(LaggedFibonacci));
  EXPECT_EQ(typeid(*plain.RNG), typeid(LaggedFibonacci));
  EXPECT_EQ(tw.RNG->rnd(), 8193.0 * (1.0 / 2147483647.0));  // seeded with 1
}

TEST(UserDistributions, SeedIsPassedAsUnsigned32Bits) {
  UserDistributions tw(1, -1);
  Tausworthe ref;
  ref.srnd(4294967295u);
  EXPECT_EQ(tw.RNG->rnd(), ref.rnd());
}

namespace {
struct Noisy : RandomNumberGenerator {
  ~Noisy() override { std::cerr << "noisy deleted" << std::endl; }
  double rnd() override { return 0.25; }
};
}  // namespace

TEST(TheGeneratorDeathTest, InstalledGeneratorIsDrawnAndDeletedOnceAtExit) {
  // This is how the engine, or a test that scripts the stream, installs a
  // generator: delete the held one and store the new one in RNG.
  EXPECT_EXIT(
      {
        delete TheDistribution->RNG;
        TheDistribution->RNG = new Noisy;
        if (TheDistribution->RNG->rnd() != 0.25) std::abort();
        if (TheDistribution->Exponential(1.0) != -std::log(0.25)) std::abort();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^noisy deleted\n$");
}
