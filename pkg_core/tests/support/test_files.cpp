/*
 * Gives the tests of one process a shared temporary HOME and small helpers for files. The first
 * tempHome() call creates the folder and changes the process environment, and later calls return
 * the stored path. makeTempFolder and removeTempHome go through it too, so either may be that
 * first call.
 */
#include "support/test_files.hpp"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testsupport {
namespace {

std::string createHome() {
    std::string pattern = (fs::temp_directory_path() / "briefing-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path from here on.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    fs::create_directory(fs::path(pattern) / "Documents");
    fs::create_directory(fs::path(pattern) / "Downloads");
    ::setenv("HOME", pattern.c_str(), 1);
    // The desktop's user folders are then those of this HOME (none: Documents and Downloads).
    ::unsetenv("XDG_CONFIG_HOME");
    return pattern;
}

}  // namespace

const std::string& tempHome() {
    // Initialised once even with concurrent callers; if createHome throws, the next call tries
    // again.
    static const std::string home = createHome();
    return home;
}

void removeTempHome() {
    std::error_code ec;
    // With the error code a failed removal does not throw. The stored path stays, so a later
    // tempHome() does not create the folder again.
    fs::remove_all(tempHome(), ec);
}

std::string makeTempFolder(const std::string& name) {
    static std::atomic<int> counter{0};
    // All names share the counter: "a" and then "b" give a-0 and b-1 in a new process.
    const fs::path folder = fs::path(tempHome()) / "work" / (name + "-" + std::to_string(counter++));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder.string();
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream failed, so this covers both steps.
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string& path) { return fs::exists(path); }

std::vector<std::string> listFolder(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(names.begin(), names.end());
    return names;
}

std::string csvRow(const std::string& prefix, int count) {
    std::string row;
    for (int i = 1; i <= count; ++i) {
        if (i > 1) row += ',';
        row += prefix + std::to_string(i);
    }
    return row;
}

bool runningUnderCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && (std::string_view(ci) == "true" || std::string_view(ci) == "1");
}

}  // namespace testsupport
