#include "Platform/NewFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

int CreateNewRegularFile(const char* name, int* fd) {
  int made;
  do {
    made = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  } while (made < 0 && errno == EINTR);
  *fd = made;
  if (made < 0) return errno;
  // O_NONBLOCK only kept the open from waiting; writes to the file block as
  // usual.
  int flags = ::fcntl(made, F_GETFL);
  if (flags != -1) ::fcntl(made, F_SETFL, flags & ~O_NONBLOCK);
  return 0;
}
