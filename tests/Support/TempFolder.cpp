#include "Support/TempFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

std::string MakeFolderUnderTmp(const std::string& prefix) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/" + prefix + "-XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr)
    throw std::runtime_error("cannot make a folder " + pattern + ": " + std::strerror(errno));
  return buffer.data();
}

namespace {

bool Fail(const std::string& shown, int err, std::string* why) {
  if (why != nullptr) *why = shown + ": " + std::strerror(err);
  return false;
}

// Removes the entry `name` of the folder open as `parent` (shown as `shown`
// in a failure), and what it holds when it is a folder.
bool RemoveAt(int parent, const std::string& name, const std::string& shown, std::string* why) {
  struct stat st;
  if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT || Fail(shown, errno, why);
  if (!S_ISDIR(st.st_mode)) {
    if (unlinkat(parent, name.c_str(), 0) == 0 || errno == ENOENT) return true;
    return Fail(shown, errno, why);
  }
  // Its entries can be listed and unlinked only with read, write and search
  // permission. The fstatat above saw a folder, not a link, so the chmod,
  // which would follow one, reaches the folder itself.
  if ((st.st_mode & S_IRWXU) != S_IRWXU &&
      fchmodat(parent, name.c_str(), (st.st_mode & 07777) | S_IRWXU, 0) != 0)
    return Fail(shown, errno, why);
  int fd = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Fail(shown, errno, why);
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    int err = errno;
    close(fd);
    return Fail(shown, err, why);
  }
  // Listed first, removed after: a folder changed while it is read may
  // list an entry twice or not at all.
  std::vector<std::string> entries;
  while (dirent* e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) entries.push_back(e->d_name);
  }
  bool removed = true;
  for (const std::string& entry : entries) {
    removed = RemoveAt(dirfd(d), entry, shown + "/" + entry, why);
    if (!removed) break;
  }
  closedir(d);
  if (!removed) return false;
  if (unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 || errno == ENOENT) return true;
  return Fail(shown, errno, why);
}

}  // namespace

bool RemoveTree(const std::string& path, std::string* why) {
  return RemoveAt(AT_FDCWD, path, path, why);
}
