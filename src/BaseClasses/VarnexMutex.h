#ifndef VARNEXMUTEX_H
#define VARNEXMUTEX_H

#include "Platform/Sync.h"

// The lock of one report queue. Each lock is numbered from a process-wide
// counter and named "mutex<n>" (the first is mutex1); the lock itself is
// local to this process.
class VarnexMutex {
 public:
  VarnexMutex();
  ~VarnexMutex();
  VarnexMutex(const VarnexMutex&) = delete;
  VarnexMutex& operator=(const VarnexMutex&) = delete;

  // Waits without time limit until this thread owns the lock.
  void Get();
  void Release();

  const char* GetName() const { return _name; }

 private:
  static int _globalID;
  char _name[64];
  PlatformMutex _mutex;
};

// Holds a VarnexMutex for the lifetime of a scope.
class VarnexMutexHold {
 public:
  explicit VarnexMutexHold(VarnexMutex& m) : _m(m) { _m.Get(); }
  ~VarnexMutexHold() { _m.Release(); }
  VarnexMutexHold(const VarnexMutexHold&) = delete;
  VarnexMutexHold& operator=(const VarnexMutexHold&) = delete;

 private:
  VarnexMutex& _m;
};

#endif
