#ifndef GPUSIM_PLATFORM_THREAD_H
#define GPUSIM_PLATFORM_THREAD_H

#include <pthread.h>

#include <cstdint>
#include <memory>

// A joinable POSIX thread running a C-style function with one untyped
// argument. A thread still running when its object is destroyed is detached
// and runs on, as an unjoined system thread would; what it shares with the
// object lives until both are done with it.
class PlatformThread {
 public:
  typedef std::uint32_t (*Function)(void*);

  PlatformThread() = default;
  ~PlatformThread();
  PlatformThread(const PlatformThread&) = delete;
  PlatformThread& operator=(const PlatformThread&) = delete;

  // Starts func(data) at once with the default stack size; false when the
  // thread could not be created or this object already started one.
  bool Start(Function func, void* data);
  // Waits without limit for the thread to end: 0 on success, else the error.
  int Join();
  bool Started() const { return _started; }
  // The function's result, valid after a successful Join.
  std::uint32_t Result() const { return _shared ? _shared->result : 0; }

  static void SleepMs(int ms);

 private:
  struct Shared {
    Function func;
    void* data;
    std::uint32_t result;
  };
  static void* Trampoline(void* arg);

  pthread_t _thread{};
  std::shared_ptr<Shared> _shared;
  bool _started = false;
  bool _joined = false;
};

#endif
