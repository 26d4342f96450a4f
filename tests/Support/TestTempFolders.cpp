#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Support/TempFolder.h"

// The folders MakeTempDir made are settled when their test ends, by a
// listener that every test program linking MakeTempDir gets: removed when
// the test passed, kept (and named) when it failed.

namespace {

struct Made {
  std::string path;
  pid_t by;  // a death test's child inherits the list: only the maker settles
};

// Never destroyed: a death test's child may exit through static destructors.
std::vector<Made>& Folders() {
  static std::vector<Made>* folders = new std::vector<Made>;
  return *folders;
}

void Settle(bool failed, const char* whose) {
  std::vector<Made> made;
  made.swap(Folders());
  for (const Made& m : made) {
    if (m.by != getpid()) continue;
    if (failed) {
      std::printf("Kept the temporary folder of %s: %s\n", whose, m.path.c_str());
      std::fflush(stdout);
      continue;
    }
    std::string why;
    // A folder still changing (a child process left writing into it) is the
    // test's fault: it fails here instead of leaving files behind.
    if (!RemoveTree(m.path, &why))
      ADD_FAILURE() << "The temporary folder of " << whose << " could not be removed: " << why;
  }
}

class TempFolderListener : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo& test) override {
    Settle(test.result()->Failed(), "this test");
  }
  // Folders made outside any test; a failure here still fails the program.
  void OnTestIterationEnd(const testing::UnitTest& unit, int) override {
    Settle(unit.Failed(), "the test program");
  }
};

// Appended after the default printer, which reports (as its own) any
// failure raised here: the order gtest asks of listeners that raise one.
const bool Installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new TempFolderListener);
  return true;
}();

}  // namespace

std::string MakeTempDir() {
  (void)Installed;
  std::string dir = MakeFolderUnderTmp("gpusim-test");
  Folders().push_back({dir, getpid()});
  return dir;
}
