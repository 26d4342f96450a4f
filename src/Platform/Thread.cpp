/*
 * Runs a thread's function through a static trampoline that gets its own heap-allocated reference
 * to the shared block. The block therefore lives until both the object and the thread are done
 * with it.
 */
#include "Platform/Thread.h"

#include <cerrno>
#include <ctime>

PlatformThread::~PlatformThread() {
  if (_started && !_joined) pthread_detach(_thread);
}

void* PlatformThread::Trampoline(void* arg) {
  // The thread holds its own reference, so a detached thread never writes
  // into freed memory.
  std::unique_ptr<std::shared_ptr<Shared>> ref(static_cast<std::shared_ptr<Shared>*>(arg));
  Shared& s = **ref;
  s.result = s.func(s.data);
  return nullptr;
}

bool PlatformThread::Start(Function func, void* data) {
  if (_started || func == nullptr) return false;
  _shared = std::make_shared<Shared>(Shared{func, data, 0});
  // The new thread deletes this copy when it exits; if creation fails, it is deleted here instead.
  std::shared_ptr<Shared>* ref = new std::shared_ptr<Shared>(_shared);
  if (pthread_create(&_thread, nullptr, &PlatformThread::Trampoline, ref) != 0) {
    delete ref;
    return false;
  }
  _started = true;
  return true;
}

int PlatformThread::Join() {
  if (!_started) return ESRCH;
  if (_joined) return 0;
  int rc = pthread_join(_thread, nullptr);
  if (rc == 0) _joined = true;
  return rc;
}

void PlatformThread::SleepMs(int ms) {
  if (ms <= 0) return;
  struct timespec req;
  req.tv_sec = ms / 1000;
  req.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
  // On EINTR nanosleep writes the time left into req, so each retry sleeps only for the remainder.
  while (nanosleep(&req, &req) != 0 && errno == EINTR) {
  }
}
