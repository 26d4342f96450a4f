#ifndef TESTS_SUPPORT_TEMPFOLDER_H
#define TESTS_SUPPORT_TEMPFOLDER_H

#include <string>

// A fresh empty folder named <prefix>-XXXXXX under $TMPDIR (/tmp when it is
// unset or empty). Throws std::runtime_error when none can be made.
std::string MakeFolderUnderTmp(const std::string& prefix);

// Removes path and everything under it. A symbolic link is removed, never
// followed; a folder left without write or search permission is given them
// back first, as its owner may. A path that is not there is no failure.
// On failure, why (when given) says which name could not go and why.
bool RemoveTree(const std::string& path, std::string* why = nullptr);

// A fresh empty folder for the running test (gpusim-test-XXXXXX under
// $TMPDIR). It is removed with all it holds when the test passes; when the
// test fails it is kept and its path is printed after the failure. A folder
// that cannot be removed fails the test. Made outside any test, it is dealt
// with in the same way once all tests have run.
std::string MakeTempDir();

#endif
