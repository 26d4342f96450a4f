/*
 * Tests of the engine's lock, thread, condition and CPU timer wrappers. They check mutex names
 * drawn from a counter, two threads incrementing under one mutex, a waiter woken by a signal, and
 * processor-time measurement.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "BaseClasses/CPUTime.h"
#include "BaseClasses/VarnexMutex.h"
#include "BaseClasses/VarnexThread.h"

TEST(VarnexMutex, NamedFromOneProcessWideCounter) {
  // Each test runs in a fresh process, so these are the first locks.
  VarnexMutex first;
  VarnexMutex second;
  EXPECT_STREQ(first.GetName(), "mutex1");
  EXPECT_STREQ(second.GetName(), "mutex2");
  first.Get();
  first.Release();
}

namespace {
struct Shared {
  VarnexMutex lock;
  VarnexCond cond;
  int value = 0;
  bool ready = false;
  std::atomic<int> entered{0};
};

vulong Increment(void* arg) {
  Shared* s = static_cast<Shared*>(arg);
  for (int i = 0; i < 20000; i++) {
    s->lock.Get();
    s->value++;
    s->lock.Release();
  }
  // The test expects WaitUntilDone to return 0 even though this function returns 7.
  return 7;
}

vulong WaitForReady(void* arg) {
  Shared* s = static_cast<Shared*>(arg);
  s->lock.Get();
  s->entered++;
  while (!s->ready) s->cond.Wait(s->lock);
  s->value = 42;
  s->lock.Release();
  return 0;
}
}  // namespace

TEST(VarnexThread, TwoThreadsUnderOneMutexLoseNoUpdate) {
  Shared s;
  VarnexThread a(Increment, &s);
  VarnexThread b(Increment, &s);
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  EXPECT_EQ(a.WaitUntilDone(), 0);
  EXPECT_EQ(b.WaitUntilDone(), 0);
  // 2 threads times 20000 increments, with none lost.
  EXPECT_EQ(s.value, 40000);
}

TEST(VarnexCond, SignalWakesAWaiterThatOwnsTheMutexAgain) {
  Shared s;
  VarnexThread waiter(WaitForReady, &s);
  ASSERT_TRUE(waiter.Start());
  while (s.entered.load() == 0) VarnexThread::Sleep(1);
  // Once the waiter has released the lock it is inside Wait (or about to
  // be); the signal is kept either way.
  s.lock.Get();
  // ready is set under the lock, so the waiter's loop sees it whether it wakes now or checks it
  // before waiting.
  s.ready = true;
  s.cond.Signal();
  s.lock.Release();
  EXPECT_EQ(waiter.WaitUntilDone(), 0);
  EXPECT_EQ(s.value, 42);
  // The one wakeup was used up by the waiter, so none is left pending.
  EXPECT_EQ(s.cond.PendingWakeups(), 0);
}

TEST(VarnexCond, SignalWithoutWaiterLeavesNoWakeupBehind) {
  VarnexCond c;
  // With nobody waiting, Signal returns 0 and stores no wakeup.
  EXPECT_EQ(c.Signal(), 0);
  EXPECT_EQ(c.Signal(), 0);
  EXPECT_EQ(c.PendingWakeups(), 0);
}

TEST(CPUTime, CountsProcessorSecondsFromStart) {
  CPUTime t;
  t.Start();
  volatile double sink = 0;
  double spent = 0;
  // The loop busy-works until 0.02 processor seconds have passed; the volatile sink keeps the loop
  // from being removed.
  while ((spent = t.GetTime()) < 0.02) {
    for (int i = 0; i < 100000; i++) sink = sink + i;
  }
  EXPECT_GE(spent, 0.02);
  EXPECT_LT(spent, 5.0);
  // Start again resets the origin, so the time reads near zero.
  t.Start();
  EXPECT_LT(t.GetTime(), 0.02);
}
