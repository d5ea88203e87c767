#pragma once
// Test helpers shared by every test suite: a temporary HOME holding the standard folders (the
// library refuses to load anything without them) and small file utilities. Plain C++ without a
// test framework, so that the gtest and the Qt Test executables share it.
#include <string>
#include <vector>

namespace testsupport {

// A fresh temporary folder with "Documents" and "Downloads"; the first call creates it and
// points HOME at it (and unsets XDG_CONFIG_HOME, so that no desktop's user folders count). Call it before the first Spreadsheet is built. gtest executables get it
// from the pkg_core_test_home environment, which also removes it at the end.
const std::string& tempHome();
// Removes the temporary HOME and everything below it.
void removeTempHome();

// A fresh empty folder below the temporary HOME for one test's files.
std::string makeTempFolder(const std::string& name);

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// Names of the entries of a folder, sorted.
std::vector<std::string> listFolder(const std::string& folder);

// A row of comma-separated cells: "h1,h2,...,h<count>" with the given prefix.
std::string csvRow(const std::string& prefix, int count);

// True when the CI environment variable says so ("true" or "1"): there a test whose tool is
// missing fails instead of skipping, since the test command installs every tool.
bool runningUnderCi();

}  // namespace testsupport
