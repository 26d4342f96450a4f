// Not a test of its own: a test program that TempFolderTest runs to see
// what the temporary folders of passing and failing tests leave. $OUTSIDE
// names a folder the links below lead to, which must stay as it is.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "Support/TempFolder.h"

namespace {

std::string Outside() {
  const char* outside = std::getenv("OUTSIDE");
  return outside != nullptr ? outside : "";
}

}  // namespace

// Everything a test may leave: files and folders without write permission
// (or any), a FIFO, and links out of the folder, to folders and files that
// hold contents of their own and to the standard streams.
TEST(Fixture, PassesLeavingAnUntidyFolder) {
  std::string dir = MakeTempDir();
  std::string outside = Outside();
  ASSERT_FALSE(outside.empty());
  for (const char* folder : {"/a", "/a/b", "/closed"}) ASSERT_EQ(mkdir((dir + folder).c_str(), 0700), 0);
  for (const char* file : {"/a/b/deep", "/a/read-only", "/closed/inside"}) std::ofstream(dir + file) << file;
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  ASSERT_EQ(link((outside + "/file").c_str(), (dir + "/hard").c_str()), 0);
  const std::pair<std::string, std::string> links[] = {
      {"stdout", "/dev/stdout"}, {"fd", "/dev/fd"}, {"dangling", "missing"}, {"loop", "loop"},
      {"to-file", outside + "/file"}, {"to-folder", outside + "/folder"},
      {"a/b/to-locked", outside + "/locked"}};
  for (const auto& l : links)
    ASSERT_EQ(symlink(l.second.c_str(), (dir + "/" + l.first).c_str()), 0) << l.first;
  const std::pair<const char*, mode_t> modes[] = {
      {"/a/read-only", 0444}, {"/a/b", 0500}, {"/a", 0555}, {"/closed", 0}, {"", 0500}};
  for (const auto& m : modes) ASSERT_EQ(chmod((dir + m.first).c_str(), m.second), 0) << m.first;
}

TEST(Fixture, Fails) {
  std::string dir = MakeTempDir();
  std::ofstream(dir + "/note") << "look at me\n";
  ADD_FAILURE() << "failing on purpose";
}

// A folder that cannot go (its parent, $TMPDIR, takes no removal) fails a
// test that had passed.
TEST(Fixture, PassesButItsFolderCannotBeRemoved) {
  std::string dir = MakeTempDir();
  std::ofstream(dir + "/stays") << "stays\n";
  ASSERT_EQ(chmod(std::getenv("TMPDIR"), 0500), 0);
}
