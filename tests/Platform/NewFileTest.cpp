#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/FileOutStream.h"
#include "Platform/NewFile.h"
#include "Platform/StopSignals.h"
#include "Simulator/GpusimProcess.h"

// The file of the manager's switch: made only under a new name, and written
// through the descriptor that made it. The start-up's outputs: each opened
// once, a stop signal never lost while one waits.

namespace {

bool IsSymlink(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace

TEST(NewFile, NothingThatExistsIsOpened) {
  std::string dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir + "/old") << "keep";
  ASSERT_EQ(0, symlink("old", (dir + "/link").c_str()));
  ASSERT_EQ(0, symlink("made-through-link", (dir + "/dangling").c_str()));
  ASSERT_EQ(0, mkdir((dir + "/directory").c_str(), 0755));
  ASSERT_EQ(0, mkfifo((dir + "/fifo").c_str(), 0644));  // opening it would wait for a reader

  for (const char* name : {"old", "link", "dangling", "directory", "fifo"}) {
    SCOPED_TRACE(name);
    int fd = 0;
    EXPECT_EQ(EEXIST, CreateNewRegularFile((dir + "/" + name).c_str(), &fd));
    EXPECT_EQ(-1, fd);
  }
  EXPECT_EQ("keep", ReadFile(dir + "/old"));
  EXPECT_NE(0, access((dir + "/made-through-link").c_str(), F_OK)) << "a dangling link is not followed";
  EXPECT_TRUE(IsSymlink(dir + "/link"));
  EXPECT_TRUE(IsSymlink(dir + "/dangling"));
}

// The new file is written through its descriptor: what takes its name
// afterwards (here a link to another file) is never reached. The stream keeps
// what the binary result file needs: seeks back and forth, fail(), close().
TEST(NewFile, TheNewFileIsWrittenThroughItsDescriptor) {
  std::string dir = MakeTempDir();
  ASSERT_FALSE(dir.empty());
  std::ofstream(dir + "/victim") << "keep";
  int fd = -1;
  ASSERT_EQ(0, CreateNewRegularFile((dir + "/sw.bin").c_str(), &fd));
  ASSERT_GE(fd, 0);
  // The file under another name, then a link to the victim in its place.
  ASSERT_EQ(0, rename((dir + "/sw.bin").c_str(), (dir + "/made").c_str()));
  ASSERT_EQ(0, symlink("victim", (dir + "/sw.bin").c_str()));

  FileOutStream out(fd, std::ios::out | std::ios::binary);
  ASSERT_TRUE(out.is_open());
  out << "header--" << "record";
  out.seekp(0, std::ios::beg);
  out << "HEADER";
  out.seekp(0, std::ios::end);
  out << "!";
  out.close();
  EXPECT_FALSE(out.fail());
  EXPECT_FALSE(out.is_open());
  EXPECT_EQ("HEADER--record!", ReadFile(dir + "/made"));
  EXPECT_EQ("keep", ReadFile(dir + "/victim"));

  // A write the device refuses shows in fail(), as it would for std::ofstream.
  int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  FileOutStream refused(full, std::ios::out | std::ios::binary);
  refused << "data";
  refused.flush();
  EXPECT_TRUE(refused.fail());
}

namespace {

// A UNIX socket's file at path (the socket itself is closed: the file stays).
bool MakeSocketFile(const std::string& path) {
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd < 0) return false;
  sockaddr_un address;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  bool made = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return made;
}

mode_t Mode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

}  // namespace

// A start-up output is opened once, truncated, with blocking writes; only a
// FIFO without a reader would make it wait, anything else that cannot be
// opened fails at once with the system's reason.
TEST(OpenOutputFile, OpensTruncatesOrFailsAtOnce) {
  std::string dir = MakeTempDir();
  std::ofstream(dir + "/old") << "earlier contents";
  ASSERT_EQ(0, chmod((dir + "/old").c_str(), 0640));
  ASSERT_EQ(0, mkdir((dir + "/directory").c_str(), 0755));
  ASSERT_TRUE(MakeSocketFile(dir + "/socket"));
  ASSERT_EQ(0, mkfifo((dir + "/fifo").c_str(), 0644));
  int reader = open((dir + "/fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);

  struct Case {
    std::string name;
    int reason;
    mode_t mode;  // of the file afterwards, for a regular file
  };
  const std::vector<Case> cases = {
      {"new", 0, 0644},
      {"old", 0, 0640},
      {"fifo", 0, 0},
      {"socket", ENXIO, 0},
      {"directory", EISDIR, 0},
      {"missing/new", ENOENT, 0},
      {"old/new", ENOTDIR, 0},
  };
  mode_t mask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = dir + "/" + c.name;
    int fd = 0;
    int stop = -1;
    EXPECT_EQ(c.reason, OpenOutputFile(path.c_str(), &fd, &stop));
    EXPECT_EQ(0, stop);
    if (c.reason != 0) {
      EXPECT_EQ(-1, fd);
      continue;
    }
    ASSERT_GE(fd, 0);
    EXPECT_EQ(0, fcntl(fd, F_GETFL) & O_NONBLOCK) << "writes would not block";
    EXPECT_NE(0, fcntl(fd, F_GETFD) & FD_CLOEXEC);
    FileOutStream out(fd, std::ios::out);
    out << "run";
    out.close();
    EXPECT_FALSE(out.fail());
    if (c.mode != 0) {
      EXPECT_EQ("run", ReadFile(path));
      EXPECT_EQ(c.mode, Mode(path));
    }
  }
  umask(mask);
  char got[8] = {};
  EXPECT_EQ(3, read(reader, got, sizeof got));
  EXPECT_EQ("run", std::string(got));
  close(reader);
}

// A stop signal received before the open, or held back pending when it is
// checked, ends it before anything is made: even a FIFO without a reader
// is then never waited for.
TEST(OpenOutputFileDeathTest, AStopSignalEndsItBeforeAnythingIsMade) {
  std::string dir = MakeTempDir();
  ASSERT_EQ(0, mkfifo((dir + "/fifo").c_str(), 0644));
  for (bool pending : {false, true}) {
    for (const char* name : {"new", "fifo"}) {
      SCOPED_TRACE(std::string(name) + (pending ? ", pending" : ", received"));
      std::string path = dir + "/" + name;
      auto run = [&path, pending]() {
        InstallStopSignalHandlers();
        if (pending) {
          sigset_t term;
          sigemptyset(&term);
          sigaddset(&term, SIGTERM);
          pthread_sigmask(SIG_BLOCK, &term, nullptr);
        }
        raise(SIGTERM);
        int fd = 0;
        int stop = 0;
        int reason = OpenOutputFile(path.c_str(), &fd, &stop);
        std::exit(reason == EINTR && stop == SIGTERM && fd == -1 ? 7 : 1);
      };
      EXPECT_EXIT(run(), testing::ExitedWithCode(7), "");
      EXPECT_NE(0, access((dir + "/new").c_str(), F_OK)) << "a file was made";
    }
  }
}
