// A steady-state step and batch allocate nothing: the run's allocations are
// those of its set-up and of the few reports it makes, whatever the number
// of batches. Every allocation of this test program is counted.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "Simulator/Run/RunHarness.h"
#include "Simulator/SimulatorClass.h"
#include "Simulator/SteadyState/SteadyModel.h"

namespace {
std::atomic<long long> Allocations{0};
}

void* operator new(std::size_t n) {
  Allocations++;
  if (void* p = std::malloc(n > 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  Allocations++;
  if (void* p = std::malloc(n > 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  Allocations++;
  return std::malloc(n > 0 ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  Allocations++;
  return std::malloc(n > 0 ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {

// Allocations made by Run() for one report of `batches` batches of the
// fastest of two variables.
long long RunAllocations(int batches) {
  Config().fuel = 30000;
  Config().delays = {0.5, 1.0};
  Config().variables = {{"fast", steady_state, 0.0, 1.0, 1.0, 0.0},
                        {"slow", steady_state, 0.0, 2.0, 0.0, 1.0}};
  long long before = 0;
  long long after = 0;
  RunWithFiles(
      {"-t", "0", "-n", "5000", "-N", std::to_string(batches)},
      [&](SimulatorClass&) { before = Allocations.load(); },
      [&](SimulatorClass&) { after = Allocations.load(); });
  return after - before;
}

}  // namespace

TEST(SteadyStateRunAllocations, NoneGrowWithTheNumberOfBatches) {
  long long few = RunAllocations(10);
  long long many = RunAllocations(2000);
  EXPECT_GT(few, 0);
  EXPECT_EQ(many, few);
}
