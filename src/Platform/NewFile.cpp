#include "Platform/NewFile.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/StopSignals.h"

namespace {

// O_NONBLOCK only kept the open from waiting; writes block as usual.
// Returns 0 or the reason.
int MakeBlocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) return errno;
  return 0;
}

}  // namespace

int CreateNewRegularFile(const char* name, int* fd) {
  int made;
  do {
    made = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (made < 0 && errno == EINTR);
  *fd = made;
  if (made < 0) return errno;
  MakeBlocking(made);
  return 0;
}

int OpenOutputFile(const char* name, int* fd, int* stopSignal, OutputContents contents) {
  *fd = -1;
  *stopSignal = 0;
  // Held from each check through its open: a stop signal is let in only
  // while nothing blocks but the wait below, which it ends, so none can slip
  // in between the check and an open that would then wait for good.
  StopSignalsHeld held;
  for (;;) {
    if (int sig = held.ReceivedOrPending()) {
      *stopSignal = sig;
      return EINTR;
    }
    const int truncate = contents == OutputContents::Truncate ? O_TRUNC : 0;
    int made = ::open(name, O_WRONLY | O_CREAT | truncate | O_CLOEXEC | O_NONBLOCK, 0666);
    if (made >= 0) {
      if (int reason = MakeBlocking(made)) {
        ::close(made);
        return reason;
      }
      *fd = made;
      return 0;
    }
    int reason = errno;
    if (reason == EINTR) continue;
    // ENXIO is also a UNIX socket's (or an absent device's) answer: only a
    // FIFO gets a reader by waiting.
    struct stat st;
    if (reason != ENXIO || ::stat(name, &st) != 0 || !S_ISFIFO(st.st_mode)) return reason;
    struct timespec pause = {0, 50 * 1000 * 1000};
    ::ppoll(nullptr, 0, &pause, &held.Before());
  }
}
