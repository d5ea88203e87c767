/*
 * Points HOME at a new temporary folder on the first call of tempHome(), at the latest when the
 * registered environment is set up before the tests, and removes it after them.
 */
#include "support/temp_home.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

std::string createHome() {
    std::string pattern = (fs::temp_directory_path() / "briefing-test-XXXXXX").string();
    // mkdtemp fills in the X's in place, so pattern is the real path from here on.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    fs::create_directory(fs::path(pattern) / "Documents");
    fs::create_directory(fs::path(pattern) / "Downloads");
    ::setenv("HOME", pattern.c_str(), 1);
    return pattern;
}

class TempHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { tempHome(); }
    void TearDown() override {
        std::error_code ec;
        // With an error code, a failed removal does not throw.
        fs::remove_all(tempHome(), ec);
    }
};

[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new TempHomeEnvironment);

}  // namespace

const std::string& tempHome() {
    static const std::string home = createHome();
    return home;
}

std::string makeTempFolder(const std::string& name) {
    static std::atomic<int> counter{0};
    // One counter serves all names: "a" then "b" give work/a-0 and work/b-1.
    fs::path folder = fs::path(tempHome()) / "work" / (name + "-" + std::to_string(counter++));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

}  // namespace testsupport
