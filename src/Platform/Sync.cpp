/*
 * Implements the semaphore and the auto-reset event, each as one mutex plus one condition
 * variable. Waiters block on a predicate, and a Release or Set wakes a single waiter.
 */
#include "Platform/Sync.h"

PlatformSemaphore::PlatformSemaphore(long initial, long maximum)
    : _count(initial < 0 ? 0 : initial), _max(maximum) {}

void PlatformSemaphore::Wait() {
  std::unique_lock<std::mutex> lock(_m);
  _cv.wait(lock, [this] { return _count > 0; });
  _count--;
}

bool PlatformSemaphore::Release() {
  {
    std::lock_guard<std::mutex> lock(_m);
    if (_count >= _max) return false;
    _count++;
  }
  // Notifying after the lock is dropped means the woken waiter does not block again on the mutex.
  _cv.notify_one();
  return true;
}

long PlatformSemaphore::Count() {
  std::lock_guard<std::mutex> lock(_m);
  return _count;
}

void PlatformAutoEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(_m);
    _signalled = true;
  }
  _cv.notify_one();
}

void PlatformAutoEvent::Wait() {
  std::unique_lock<std::mutex> lock(_m);
  _cv.wait(lock, [this] { return _signalled; });
  _signalled = false;
}
