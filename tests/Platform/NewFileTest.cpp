#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "Platform/FileOutStream.h"
#include "Platform/NewFile.h"
#include "Simulator/GpusimProcess.h"

// The file of the manager's switch: made only under a new name, and written
// through the descriptor that made it.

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
