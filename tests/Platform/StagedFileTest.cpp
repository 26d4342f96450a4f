#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/StagedFile.h"
#include "Support/TempFolder.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Names in a directory, hidden ones (temporary files) included.
int Entries(const std::string& dir) {
  int n = 0;
  DIR* d = opendir(dir.c_str());
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != "..") n++;
  }
  closedir(d);
  return n;
}

}  // namespace

// How each kind of name is written, and what a refusal leaves.
TEST(StagedFile, EachKindOfNameIsWrittenItsOwnWay) {
  std::string dir = MakeTempDir();
  std::ofstream(dir + "/old") << "old\n";
  ASSERT_EQ(chmod((dir + "/old").c_str(), 0604), 0);
  std::ofstream(dir + "/twice") << "twice\n";
  ASSERT_EQ(link((dir + "/twice").c_str(), (dir + "/other").c_str()), 0);
  ASSERT_EQ(symlink("made-through-link", (dir + "/dangling").c_str()), 0);
  ASSERT_EQ(symlink("loop", (dir + "/loop").c_str()), 0);

  struct Case {
    std::string name;
    int result;
    StagedFile::Way way;
    std::string target;  // the name the contents reach
  };
  const std::vector<Case> cases = {
      {dir + "/new", 0, StagedFile::Staged, dir + "/new"},
      {dir + "/old", 0, StagedFile::Staged, dir + "/old"},
      {dir + "/dangling", 0, StagedFile::Staged, dir + "/made-through-link"},
      {dir + "/twice", 0, StagedFile::InPlace, dir + "/twice"},
      {"/dev/null", 0, StagedFile::Late, "/dev/null"},
      {dir, 0, StagedFile::Late, dir},
      {dir + "/missing/new", ENOENT, StagedFile::Unprepared, ""},
      {dir + "/old/new", ENOTDIR, StagedFile::Unprepared, ""},
      {dir + "/loop", ELOOP, StagedFile::Unprepared, ""},
  };
  mode_t mask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StagedFile file;
    ASSERT_EQ(file.Prepare(c.name.c_str()), c.result);
    EXPECT_EQ(file.GetWay(), c.way);
    if (c.way != StagedFile::Staged) {
      if (c.way != StagedFile::Unprepared) {
        EXPECT_EQ(file.OpenPath(), c.target);
      }
      continue;
    }
    // Until it is published the name shows what it showed before.
    std::string before = Read(c.target);
    std::ofstream(file.OpenPath()) << "results\n";
    EXPECT_EQ(Read(c.target), before);
    EXPECT_EQ(file.Publish(), 0);
    EXPECT_EQ(Read(c.target), "results\n");
    struct stat st;
    ASSERT_EQ(stat(c.target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, c.name == dir + "/old" ? 0604u : 0644u);
  }
  umask(mask);

  // Discarded, by the object or for the whole process: the name keeps its
  // contents and no temporary file stays.
  int entries = Entries(dir);
  {
    StagedFile dropped;
    ASSERT_EQ(dropped.Prepare((dir + "/old").c_str()), 0);
    EXPECT_EQ(Entries(dir), entries + 1);
  }
  StagedFile pending;
  ASSERT_EQ(pending.Prepare((dir + "/old").c_str()), 0);
  DiscardStagedFiles();
  EXPECT_EQ(Entries(dir), entries);
  EXPECT_EQ(Read(dir + "/old"), "results\n");
}

// A process that ends before publishing (std::exit, as every refusal does)
// leaves no temporary file.
TEST(StagedFileDeathTest, ExitRemovesWhatWasNotPublished) {
  std::string dir = MakeTempDir();
  int entries = Entries(dir);
  EXPECT_EXIT(
      {
        // std::exit does not destroy it: only the exit handler can clean up.
        StagedFile file;
        if (file.Prepare((dir + "/r.csv").c_str()) != 0) std::exit(2);
        std::exit(Entries(dir) == entries + 1 ? 1 : 3);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(Entries(dir), entries);
}

// A file the process may not write is refused, not replaced by a rename
// that the directory would allow.
TEST(StagedFileDeathTest, AFileThatMayNotBeWrittenIsRefused) {
  std::string dir = MakeTempDir();
  ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
  std::string name = dir + "/read-only";
  std::ofstream(name) << "kept\n";
  ASSERT_EQ(chmod(name.c_str(), 0444), 0);
  EXPECT_EXIT(
      {
        // Root may write anything: the check is made as another user.
        if (geteuid() == 0 && setuid(65534) != 0) std::exit(2);
        StagedFile file;
        std::exit(file.Prepare(name.c_str()) == EACCES ? 1 : 3);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(Read(name), "kept\n");
}
