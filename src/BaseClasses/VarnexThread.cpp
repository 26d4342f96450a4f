#include "BaseClasses/VarnexThread.h"

VarnexThread::VarnexThread(ThreadFunction func, void* data)
    : _threadFunc(func), _threadID(nullptr), _threadData(data) {}

bool VarnexThread::Start() { return _threadHandle.Start(_threadFunc, _threadData); }

void VarnexThread::Sleep(int ms) { PlatformThread::SleepMs(ms); }

int VarnexThread::WaitUntilDone() { return _threadHandle.Join(); }

VarnexCond::VarnexCond()
    : _waiters_count(0), _sema(0, 0x7FFFFFFF), _was_broadcast(0) {}

VarnexCond::~VarnexCond() {}

int VarnexCond::Wait(VarnexMutex& m) {
  _waiters_count_lock.Lock();
  _waiters_count++;
  _waiters_count_lock.Unlock();

  // The waiter is counted before m is released, and the semaphore keeps a
  // release made before the wait, so release-then-wait loses no Signal.
  m.Release();
  _sema.Wait();

  _waiters_count_lock.Lock();
  _waiters_count--;
  bool last_waiter = _was_broadcast != 0 && _waiters_count == 0;
  _waiters_count_lock.Unlock();

  if (last_waiter) _waiters_done.Set();
  m.Get();
  return 0;
}

int VarnexCond::Signal() {
  _waiters_count_lock.Lock();
  bool have_waiters = _waiters_count > 0;
  _waiters_count_lock.Unlock();
  if (have_waiters) _sema.Release();
  return 0;
}
