#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "pkg_core/file_extension.hpp"
#include "pkg_core/korr_paths.hpp"

namespace {

namespace fs = std::filesystem;
using core::FileExtension::getExtension;
using core::FileExtension::getName;
using core::FileExtension::getPathSeparator;

// Every helper reads pathSeparator, which needs the standard folders: give the process a home
// that has them.
class HomeWithStandardFolders : public ::testing::Environment {
public:
    void SetUp() override {
        char pattern[] = "/tmp/core-file-ext-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        _home = pattern;
        fs::create_directory(_home / "Documents");
        fs::create_directory(_home / "Downloads");
        const char* old = std::getenv("HOME");
        _oldHome = old ? old : "";
        _hadHome = old != nullptr;
        ::setenv("HOME", _home.c_str(), 1);
        core::KorrPaths::resetForTesting();
    }
    void TearDown() override {
        core::KorrPaths::resetForTesting();
        if (_hadHome) ::setenv("HOME", _oldHome.c_str(), 1); else ::unsetenv("HOME");
        std::error_code ec;
        fs::remove_all(_home, ec);
    }

private:
    fs::path _home;
    std::string _oldHome;
    bool _hadHome = false;
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HomeWithStandardFolders);

TEST(PathSeparator, IsTheSlashOnThisPlatform) { EXPECT_EQ(core::FileExtension::pathSeparator(), "/"); }

TEST(GetPathSeparator, BackslashWinsOverSlash) {
    EXPECT_EQ(getPathSeparator("/home/u/a.csv"), "/");
    EXPECT_EQ(getPathSeparator("C:\\Users\\u\\a.csv"), "\\");
    EXPECT_EQ(getPathSeparator("C:\\Users/u\\a.csv"), "\\");
    EXPECT_EQ(getPathSeparator("/home/u\\x/a.csv"), "\\");
    EXPECT_EQ(getPathSeparator("a.csv"), "/");
    EXPECT_EQ(getPathSeparator(""), "/");
}

struct NameCase {
    const char* name;
    const char* path;
    const char* fileName;
    const char* extension;
};

class NameAndExtension : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameAndExtension, LastPieceAndAfterLastDot) {
    EXPECT_EQ(getName(GetParam().path), GetParam().fileName);
    EXPECT_EQ(getExtension(GetParam().path), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, NameAndExtension,
    ::testing::Values(NameCase{"Plain", "/home/u/lijst.csv", "lijst.csv", "csv"},
                      NameCase{"NoFolder", "lijst.tsv", "lijst.tsv", "tsv"},
                      NameCase{"SeveralDots", "/x/a.b.c", "a.b.c", "c"},
                      NameCase{"TrailingDot", "/x/a.", "a.", ""},
                      NameCase{"NoDot", "/x/README", "README", ""},
                      NameCase{"DotFile", "/x/.fonts", ".fonts", "fonts"},
                      NameCase{"CaseKept", "/x/Book.XLSX", "Book.XLSX", "XLSX"},
                      NameCase{"TrailingSeparator", "/x/folder.d/", "", ""},
                      NameCase{"OnlySeparator", "/", "", ""},
                      NameCase{"DotInFolderOnly", "/x.y/name", "name", ""},
                      NameCase{"DoubledSeparator", "/x//a.ods", "a.ods", "ods"},
                      NameCase{"Backslashes", "C:\\Users\\u\\Book.xlsm", "Book.xlsm", "xlsm"},
                      // With a backslash in the path the slash is no separator at all.
                      NameCase{"BackslashThenSlash", "C:\\data/sub\\x.y/z", "x.y/z", "y/z"},
                      NameCase{"TrailingBackslash", "C:\\data\\", "", ""},
                      NameCase{"Empty", "", "", ""},
                      NameCase{"Spaces", "/x/mijn lijst .csv", "mijn lijst .csv", "csv"},
                      NameCase{"Unicode", "/x/\xC3\xA9t\xC3\xA9.Ods", "\xC3\xA9t\xC3\xA9.Ods", "Ods"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
