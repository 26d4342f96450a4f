#include "Simulator/CountedAllocations.h"

#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long long> Allocations{0};
std::atomic<long long> Live{0};
std::atomic<long long> Peak{0};

// A block's size is what the allocator gives for it, read again when it is
// freed: both sides count the same.
long long SizeOf(void* p) { return p != nullptr ? static_cast<long long>(malloc_usable_size(p)) : 0; }

void Gained(void* p) {
  if (p == nullptr) return;
  Allocations++;
  long long live = Live += SizeOf(p);
  long long peak = Peak.load();
  while (live > peak && !Peak.compare_exchange_weak(peak, live)) {
  }
}

void Lost(void* p) { Live -= SizeOf(p); }
}  // namespace

long long AllocationsSoFar() { return Allocations.load(); }
long long LiveBytes() { return Live.load(); }
long long PeakLiveBytes() { return Peak.load(); }
void ResetPeakLiveBytes() { Peak = Live.load(); }

// The C allocation functions of the program's objects, by the linker's
// --wrap (see the CMake target); __real_* are the allocator's own.
extern "C" {
void* __real_malloc(std::size_t n);
void* __real_calloc(std::size_t count, std::size_t n);
void* __real_realloc(void* p, std::size_t n);
void __real_free(void* p);

void* __wrap_malloc(std::size_t n) {
  void* p = __real_malloc(n);
  Gained(p);
  return p;
}
void* __wrap_calloc(std::size_t count, std::size_t n) {
  void* p = __real_calloc(count, n);
  Gained(p);
  return p;
}
void* __wrap_realloc(void* p, std::size_t n) {
  long long before = SizeOf(p);
  void* q = __real_realloc(p, n);
  if (q == nullptr && n != 0) return q;  // the old block stays
  Live -= before;
  Gained(q);
  return q;
}
void __wrap_free(void* p) {
  Lost(p);
  __real_free(p);
}
}

// operator new takes its blocks from malloc above, so each is counted once.
void* operator new(std::size_t n) {
  if (void* p = std::malloc(n > 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  if (void* p = std::malloc(n > 0 ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n > 0 ? n : 1); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return std::malloc(n > 0 ? n : 1); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
