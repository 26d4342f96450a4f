#include "Platform/FileIdentity.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <climits>
#include <cstdlib>
#include <string>

namespace {

// A name's directory ("." for a bare name) and its last part.
void SplitName(const std::string& name, std::string* dir, std::string* last) {
  std::string::size_type slash = name.rfind('/');
  *dir = (slash == std::string::npos) ? "." : (slash == 0 ? "/" : name.substr(0, slash));
  *last = (slash == std::string::npos) ? name : name.substr(slash + 1);
}

// Where a file not yet there would be created: the resolved directory and
// the last name. A directory that cannot be resolved leaves the name as
// given (opening it will fail anyway).
std::string PlaceOfNewFile(const std::string& name) {
  std::string dir;
  std::string last;
  SplitName(name, &dir, &last);
  char resolved[PATH_MAX];
  if (realpath(dir.c_str(), resolved) == nullptr) return name;
  return std::string(resolved) + "/" + last;
}

// Replaces a name that is a symbolic link by its target, read relative to
// the link's directory; false, the name unchanged, when it is no link.
bool NextLinkStep(std::string* path) {
  struct stat st;
  if (lstat(path->c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return false;
  std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1, '\0');
  ssize_t n = readlink(path->c_str(), &target[0], target.size());
  if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return false;
  target.resize(static_cast<std::size_t>(n));
  std::string::size_type slash = path->rfind('/');
  if (target.empty() || target[0] == '/' || slash == std::string::npos)
    *path = target;
  else
    *path = path->substr(0, slash + 1) + target;
  return true;
}

}  // namespace

std::string FollowLinks(const char* name) {
  std::string path = name;
  // The system's own limit on links followed in one lookup.
  for (int hops = 0; hops < 40; hops++) {
    if (!NextLinkStep(&path)) return path;
  }
  return name;
}

bool NamesSameRegularFile(const char* a, const char* b) {
  struct stat sa;
  struct stat sb;
  bool aExists = stat(a, &sa) == 0;
  bool bExists = stat(b, &sb) == 0;
  if (aExists && bExists)
    return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (aExists || bExists) return false;
  // Neither is there yet: a dangling link makes the file it leads to.
  return PlaceOfNewFile(FollowLinks(a)) == PlaceOfNewFile(FollowLinks(b));
}

bool NamesOwnStream(const char* name, int fd) {
  struct stat out;
  struct stat named;
  if (fstat(fd, &out) != 0 || stat(name, &named) != 0) return false;
  if (out.st_dev != named.st_dev || out.st_ino != named.st_ino) return false;
  struct stat null;
  if (S_ISCHR(named.st_mode) && stat("/dev/null", &null) == 0 && null.st_rdev == named.st_rdev)
    return false;
  return true;
}

namespace {
bool StartedClosed[3];
}  // namespace

void OccupyClosedStandardStreams() {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    StartedClosed[fd] = true;
    // open takes the lowest free number: this one.
    int made = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (made >= 0 && made != fd) close(made);
  }
}

bool StandardStreamStartedClosed(int fd) { return fd >= 0 && fd <= 2 && StartedClosed[fd]; }

namespace {

// True when dir is this process's descriptor folder under /proc, or that of
// one of its threads (/proc/thread-self/fd): all share one table.
bool IsOwnDescriptorFolder(const std::string& dir) {
  char resolved[PATH_MAX];
  char self[PATH_MAX];
  // /proc/self rather than getpid(): the id /proc itself gives this process.
  if (realpath(dir.c_str(), resolved) == nullptr || realpath("/proc/self", self) == nullptr)
    return false;
  std::string path = resolved;
  std::string own = self;
  if (path == own + "/fd") return true;
  std::string task = own + "/task/";
  if (path.compare(0, task.size(), task) != 0) return false;
  std::string rest = path.substr(task.size());  // <thread id>/fd
  std::string::size_type digits = rest.find_first_not_of("0123456789");
  return digits != 0 && digits != std::string::npos && rest.substr(digits) == "/fd";
}

}  // namespace

int ClosedStandardStreamReached(const char* name) {
  std::string path = name;
  for (int hops = 0;; hops++) {
    std::string dir;
    std::string last;
    SplitName(path, &dir, &last);
    if (last.size() == 1 && last[0] >= '0' && last[0] <= '2' &&
        StandardStreamStartedClosed(last[0] - '0') && IsOwnDescriptorFolder(dir))
      return last[0] - '0';
    // As many links as FollowLinks follows.
    if (hops == 40 || !NextLinkStep(&path)) return -1;
  }
}

int ProbeWritableFile(const char* name) {
  struct stat st;
  if (stat(name, &st) == 0) {
    // A directory is never opened for writing; other kinds are left to the
    // real open.
    if (S_ISDIR(st.st_mode)) return EISDIR;
    if (!S_ISREG(st.st_mode)) return 0;
    int fd = open(name, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    close(fd);
    return 0;
  }
  if (errno != ENOENT) return errno;  // a link loop, a path through a file
  // A dangling link is written through: its target is what gets made.
  std::string followed = FollowLinks(name);
  int fd = open(followed.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  close(fd);
  unlink(followed.c_str());
  return 0;
}
