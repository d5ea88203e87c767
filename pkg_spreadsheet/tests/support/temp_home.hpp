#pragma once
#include <string>

namespace testsupport {

// The HOME that every test executable of the library runs under: a fresh temporary folder
// holding "Documents" and "Downloads", so that the standard folders resolve.
const std::string& tempHome();

// A fresh empty folder below the temporary HOME for one test's files.
std::string makeTempFolder(const std::string& name);

}  // namespace testsupport
