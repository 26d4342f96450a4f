#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "Platform/FileIdentity.h"
#include "Simulator/GpusimProcess.h"

// A thread's own descriptor folder (/proc/thread-self/fd) is
// /proc/<id>/task/<thread id>/fd; every thread shares the process's
// descriptors, so a closed stream is reached through any of them, and a
// chain of links that never ends is given up.
TEST(ClosedStandardStreamReached, SeesTheStreamThroughEveryThreadsFolder) {
  // Started without standard input, as `<&-` does; the others stay open.
  close(0);
  OccupyClosedStandardStreams();
  ASSERT_TRUE(StandardStreamStartedClosed(0));
  std::string dir = MakeTempDir();
  ASSERT_EQ(symlink("loop", (dir + "/loop").c_str()), 0);

  long thread = 0;
  int fromThread = -2;
  int openFromThread = -2;
  std::thread other([&] {
    thread = syscall(SYS_gettid);
    fromThread = ClosedStandardStreamReached("/proc/thread-self/fd/0");
    openFromThread = ClosedStandardStreamReached("/proc/thread-self/fd/1");
  });
  other.join();
  ASSERT_NE(thread, static_cast<long>(getpid()));
  EXPECT_EQ(fromThread, 0);
  EXPECT_EQ(openFromThread, -1);
  EXPECT_EQ(ClosedStandardStreamReached("/proc/thread-self/fd/0"), 0);
  EXPECT_EQ(ClosedStandardStreamReached((dir + "/loop").c_str()), -1);
}
