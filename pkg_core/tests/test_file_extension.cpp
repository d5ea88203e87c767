/*
 * Checks two families of path helpers that work on the text of a path. getName, getExtension and
 * getPathSeparator settle on one separator for the whole path and need the folder registry, so a
 * global environment puts a temporary HOME in place before the first test and brings the old one
 * back after the last. The split helpers folderOf, fileNameOf, baseNameOf and extensionOf must
 * work even when HOME names no folder. Tables of paths drive both groups, with separate tables per
 * platform where a backslash changes the result.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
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
        // mkdtemp writes the chosen name over the six X's in place, so this has to be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/core-file-ext-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        _home = pattern;
        fs::create_directory(_home / "Documents");
        fs::create_directory(_home / "Downloads");
        // The value is copied into _oldHome before setenv runs, because the pointer from getenv
        // may no longer be valid once the variable changes.
        const char* old = std::getenv("HOME");
        _oldHome = old ? old : "";
        // Kept apart from the text, so that a HOME that was set but empty is restored as empty and
        // one that was unset is unset again.
        _hadHome = old != nullptr;
        ::setenv("HOME", _home.string().c_str(), 1);
        // Must come after setenv: the next helper call then resolves the folders in the new home
        // instead of using paths found earlier.
        core::KorrPaths::resetForTesting();
    }
    void TearDown() override {
        // Drops the resolved paths first, since they point into the folder that is removed below.
        core::KorrPaths::resetForTesting();
        if (_hadHome) ::setenv("HOME", _oldHome.c_str(), 1); else ::unsetenv("HOME");
        std::error_code ec;
        // The overload with an error code does not throw, so a failed cleanup cannot abort the run
        // after the tests have finished.
        fs::remove_all(_home, ec);
    }

private:
    fs::path _home;
    std::string _oldHome;
    bool _hadHome = false;
};

// The pointer exists to run the call during static initialization, before the tests start.
// GoogleTest takes ownership of the environment and deletes it, so nothing here may delete it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new HomeWithStandardFolders);

TEST(PathSeparator, IsTheSlashOnThisPlatform) { EXPECT_EQ(core::FileExtension::pathSeparator(), "/"); }

// One backslash anywhere decides for the whole path, even inside a name as in /home/u\x/a.csv. A
// path with neither separator, the empty one included, gets the slash.
TEST(GetPathSeparator, BackslashWinsOverSlash) {
    EXPECT_EQ(getPathSeparator("/home/u/a.csv"), "/");
    EXPECT_EQ(getPathSeparator("C:\\Users\\u\\a.csv"), "\\");
    EXPECT_EQ(getPathSeparator("C:\\Users/u\\a.csv"), "\\");
    EXPECT_EQ(getPathSeparator("/home/u\\x/a.csv"), "\\");
    EXPECT_EQ(getPathSeparator("a.csv"), "/");
    EXPECT_EQ(getPathSeparator(""), "/");
}

// A row of the table. The name becomes the end of the test's name, so it must be unique within its
// table and hold only letters, digits or underscores.
struct NameCase {
    const char* name;
    const char* path;
    const char* fileName;
    const char* extension;
};

class NameAndExtension : public ::testing::TestWithParam<NameCase> {};

// The extension is looked for in the last piece and not in the whole path: /x.y/name has its dot
// in the folder, so its extension is empty.
TEST_P(NameAndExtension, LastPieceAndAfterLastDot) {
    EXPECT_EQ(getName(GetParam().path), GetParam().fileName);
    EXPECT_EQ(getExtension(GetParam().path), GetParam().extension);
}

// A leading dot counts like any other, so .fonts has the extension "fonts", while "a." ends in its
// dot and has none. A path that ends in a separator has an empty last piece, which is why the dot
// in /x/folder.d/ yields nothing.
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
                      NameCase{"TrailingBackslash", "C:\\data\\", "", ""},
                      NameCase{"Empty", "", "", ""},
                      NameCase{"Spaces", "/x/mijn lijst .csv", "mijn lijst .csv", "csv"},
                      NameCase{"Unicode", "/x/\xC3\xA9t\xC3\xA9.Ods", "\xC3\xA9t\xC3\xA9.Ods", "Ods"}),
    [](const auto& info) { return std::string(info.param.name); });

// Both separators in one path: on Linux and macOS the backslash wins and the slash is no
// separator at all; on Windows the name starts after the last of either.
#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Mixed, NameAndExtension,
    ::testing::Values(NameCase{"BackslashThenSlash", "C:\\data/sub\\x.y/z", "z", ""},
                      NameCase{"SlashThenBackslash", "C:/data\\x.y/Week 13", "Week 13", ""},
                      NameCase{"DotInFolderBeforeBackslash", "C:/x.y\\name", "name", ""}),
    [](const auto& info) { return std::string(info.param.name); });
#else
// Worked example: C:\data/sub\x.y/z is cut after its last backslash, which leaves x.y/z, and the
// text after the last dot is y/z. The slash stays in both results.
INSTANTIATE_TEST_SUITE_P(
    Mixed, NameAndExtension,
    ::testing::Values(NameCase{"BackslashThenSlash", "C:\\data/sub\\x.y/z", "x.y/z", "y/z"},
                      NameCase{"SlashThenBackslash", "C:/data\\x.y/Week 13", "x.y/Week 13", "y/Week 13"},
                      NameCase{"DotInFolderBeforeBackslash", "C:/x.y\\name", "name", ""}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

// The split helpers: a briefing file goes into the chosen file's folder up to its last
// separator, named after the text from there to the last ".".
struct SlashCase {
    const char* name;
    const char* path;
    std::optional<std::string_view> folder;
    const char* fileName;
    const char* baseName;
    const char* extension;
};

class SlashSplit : public ::testing::TestWithParam<SlashCase> {};

TEST_P(SlashSplit, FolderNameBaseNameAndExtension) {
    const SlashCase& c = GetParam();
    // An empty optional does not equal an optional that holds "", so this line tells a missing
    // folder from the root.
    EXPECT_EQ(core::FileExtension::folderOf(c.path), c.folder);
    EXPECT_EQ(core::FileExtension::fileNameOf(c.path), c.fileName);
    EXPECT_EQ(core::FileExtension::baseNameOf(c.path), c.baseName);
    EXPECT_EQ(core::FileExtension::extensionOf(c.path), c.extension);
}

// The cut is at the last slash alone, so /x//a.ods keeps one slash in its folder, "/x/". The last
// dot then splits the name: plan.final.xlsx gives plan.final and xlsx, and .fonts gives an empty
// base name.
INSTANTIATE_TEST_SUITE_P(
    Paths, SlashSplit,
    ::testing::Values(SlashCase{"Plain", "/home/u/lijst.csv", "/home/u", "lijst.csv", "lijst", "csv"},
                      SlashCase{"SeveralDots", "/x/plan.final.xlsx", "/x", "plan.final.xlsx", "plan.final", "xlsx"},
                      SlashCase{"NoFolder", "Week 12.CSV", std::nullopt, "Week 12.CSV", "Week 12", "CSV"},
                      SlashCase{"AtTheRoot", "/a.csv", "", "a.csv", "a", "csv"},
                      SlashCase{"DoubledSlash", "/x//a.ods", "/x/", "a.ods", "a", "ods"},
                      SlashCase{"TrailingDot", "/x/a.", "/x", "a.", "a", ""},
                      SlashCase{"NoDot", "/x/README", "/x", "README", "README", ""},
                      SlashCase{"DotFile", "/x/.fonts", "/x", ".fonts", "", "fonts"},
                      SlashCase{"DotInFolderOnly", "/x.y/name", "/x.y", "name", "name", ""},
                      SlashCase{"TrailingSlash", "/x/folder.d/", "/x/folder.d", "", "", ""},
                      SlashCase{"Empty", "", std::nullopt, "", "", ""},
                      SlashCase{"Unicode", "/x/\xC3\xA9t\xC3\xA9.Ods", "/x", "\xC3\xA9t\xC3\xA9.Ods", "\xC3\xA9t\xC3\xA9", "Ods"}),
    [](const auto& info) { return std::string(info.param.name); });

// A backslash: on Linux and macOS an ordinary character of a name, so a Windows path typed there
// is one name; on Windows (where no name holds one) a separator like the slash, so the briefing
// of C:\Users\anna\week13.xlsx goes to C:\Users\anna.
#ifdef _WIN32
INSTANTIATE_TEST_SUITE_P(
    Backslashes, SlashSplit,
    ::testing::Values(SlashCase{"Backslashes", "C:\\u\\Book.xlsm", "C:\\u", "Book.xlsm", "Book", "xlsm"},
                      SlashCase{"BackslashAfterSlash", "/data\\x/y\\z.tsv", "/data\\x/y", "z.tsv", "z", "tsv"},
                      SlashCase{"SlashAfterBackslash", "C:\\data/x.y\\plan.csv", "C:\\data/x.y", "plan.csv", "plan",
                                "csv"},
                      SlashCase{"AtTheDriveRoot", "C:\\a.csv", "C:", "a.csv", "a", "csv"},
                      SlashCase{"TrailingBackslash", "C:\\x\\folder.d\\", "C:\\x\\folder.d", "", "", ""},
                      SlashCase{"DotInFolderOnly", "C:\\x.y\\name", "C:\\x.y", "name", "name", ""}),
    [](const auto& info) { return std::string(info.param.name); });
#else
INSTANTIATE_TEST_SUITE_P(
    Backslashes, SlashSplit,
    ::testing::Values(SlashCase{"Backslashes", "C:\\u\\Book.xlsm", std::nullopt, "C:\\u\\Book.xlsm", "C:\\u\\Book",
                                "xlsm"},
                      SlashCase{"BackslashAfterSlash", "/data\\x/y\\z.tsv", "/data\\x", "y\\z.tsv", "y\\z", "tsv"},
                      SlashCase{"SlashAfterBackslash", "C:\\data/x.y\\plan.csv", "C:\\data", "x.y\\plan.csv",
                                "x.y\\plan", "csv"},
                      SlashCase{"AtTheDriveRoot", "C:\\a.csv", std::nullopt, "C:\\a.csv", "C:\\a", "csv"},
                      SlashCase{"TrailingBackslash", "C:\\x\\folder.d\\", std::nullopt, "C:\\x\\folder.d\\",
                                "C:\\x\\folder", "d\\"},
                      SlashCase{"DotInFolderOnly", "C:\\x.y\\name", std::nullopt, "C:\\x.y\\name", "C:\\x",
                                "y\\name"}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

// A plain test may share the name of the fixture class, because the parameterized tests are
// registered under prefixed suites such as Paths/SlashSplit.
TEST(SlashSplit, NeedsNoStandardFolders) {
    // The registry is down and HOME names no folder: the slash-only helpers do not ask for it.
    const char* old = std::getenv("HOME");
    const std::string oldHome = old ? old : "";
    ::setenv("HOME", "/nonexistent-home-for-slash-split", 1);
    // Without this reset, a registry resolved by an earlier test could answer and hide a
    // dependency on the standard folders.
    core::KorrPaths::resetForTesting();
    EXPECT_EQ(core::FileExtension::baseNameOf("/a/b.csv"), "b");
    EXPECT_EQ(core::FileExtension::folderOf("/a/b.csv"), "/a");
    EXPECT_EQ(core::FileExtension::extensionOf("/a/b.csv"), "csv");
    // At this point old serves as a flag for whether HOME was set; the text comes from the copy
    // made before setenv.
    if (old) ::setenv("HOME", oldHome.c_str(), 1);
    else ::unsetenv("HOME");
    // Comes after HOME is restored, so that a later test resolves the environment's folders again.
    core::KorrPaths::resetForTesting();
}

}  // namespace
