#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Simulator/GpusimProcess.h"
#include "Support/TempFolder.h"

#ifndef TEMP_FOLDER_FIXTURE
#error "TEMP_FOLDER_FIXTURE must name the fixture test program"
#endif

namespace {

bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Root passes every permission check; the fixture is meant to meet them as
// a user who is not root does. Root gives up its capabilities, for this
// process and the programs it starts; false when it may not.
bool ActAsAnOrdinaryOwner() {
  if (geteuid() != 0) return true;
  if (prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[2] = {};
  return syscall(SYS_capset, &header, none) == 0;
}

struct FixtureRun {
  std::string tmp;      // its $TMPDIR
  std::string outside;  // what its links lead to
  int status = -1;      // 126: it could not be run as an ordinary owner, as asked
  std::string out;      // its standard output and error
};

// Runs one test of the fixture program with a $TMPDIR of its own, next to
// a folder "outside" that its links lead to: a file, a folder with a file
// and a folder without write permission. It runs as an ordinary owner
// where root may give up its capabilities; mustBeOrdinary: only then.
FixtureRun RunFixture(const std::string& test, bool mustBeOrdinary) {
  FixtureRun run;
  std::string work = MakeTempDir();
  run.tmp = work + "/tmp";
  run.outside = work + "/outside";
  std::string outPath = work + "/out";
  EXPECT_EQ(mkdir(run.tmp.c_str(), 0700), 0);
  EXPECT_EQ(mkdir(run.outside.c_str(), 0700), 0);
  EXPECT_EQ(mkdir((run.outside + "/folder").c_str(), 0700), 0);
  EXPECT_EQ(mkdir((run.outside + "/locked").c_str(), 0700), 0);
  std::ofstream(run.outside + "/file") << "file\n";
  std::ofstream(run.outside + "/folder/inside") << "inside\n";
  std::ofstream(run.outside + "/locked/kept") << "kept\n";
  EXPECT_EQ(chmod((run.outside + "/locked").c_str(), 0500), 0);

  std::string filter = "--gtest_filter=Fixture." + test;
  pid_t pid = fork();
  if (pid == 0) {
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
    setenv("TMPDIR", run.tmp.c_str(), 1);
    setenv("OUTSIDE", run.outside.c_str(), 1);
    if (!ActAsAnOrdinaryOwner() && mustBeOrdinary) _exit(126);
    execl(TEMP_FOLDER_FIXTURE, TEMP_FOLDER_FIXTURE, filter.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int wstatus = 0;
  while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  run.out = ReadFile(outPath);
  return run;
}

}  // namespace

// A passing test's folder goes with all it holds, however it was left;
// what its links lead to stays as it was.
TEST(TestTempFolders, APassingTestLeavesNothingAndNothingBeyondItsLinksIsTouched) {
  FixtureRun run = RunFixture("PassesLeavingAnUntidyFolder", false);
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(NamesIn(run.tmp), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(run.outside + "/file"), "file\n");
  EXPECT_EQ(ReadFile(run.outside + "/folder/inside"), "inside\n");
  EXPECT_EQ(ReadFile(run.outside + "/locked/kept"), "kept\n");
  struct stat st;
  ASSERT_EQ(stat((run.outside + "/locked").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0500u);
  ASSERT_EQ(stat((run.outside + "/file").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 1u) << "the hard link in the folder was left";
}

// A failing test's folder is kept for a look, and its path is printed.
TEST(TestTempFolders, AFailingTestKeepsItsFolderAndNamesIt) {
  FixtureRun run = RunFixture("Fails", false);
  EXPECT_EQ(run.status, 1) << run.out;
  std::vector<std::string> left = NamesIn(run.tmp);
  ASSERT_EQ(left.size(), 1u);
  std::string folder = run.tmp + "/" + left[0];
  EXPECT_NE(run.out.find("Kept the temporary folder of this test: " + folder + "\n"), std::string::npos)
      << run.out;
  EXPECT_EQ(ReadFile(folder + "/note"), "look at me\n");
}

// A folder that cannot be removed fails its test and is named.
TEST(TestTempFolders, AFolderThatCannotBeRemovedFailsTheTest) {
  FixtureRun run = RunFixture("PassesButItsFolderCannotBeRemoved", true);
  if (run.status == 126) GTEST_SKIP() << "root could not give up its capabilities";
  EXPECT_EQ(run.status, 1) << run.out;
  std::vector<std::string> left = NamesIn(run.tmp);
  ASSERT_EQ(left.size(), 1u);
  std::string folder = run.tmp + "/" + left[0];
  EXPECT_NE(run.out.find("The temporary folder of this test could not be removed: " + folder +
                         ": Permission denied"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("[  FAILED  ] Fixture.PassesButItsFolderCannotBeRemoved"), std::string::npos);
}

// $TMPDIR decides where the folders go; unset or empty, /tmp does.
TEST(TempFolder, IsMadeUnderTmpdirOrElseTmp) {
  std::string tmpdir = MakeTempDir();
  const struct {
    const char* tmpdir;  // nullptr: unset
    std::string base;
  } cases[] = {{tmpdir.c_str(), tmpdir}, {"", "/tmp"}, {nullptr, "/tmp"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tmpdir != nullptr ? c.tmpdir : "(unset)");
    if (c.tmpdir != nullptr)
      setenv("TMPDIR", c.tmpdir, 1);
    else
      unsetenv("TMPDIR");
    std::string made = MakeFolderUnderTmp("gpusim-test-base");
    EXPECT_EQ(made.rfind(c.base + "/gpusim-test-base-", 0), 0u) << made;
    EXPECT_EQ(NamesIn(made), std::vector<std::string>{});
    EXPECT_TRUE(RemoveTree(made));
  }
  setenv("TMPDIR", tmpdir.c_str(), 1);
}

// Named directly, a link goes and its target stays; a name that is not
// there is no failure, and one that cannot be reached is.
TEST(TempFolder, RemoveTreeTakesALinkNotItsTarget) {
  std::string dir = MakeTempDir();
  ASSERT_EQ(mkdir((dir + "/target").c_str(), 0700), 0);
  std::ofstream(dir + "/target/file") << "file\n";
  ASSERT_EQ(symlink("target", (dir + "/link").c_str()), 0);
  EXPECT_TRUE(RemoveTree(dir + "/link"));
  EXPECT_FALSE(Exists(dir + "/link"));
  EXPECT_EQ(ReadFile(dir + "/target/file"), "file\n");
  EXPECT_TRUE(RemoveTree(dir + "/missing"));
  std::string why;
  std::ofstream(dir + "/plain") << "plain\n";
  EXPECT_FALSE(RemoveTree(dir + "/plain/under", &why));
  EXPECT_EQ(why, dir + "/plain/under: Not a directory");
}
