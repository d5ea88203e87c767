/*
 * Pins how the folder registry resolves its paths on the first read: tmp, home, documents,
 * downloads, fonts, executable, in that order, with a debug record per finished step and a stop at
 * the first failure. The fixture points HOME at a new folder, resets the registry and attaches a
 * capturing sink; a test then arranges folders, triggers a read through a file-name helper and
 * compares the records. HOME, the working folder, the logger and the registry belong to the whole
 * process, so TearDown must put them back and these tests cannot share a process in parallel.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <algorithm>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "pkg_core/errors.hpp"
#include "pkg_core/file_extension.hpp"
#include "pkg_core/korr_paths.hpp"
#include "pkg_core/logging.hpp"
#include "pkg_core/platform.hpp"

namespace {

namespace fs = std::filesystem;

struct Record {
    spdlog::level::level_enum level;
    std::string message;
};

// Collects the bare message texts, before any log pattern is applied. The base class holds its
// mutex during sink_it_, but the tests read the records without it, which relies on logging and
// reading happening on the same thread.
class CapturingSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<Record> records;

protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The payload is a view into the logger's buffer with no closing null, valid during this
        // call alone, so it is copied by pointer and length.
        records.push_back({msg.level, std::string(msg.payload.data(), msg.payload.size())});
    }
    void flush_() override {}
};

// Cuts at the last slash. If there were none, rfind would return npos and substr would give back
// the whole text.
std::string executableFolder() {
    const std::string exe = core::platform::executablePath();
    return exe.substr(0, exe.rfind('/'));
}

// The system's temporary folder as the library spells paths: with slashes, and on Windows
// without the trailing one that the system adds there.
std::string temporaryFolder() {
    std::string folder = fs::temp_directory_path().generic_string();
#ifdef _WIN32
    // The length check keeps a bare drive root whole: C:/Temp/ becomes C:/Temp, but C:/ has three
    // characters and stays.
    if (folder.size() > 3 && folder.back() == '/') folder.pop_back();
#endif
    return folder;
}

// Makes `link` a symbolic link to the folder `target`; false where the system or its C++
// library has none (mingw's libstdc++ on Windows), any other failure fails the test.
bool linkFolder(const fs::path& target, const fs::path& link) {
    std::error_code ec;
    // The error-code overload reports a failure instead of throwing, which lets the next line tell
    // a missing feature from a real error.
    fs::create_directory_symlink(target, link, ec);
    if (ec == std::errc::function_not_supported) return false;
    EXPECT_FALSE(ec) << ec.message();
    // Also reached after an unexpected error: the failure is recorded by then, and the caller goes
    // on instead of skipping.
    return true;
}

// Each test gets its own HOME and working folder, a fresh registry and a sink on "KorrPaths".
class KorrPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = temporaryFolder() + "/core-korr-paths-XXXXXX";
        // mkdtemp replaces the X's inside the string's own buffer, so root can be taken from the
        // same variable afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // Kept as text with forward slashes, because the expected log lines are built from it by
        // plain concatenation.
        home = (root / "home").generic_string();
        fs::create_directory(home);
        const char* old = std::getenv("HOME");
        _hadHome = old != nullptr;
        _oldHome = old ? old : "";
        // Saved because some tests move into a folder below root, which is deleted at the end.
        _oldCwd = fs::current_path();
        ::setenv("HOME", home.c_str(), 1);
#ifdef _WIN32
        // Without HOME the boundary takes the user profile there; away with it, so that an unset
        // HOME leaves no home, as elsewhere (the platform tests cover the profile).
        const char* profile = std::getenv("USERPROFILE");
        _oldProfile = profile ? std::optional<std::string>(profile) : std::nullopt;
        ::unsetenv("USERPROFILE");
#endif
        // Follows the changes to the environment, so that the first read in the test resolves
        // against them.
        core::KorrPaths::resetForTesting();
        sink = std::make_shared<CapturingSink>();
        // The logger is found by name and outlives a reset of the registry, so the sink keeps
        // recording when a test resets and reads again.
        core::namedLogger("KorrPaths")->sinks().push_back(sink);
    }

    void TearDown() override {
        auto& sinks = core::namedLogger("KorrPaths")->sinks();
        // Removes this test's sink and no other. Left in place, it would go on recording in later
        // tests, and the test that expects exactly one sink would fail.
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
        core::KorrPaths::resetForTesting();
        // The process must leave the temporary folder before it is removed, and later tests need
        // an existing working folder.
        fs::current_path(_oldCwd);
        if (_hadHome) ::setenv("HOME", _oldHome.c_str(), 1); else ::unsetenv("HOME");
        // Filled in the Windows branch of SetUp alone, so elsewhere this line does nothing.
        if (_oldProfile) ::setenv("USERPROFILE", _oldProfile->c_str(), 1);
        ::chmod(home.c_str(), 0755);
        // The mode was put back just above because one test leaves home at 0555, and entries
        // cannot be deleted from a folder without write permission.
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    // Leaves out .fonts on purpose of the tests: the registry has to create that one itself.
    void makeStandardFolders(const std::string& in) {
        fs::create_directory(in + "/Documents");
        fs::create_directory(in + "/Downloads");
    }

    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& r : sink->records) out.push_back(r.message);
        return out;
    }

    // The full log of a successful read, in order. The home is joined as written, so "." gives
    // "./Documents". Tests of failing reads compare against the first three or four entries of
    // this list.
    std::vector<std::string> sixRecords(const std::string& h) const {
        return {"tmp: " + temporaryFolder(),
                "home: " + h,
                "documents: " + h + "/Documents",
                "downloads: " + h + "/Downloads",
                "fonts: " + h + "/.fonts",
                "executable: " + executableFolder()};
    }

    // Reads pathSeparator and returns the general exception's message, or "" when none.
    std::string failureOfFirstRead() {
        // An exception of another type is not caught here; it leaves the helper and GoogleTest
        // reports it as a failure of the test.
        try {
            core::FileExtension::pathSeparator();
        } catch (const core::GeneralException& e) {
            EXPECT_STREQ(e.what(), e.message().c_str());
            return e.message();
        }
        ADD_FAILURE() << "pathSeparator did not fail";
        return "";
    }

    fs::path root;
    std::string home;
    std::shared_ptr<CapturingSink> sink;

private:
    bool _hadHome = false;
    std::string _oldHome;
    // Empty when the variable was unset and also on platforms where SetUp does not touch it.
    std::optional<std::string> _oldProfile;
    fs::path _oldCwd;
};

TEST_F(KorrPathsTest, FirstReadResolvesLogsSixRecordsAndCreatesFonts) {
    makeStandardFolders(home);
    // Checked beforehand, so that the folder found after the read is known to come from that read.
    ASSERT_FALSE(fs::exists(home + "/.fonts"));

    EXPECT_EQ(core::FileExtension::pathSeparator(), "/");

    EXPECT_EQ(messages(), sixRecords(home));
    for (const auto& r : sink->records) EXPECT_EQ(r.level, spdlog::level::debug) << r.message;
    EXPECT_TRUE(fs::is_directory(home + "/.fonts"));

    const core::KorrPaths& paths = core::KorrPaths::instance();
    EXPECT_EQ(paths.home(), home);
    EXPECT_EQ(paths.documents(), home + "/Documents");
    EXPECT_EQ(paths.downloads(), home + "/Downloads");
    EXPECT_EQ(paths.fonts(), home + "/.fonts");
    EXPECT_EQ(paths.executable(), executableFolder());
    EXPECT_EQ(paths.tmp(), temporaryFolder());
}

TEST_F(KorrPathsTest, LaterReadsNeitherResolveNorLogNorCreate) {
    makeStandardFolders(home);
    core::FileExtension::pathSeparator();
    const core::KorrPaths* first = &core::KorrPaths::instance();
    sink->records.clear();
    // The two removals make a second resolution visible: it would fail on the missing Downloads,
    // and .fonts shows whether creation runs again.
    fs::remove(home + "/.fonts");
    fs::remove(home + "/Downloads");  // would fail a new resolution

    EXPECT_EQ(core::FileExtension::pathSeparator(), "/");
    EXPECT_EQ(core::FileExtension::getExtension("/x/a.csv"), "csv");

    EXPECT_TRUE(sink->records.empty());
    EXPECT_FALSE(fs::exists(home + "/.fonts"));
    // The same address means that the registry object was kept and not rebuilt with equal values.
    EXPECT_EQ(&core::KorrPaths::instance(), first);
}

TEST_F(KorrPathsTest, ExistingFontsFolderIsKept) {
    makeStandardFolders(home);
    fs::create_directory(home + "/.fonts");
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the read. Its survival shows that the folder was not replaced.
    std::ofstream(home + "/.fonts/font.ttf") << "x";

    core::FileExtension::pathSeparator();

    EXPECT_EQ(messages(), sixRecords(home));
    EXPECT_TRUE(fs::exists(home + "/.fonts/font.ttf"));
}

TEST_F(KorrPathsTest, UnusableHomeFallsBackToWorkingFolder) {
    // The working folder has no Documents: the read fails after the tmp and home records, and
    // the message ends in two dots (the home "." and the closing one).
    const std::string cwd = (root / "cwd").generic_string();
    fs::create_directory(cwd);
    fs::current_path(cwd);
    std::ofstream(root / "plain-file") << "x";
    struct Case {
        const char* name;
        std::optional<std::string> value;
    } cases[] = {
        {"unset", std::nullopt},
        {"empty", std::string()},
        {"missing folder", (root / "nowhere").generic_string()},
        {"plain file", (root / "plain-file").generic_string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.value) ::setenv("HOME", c.value->c_str(), 1); else ::unsetenv("HOME");
        // Each case starts from an unresolved registry and an empty log, so its two records are
        // its own.
        core::KorrPaths::resetForTesting();
        sink->records.clear();

        EXPECT_EQ(failureOfFirstRead(), "Unhandled resolver for 'documents' folder in ..");

        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(messages(), (std::vector<std::string>{"tmp: " + temporaryFolder(),
                                                        "home: ."}));
    }
}

TEST_F(KorrPathsTest, WorkingFolderWithStandardFoldersServesAsHome) {
    ::unsetenv("HOME");
    const std::string cwd = (root / "cwd").generic_string();
    fs::create_directory(cwd);
    makeStandardFolders(cwd);
    fs::current_path(cwd);

    core::FileExtension::pathSeparator();

    // The paths stay relative to the working folder, for example "./Downloads"; they are not made
    // absolute.
    EXPECT_EQ(messages(), sixRecords("."));
    EXPECT_TRUE(fs::is_directory(cwd + "/.fonts"));
}

TEST_F(KorrPathsTest, MissingDocumentsNamesTheHome) {
    fs::create_directory(home + "/Downloads");

    EXPECT_EQ(failureOfFirstRead(), "Unhandled resolver for 'documents' folder in " + home + ".");

    // The tmp and home steps are logged; the documents step throws before it logs, and the fonts
    // step is not reached.
    EXPECT_EQ(sink->records.size(), 2u);
    EXPECT_FALSE(fs::exists(home + "/.fonts"));
}

TEST_F(KorrPathsTest, MissingDownloadsFailsAfterThreeRecordsWithoutFonts) {
    fs::create_directory(home + "/Documents");

    // Unlike the message for documents, this one does not name the home.
    EXPECT_EQ(failureOfFirstRead(), "Unhandled resolver for 'downloads' folder.");

    const auto all = sixRecords(home);
    EXPECT_EQ(messages(), std::vector<std::string>(all.begin(), all.begin() + 3));
    EXPECT_FALSE(fs::exists(home + "/.fonts"));
}

TEST_F(KorrPathsTest, StandardFoldersMustBeFoldersButMayBeLinks) {
    std::ofstream(home + "/Documents") << "not a folder";
    fs::create_directory(home + "/Downloads");
    EXPECT_EQ(failureOfFirstRead(), "Unhandled resolver for 'documents' folder in " + home + ".");

    // A symbolic link to a folder counts as the folder.
    fs::remove(home + "/Documents");
    fs::create_directory(root / "real-documents");
    // The skip comes after the plain-file check, so that half still runs on systems without links.
    if (!linkFolder(root / "real-documents", home + "/Documents"))
        GTEST_SKIP() << "no symbolic links on this system";
    sink->records.clear();
    core::KorrPaths::resetForTesting();
    EXPECT_EQ(core::FileExtension::pathSeparator(), "/");
    EXPECT_EQ(messages(), sixRecords(home));
}

// The home is joined without tidying: a HOME of /r/home/ gives /r/home//Documents. The system
// reads the doubled slash as one, so .fonts still lands in the home.
TEST_F(KorrPathsTest, HomeEndingInSeparatorDoublesIt) {
    makeStandardFolders(home);
    const std::string slashed = home + "/";
    ::setenv("HOME", slashed.c_str(), 1);

    core::FileExtension::pathSeparator();

    const auto logged = messages();
    // Stops the test here if records are missing, since the lines below index into the list.
    ASSERT_EQ(logged.size(), 6u);
    EXPECT_EQ(logged[1], "home: " + slashed);
    EXPECT_EQ(logged[2], "documents: " + home + "//Documents");
    EXPECT_EQ(logged[3], "downloads: " + home + "//Downloads");
    EXPECT_EQ(logged[4], "fonts: " + home + "//.fonts");
    EXPECT_TRUE(fs::is_directory(home + "/.fonts"));
}

TEST_F(KorrPathsTest, HomeIsLoggedAsWrittenEvenThroughALink) {
    makeStandardFolders(home);
    const std::string link = (root / "link-home").generic_string();
    if (!linkFolder(home, link)) GTEST_SKIP() << "no symbolic links on this system";
    ::setenv("HOME", link.c_str(), 1);

    core::FileExtension::pathSeparator();

    // The paths start with the link's own name, so the link is followed for access but not
    // replaced by its target.
    EXPECT_EQ(messages(), sixRecords(link));
}

TEST_F(KorrPathsTest, PlainFileNamedFontsIsAFileSystemError) {
    makeStandardFolders(home);
    std::ofstream(home + "/.fonts") << "x";

    try {
        core::FileExtension::pathSeparator();
        FAIL() << "no error";
    } catch (const core::FileSystemError& e) {
        // Looks for the path alone and leaves the rest of the wording open.
        EXPECT_NE(e.message().find(home + "/.fonts"), std::string::npos) << e.message();
    }
    // Nothing is logged for the fonts step or after it.
    const auto all = sixRecords(home);
    EXPECT_EQ(messages(), std::vector<std::string>(all.begin(), all.begin() + 4));
    EXPECT_TRUE(fs::is_regular_file(home + "/.fonts"));
}

TEST_F(KorrPathsTest, ReadOnlyHomeIsAFileSystemError) {
    // root may create folders anywhere, so the permission cannot fail there.
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: permissions are not enforced";
    makeStandardFolders(home);
    // Mode 0555 still allows reading and entering, so Documents and Downloads are found and the
    // failure comes at the creation of .fonts, after four records.
    ASSERT_EQ(::chmod(home.c_str(), 0555), 0);

    EXPECT_THROW(core::FileExtension::pathSeparator(), core::FileSystemError);
    EXPECT_EQ(sink->records.size(), 4u);
}

TEST_F(KorrPathsTest, FailedConstructionLeavesNoRegistryAndTheNextReadRetries) {
    fs::create_directory(home + "/Documents");
    EXPECT_EQ(failureOfFirstRead(), "Unhandled resolver for 'downloads' folder.");
    EXPECT_EQ(failureOfFirstRead(), "Unhandled resolver for 'downloads' folder.");
    EXPECT_EQ(sink->records.size(), 6u);  // both attempts logged their first three steps

    // No reset follows: the next read must resolve again by itself, because the failed attempts
    // kept nothing.
    fs::create_directory(home + "/Downloads");
    sink->records.clear();
    EXPECT_EQ(core::FileExtension::pathSeparator(), "/");
    EXPECT_EQ(messages(), sixRecords(home));
}

// Downloads is missing, so a resolution fails; as no registry is kept, each of the three calls
// tries again and throws for itself.
TEST_F(KorrPathsTest, ErrorPassesThroughEveryFileNameHelper) {
    fs::create_directory(home + "/Documents");
    EXPECT_THROW(core::FileExtension::getPathSeparator("/a/b.csv"), core::GeneralException);
    EXPECT_THROW(core::FileExtension::getName("/a/b.csv"), core::GeneralException);
    EXPECT_THROW(core::FileExtension::getExtension("/a/b.csv"), core::GeneralException);
}

TEST_F(KorrPathsTest, RecordsAreDroppedWithoutASink) {
    // The logger exists without any sink of its own; only the test's sink is attached.
    auto logger = core::namedLogger("KorrPaths");
    EXPECT_EQ(logger, core::KorrPaths::logger());
    // Exactly one: the logger came without a sink, and the sinks of earlier tests were taken off
    // again.
    EXPECT_EQ(logger->sinks().size(), 1u);
    // spdlog loggers start at the info level, so debug has to be enabled explicitly for the
    // records to reach a sink.
    EXPECT_TRUE(logger->should_log(spdlog::level::debug));
}

}  // namespace
