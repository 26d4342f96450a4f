#include "Platform/StagedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/FileIdentity.h"
#include "Platform/StopSignals.h"

namespace {

// Temporary files not yet published, in fixed storage so that the exit
// handler and a signal handler can remove them without allocating.
constexpr int MaxPending = 8;
char Pending[MaxPending][PATH_MAX];
volatile bool PendingUsed[MaxPending];
bool HandlerInstalled = false;

void DiscardAtExit() { DiscardStagedFiles(); }

int Remember(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  if (!HandlerInstalled) {
    std::atexit(DiscardAtExit);
    HandlerInstalled = true;
  }
  for (int i = 0; i < MaxPending; i++) {
    if (PendingUsed[i]) continue;
    std::memcpy(Pending[i], path.c_str(), path.size() + 1);
    PendingUsed[i] = true;
    return i;
  }
  return -1;
}

void Forget(int slot) {
  if (slot >= 0) PendingUsed[slot] = false;
}

// The permission bits a file made by an ordinary open would get.
mode_t NewFileMode() {
  mode_t mask = umask(0);
  umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}

// Directory and last name of a path.
void Split(const std::string& path, std::string& dir, std::string& last) {
  std::string::size_type slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    last = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    last = path.substr(slash + 1);
  }
}

}  // namespace

void DiscardStagedFiles() {
  for (int i = 0; i < MaxPending; i++) {
    if (!PendingUsed[i]) continue;
    unlink(Pending[i]);
    PendingUsed[i] = false;
  }
}

StagedFile::~StagedFile() { Discard(); }

int StagedFile::Prepare(const char* name) {
  Discard();
  _target = name;
  _openPath = name;
  struct stat st;
  bool exists = stat(name, &st) == 0;
  if (!exists) {
    if (errno != ENOENT) return errno;  // a link loop, a path through a file
    // A dangling link: the file it leads to is made.
    _target = FollowLinks(name);
  } else if (!S_ISREG(st.st_mode)) {
    _way = Late;
    return 0;
  } else {
    // A file the user may not write is not replaced behind its back either.
    int fd = open(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    close(fd);
    // The rename goes over the file itself, not over a link that leads to
    // it; a name whose links cannot be read back to the file (a process's
    // descriptor of a deleted file) is written in place.
    std::string followed = FollowLinks(name);
    struct stat fs;
    bool root = geteuid() == 0;
    if (stat(followed.c_str(), &fs) != 0 || fs.st_dev != st.st_dev || fs.st_ino != st.st_ino ||
        st.st_nlink > 1 || (!root && st.st_uid != geteuid())) {
      _way = InPlace;
      return 0;
    }
    _target = followed;
  }

  std::string dir;
  std::string last;
  Split(_target, dir, last);
  // Hidden, and short enough for any file system's name limit.
  std::string pattern = (dir == "/" ? "" : dir) + "/." + last.substr(0, 200) + ".XXXXXX";
  if (pattern.size() >= PATH_MAX) return ENAMETOOLONG;
  char temp[PATH_MAX];
  std::memcpy(temp, pattern.c_str(), pattern.size() + 1);
  // Held from the temporary file's creation to its registration: a second
  // stop signal in between would end the process with the file left behind.
  StopSignalsHeld held;
  int fd = mkostemp(temp, O_CLOEXEC);
  if (fd < 0) {
    int reason = errno;
    // An existing file in a directory that takes no new file is still
    // written, in place.
    if (exists) {
      _way = InPlace;
      return 0;
    }
    return reason;
  }
  _slot = Remember(temp);
  if (_slot < 0) {
    close(fd);
    unlink(temp);
    return ENFILE;
  }
  if (exists) {
    // The new file takes the old one's owner and permissions; where it
    // cannot, the old file is written in place instead.
    if ((geteuid() == 0 && fchown(fd, st.st_uid, st.st_gid) != 0) ||
        fchmod(fd, st.st_mode & 07777) != 0) {
      close(fd);
      unlink(temp);
      Forget(_slot);
      _slot = -1;
      _way = InPlace;
      return 0;
    }
  } else {
    fchmod(fd, NewFileMode());  // else it keeps the temporary file's 0600
  }
  close(fd);
  _openPath = temp;
  _way = Staged;
  return 0;
}

int StagedFile::Publish() {
  if (_way != Staged) return 0;
  int reason = 0;
  if (std::rename(_openPath.c_str(), _target.c_str()) != 0) {
    reason = errno;
    unlink(_openPath.c_str());
  }
  Forget(_slot);
  _slot = -1;
  _way = Unprepared;
  return reason;
}

void StagedFile::Discard() {
  if (_way == Staged) unlink(_openPath.c_str());
  Forget(_slot);
  _slot = -1;
  _way = Unprepared;
}
