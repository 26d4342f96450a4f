#ifndef GPUSIM_PLATFORM_SYNC_H
#define GPUSIM_PLATFORM_SYNC_H

#include <condition_variable>
#include <mutex>

// Process-local synchronisation objects for the engine's lock and condition
// wrappers. None of them is copyable.

// A plain (non-recursive) lock; the thread that takes it must release it.
class PlatformMutex {
 public:
  PlatformMutex() = default;
  PlatformMutex(const PlatformMutex&) = delete;
  PlatformMutex& operator=(const PlatformMutex&) = delete;

  void Lock() { _m.lock(); }
  void Unlock() { _m.unlock(); }

 private:
  std::mutex _m;
};

// A counting semaphore with a maximum count. Release beyond the maximum is
// refused (returns false) and leaves the count unchanged.
class PlatformSemaphore {
 public:
  PlatformSemaphore(long initial, long maximum);
  PlatformSemaphore(const PlatformSemaphore&) = delete;
  PlatformSemaphore& operator=(const PlatformSemaphore&) = delete;

  void Wait();
  bool Release();
  long Count();

 private:
  std::mutex _m;
  std::condition_variable _cv;
  long _count;
  long _max;
};

// An auto-reset event: Set wakes one waiter (or the next one to wait) and
// the event resets itself as that waiter passes.
class PlatformAutoEvent {
 public:
  PlatformAutoEvent() = default;
  PlatformAutoEvent(const PlatformAutoEvent&) = delete;
  PlatformAutoEvent& operator=(const PlatformAutoEvent&) = delete;

  void Set();
  void Wait();

 private:
  std::mutex _m;
  std::condition_variable _cv;
  bool _signalled = false;
};

#endif
