#include <gtest/gtest.h>

#include <chrono>

#include "Platform/Checks.h"
#include "Platform/ProcessClock.h"

namespace {

// The death-test regexes must match the whole line, so that a changed
// separator or a missing word shows.
TEST(ChecksDeathTest, FrameworkFormAbortsWithItsLine) {
  EXPECT_DEATH(VARNEX_CHECK(1 + 1 == 3, "SimStep", 134),
               "^!! Assertion failed in file SimStep, line 134\n$");
  EXPECT_DEATH(VARNEX_CHECK(false, "BaseClasses/state/ArrayStateVariable", 7),
               "^!! Assertion failed in file BaseClasses/state/ArrayStateVariable, line 7\n$");
}

TEST(ChecksDeathTest, StandardFormAbortsWithExpressionFileAndLine) {
  EXPECT_DEATH(STD_ASSERT(false, "size > 0", "Heap", 171),
               "^Assertion failed: size > 0, file Heap, line 171\n$");
}

// This suite is also built with NDEBUG: the checks stay on, and their
// condition is evaluated exactly once.
TEST(Checks, AlwaysOnAndConditionEvaluatedOnce) {
#ifdef NDEBUG
  SUCCEED() << "built with NDEBUG";
#endif
  int evaluations = 0;
  VARNEX_CHECK(++evaluations == 1, "x", 1);
  STD_ASSERT(++evaluations == 2, "x", "x", 1);
  EXPECT_EQ(evaluations, 2);
  EXPECT_DEATH(VARNEX_CHECK(evaluations == 0, "x", 1), "Assertion failed");
}

// Processor seconds are seconds: one thread cannot spend more processor time
// than the wall-clock time that passed, and a clock scaled by the wrong tick
// rate would report 0.2 s long before 0.2 s have passed.
TEST(ProcessClock, CountsSeconds) {
  auto wallStart = std::chrono::steady_clock::now();
  double cpuStart = ProcessCpuSeconds();
  volatile double sink = 0.0;
  while (ProcessCpuSeconds() - cpuStart < 0.2) {
    for (int i = 0; i < 10000; i++) sink = sink + i;
  }
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  EXPECT_GE(wall, 0.19);
}

}  // namespace
