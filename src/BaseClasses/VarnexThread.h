#ifndef VARNEXTHREAD_H
#define VARNEXTHREAD_H

#include <cstddef>

#include "BaseClasses/VarnexMutex.h"
#include "Platform/FixedWidth.h"
#include "Platform/Sync.h"
#include "Platform/Thread.h"

// A thread for the threaded variant of the output path. Nothing in the
// program starts one; the wrapper stays usable on its own.
class VarnexThread {
 public:
  typedef vulong (*ThreadFunction)(void*);

  VarnexThread(ThreadFunction func, void* data);
  VarnexThread(const VarnexThread&) = delete;
  VarnexThread& operator=(const VarnexThread&) = delete;

  // Creates and starts the thread at once; false when it could not start.
  bool Start();
  static void Sleep(int ms);
  // Waits without time limit for the thread to end; 0 when it has ended.
  int WaitUntilDone();

 private:
  ThreadFunction _threadFunc;
  void* _threadID;  // the thread id is never requested
  void* _threadData;
  PlatformThread _threadHandle;
};

// A condition variable over a VarnexMutex: waiters block on a semaphore and
// are counted under their own lock, so a Signal between a waiter's release
// of the mutex and its wait is never lost.
class VarnexCond {
 public:
  VarnexCond();
  ~VarnexCond();
  VarnexCond(const VarnexCond&) = delete;
  VarnexCond& operator=(const VarnexCond&) = delete;

  // Call while owning m; returns 0, owning m again.
  int Wait(VarnexMutex& m);
  // Wakes one waiter if there is one; returns 0.
  int Signal();

  // Permits the semaphore holds (for tests).
  long PendingWakeups() { return _sema.Count(); }

 private:
  int _waiters_count;
  PlatformMutex _waiters_count_lock;
  PlatformSemaphore _sema;
  PlatformAutoEvent _waiters_done;
  std::size_t _was_broadcast;
};

#endif
