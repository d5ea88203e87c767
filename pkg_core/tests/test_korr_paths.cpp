#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <grp.h>
#include <sys/wait.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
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
    fs::create_directory_symlink(target, link, ec);
    if (ec == std::errc::function_not_supported) return false;
    EXPECT_FALSE(ec) << ec.message();
    return true;
}

// On Linux the documents and downloads folders follow HOME (and the XDG user folders); on macOS
// and Windows they are the system's own, which a test cannot take away.
#if defined(_WIN32) || defined(__APPLE__)
constexpr bool kSystemUserFolders = true;
#else
constexpr bool kSystemUserFolders = false;
#endif
#define SKIP_WHERE_THE_SYSTEM_NAMES_THE_FOLDERS() \
    if (kSystemUserFolders) GTEST_SKIP() << "the system's own documents and downloads folders are used here"

// Each test gets its own HOME and working folder, a fresh registry and a sink on "KorrPaths".
class KorrPathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = temporaryFolder() + "/core-korr-paths-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        home = (root / "home").generic_string();
        fs::create_directory(home);
        const char* old = std::getenv("HOME");
        _hadHome = old != nullptr;
        _oldHome = old ? old : "";
        _oldCwd = fs::current_path();
        ::setenv("HOME", home.c_str(), 1);
#ifdef _WIN32
        // Without HOME the boundary takes the user profile there; away with it, so that an unset
        // HOME leaves no home, as elsewhere (the platform tests cover the profile).
        const char* profile = std::getenv("USERPROFILE");
        _oldProfile = profile ? std::optional<std::string>(profile) : std::nullopt;
        ::unsetenv("USERPROFILE");
#endif
        // The XDG user folders are found through HOME unless XDG_CONFIG_HOME says otherwise.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        _oldConfig = config ? std::optional<std::string>(config) : std::nullopt;
        ::unsetenv("XDG_CONFIG_HOME");
        core::KorrPaths::resetForTesting();
        sink = std::make_shared<CapturingSink>();
        core::namedLogger("KorrPaths")->sinks().push_back(sink);
    }

    void TearDown() override {
        auto& sinks = core::namedLogger("KorrPaths")->sinks();
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
        core::KorrPaths::resetForTesting();
        fs::current_path(_oldCwd);
        if (_hadHome) ::setenv("HOME", _oldHome.c_str(), 1); else ::unsetenv("HOME");
        if (_oldProfile) ::setenv("USERPROFILE", _oldProfile->c_str(), 1);
        if (_oldConfig) ::setenv("XDG_CONFIG_HOME", _oldConfig->c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
        ::chmod(home.c_str(), 0755);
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

    // Where the registry finds the documents and downloads folders for the home h when the
    // desktop names none of its own.
    static std::string documentsOf(const std::string& h) {
        if (kSystemUserFolders) return *core::platform::userFolder(core::platform::UserFolder::Documents, h);
        return h + "/Documents";
    }
    static std::string downloadsOf(const std::string& h) {
        if (kSystemUserFolders) return *core::platform::userFolder(core::platform::UserFolder::Downloads, h);
        return h + "/Downloads";
    }

    std::vector<std::string> sixRecords(const std::string& h) const {
        return {"tmp: " + temporaryFolder(),
                "home: " + h,
                "documents: " + documentsOf(h),
                "downloads: " + downloadsOf(h),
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
    std::optional<std::string> _oldProfile;
    std::optional<std::string> _oldConfig;
    fs::path _oldCwd;
};

TEST_F(KorrPathsTest, FirstReadResolvesLogsSixRecordsAndCreatesFonts) {
    makeStandardFolders(home);
    ASSERT_FALSE(fs::exists(home + "/.fonts"));

    EXPECT_EQ(core::FileExtension::pathSeparator(), "/");

    EXPECT_EQ(messages(), sixRecords(home));
    for (const auto& r : sink->records) EXPECT_EQ(r.level, spdlog::level::debug) << r.message;
    EXPECT_TRUE(fs::is_directory(home + "/.fonts"));

    const core::KorrPaths& paths = core::KorrPaths::instance();
    EXPECT_EQ(paths.home(), home);
    EXPECT_EQ(paths.documents(), documentsOf(home));
    EXPECT_EQ(paths.downloads(), downloadsOf(home));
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
    SKIP_WHERE_THE_SYSTEM_NAMES_THE_FOLDERS();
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
        core::KorrPaths::resetForTesting();
        sink->records.clear();

        EXPECT_EQ(failureOfFirstRead(), "Unhandled resolver for 'documents' folder in ..");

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
    SKIP_WHERE_THE_SYSTEM_NAMES_THE_FOLDERS();
    fs::create_directory(home + "/Downloads");

    EXPECT_EQ(failureOfFirstRead(), "Unhandled resolver for 'documents' folder in " + home + ".");

    EXPECT_EQ(sink->records.size(), 2u);
    EXPECT_FALSE(fs::exists(home + "/.fonts"));
}

TEST_F(KorrPathsTest, MissingDownloadsFailsAfterThreeRecordsWithoutFonts) {
    SKIP_WHERE_THE_SYSTEM_NAMES_THE_FOLDERS();
    fs::create_directory(home + "/Documents");

    EXPECT_EQ(failureOfFirstRead(), "Unhandled resolver for 'downloads' folder.");

    const auto all = sixRecords(home);
    EXPECT_EQ(messages(), std::vector<std::string>(all.begin(), all.begin() + 3));
    EXPECT_FALSE(fs::exists(home + "/.fonts"));
}

TEST_F(KorrPathsTest, StandardFoldersMustBeFoldersButMayBeLinks) {
    SKIP_WHERE_THE_SYSTEM_NAMES_THE_FOLDERS();
    std::ofstream(home + "/Documents") << "not a folder";
    fs::create_directory(home + "/Downloads");
    EXPECT_EQ(failureOfFirstRead(), "Unhandled resolver for 'documents' folder in " + home + ".");

    // A symbolic link to a folder counts as the folder.
    fs::remove(home + "/Documents");
    fs::create_directory(root / "real-documents");
    if (!linkFolder(root / "real-documents", home + "/Documents"))
        GTEST_SKIP() << "no symbolic links on this system";
    sink->records.clear();
    core::KorrPaths::resetForTesting();
    EXPECT_EQ(core::FileExtension::pathSeparator(), "/");
    EXPECT_EQ(messages(), sixRecords(home));
}

TEST_F(KorrPathsTest, HomeEndingInSeparatorDoublesIt) {
    makeStandardFolders(home);
    const std::string slashed = home + "/";
    ::setenv("HOME", slashed.c_str(), 1);

    core::FileExtension::pathSeparator();

    const auto logged = messages();
    ASSERT_EQ(logged.size(), 6u);
    EXPECT_EQ(logged[1], "home: " + slashed);
    if (!kSystemUserFolders) {
        EXPECT_EQ(logged[2], "documents: " + home + "//Documents");
        EXPECT_EQ(logged[3], "downloads: " + home + "//Downloads");
    }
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
        EXPECT_NE(e.message().find(home + "/.fonts"), std::string::npos) << e.message();
    }
    // Nothing is logged for the fonts step or after it.
    const auto all = sixRecords(home);
    EXPECT_EQ(messages(), std::vector<std::string>(all.begin(), all.begin() + 4));
    EXPECT_TRUE(fs::is_regular_file(home + "/.fonts"));
}

#ifndef _WIN32
// Runs `check` in a child process and gives its exit status. As root, for whom permissions do not
// count, the child first becomes an ordinary user (nobody); 77 when it cannot.
int exitStatusAsOrdinaryUser(const std::function<int()>& check) {
    const pid_t child = ::fork();
    if (child == 0) {
        constexpr unsigned kNobody = 65534;
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(77);
        ::_exit(check());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
#endif

TEST_F(KorrPathsTest, ReadOnlyHomeIsAFileSystemError) {
#ifdef _WIN32
    GTEST_SKIP() << "a folder's read-only flag does not stop writes into it on Windows";
#else
    makeStandardFolders(home);
    ASSERT_EQ(::chmod(home.c_str(), 0555), 0);
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);  // an ordinary user must reach the home

    const int status = exitStatusAsOrdinaryUser([&] {
        try {
            core::FileExtension::pathSeparator();
            std::fprintf(stderr, "no error\n");
            return 1;
        } catch (const core::FileSystemError& e) {
            if (e.message().find(home + "/.fonts") == std::string::npos) {
                std::fprintf(stderr, "message: %s\n", e.message().c_str());
                return 2;
            }
        }
        // Logged up to the downloads folder, nothing for the fonts step.
        return sink->records.size() == 4 ? 0 : 3;
    });
    if (status == 77) GTEST_SKIP() << "cannot become an ordinary user";
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(home + "/.fonts"));
#endif
}

TEST_F(KorrPathsTest, FailedConstructionLeavesNoRegistryAndTheNextReadRetries) {
    SKIP_WHERE_THE_SYSTEM_NAMES_THE_FOLDERS();
    fs::create_directory(home + "/Documents");
    EXPECT_EQ(failureOfFirstRead(), "Unhandled resolver for 'downloads' folder.");
    EXPECT_EQ(failureOfFirstRead(), "Unhandled resolver for 'downloads' folder.");
    EXPECT_EQ(sink->records.size(), 6u);  // both attempts logged their first three steps

    fs::create_directory(home + "/Downloads");
    sink->records.clear();
    EXPECT_EQ(core::FileExtension::pathSeparator(), "/");
    EXPECT_EQ(messages(), sixRecords(home));
}

TEST_F(KorrPathsTest, ErrorPassesThroughEveryFileNameHelper) {
    SKIP_WHERE_THE_SYSTEM_NAMES_THE_FOLDERS();
    fs::create_directory(home + "/Documents");
    EXPECT_THROW(core::FileExtension::getPathSeparator("/a/b.csv"), core::GeneralException);
    EXPECT_THROW(core::FileExtension::getName("/a/b.csv"), core::GeneralException);
    EXPECT_THROW(core::FileExtension::getExtension("/a/b.csv"), core::GeneralException);
}

TEST_F(KorrPathsTest, RecordsAreDroppedWithoutASink) {
    // The logger exists without any sink of its own; only the test's sink is attached.
    auto logger = core::namedLogger("KorrPaths");
    EXPECT_EQ(logger, core::KorrPaths::logger());
    EXPECT_EQ(logger->sinks().size(), 1u);
    EXPECT_TRUE(logger->should_log(spdlog::level::debug));
}

#if !defined(_WIN32) && !defined(__APPLE__)
// The desktop's own folders, as xdg-user-dirs-update writes them into user-dirs.dirs: a Dutch
// desktop has Documenten, and its documents folder is that one.
TEST_F(KorrPathsTest, DocumentsAndDownloadsAreTheXdgUserFolders) {
    const std::string elsewhere = (root / "elders").generic_string();
    const std::string dutch = "# This file is written by xdg-user-dirs-update\n"
                              "XDG_DESKTOP_DIR=\"$HOME/Bureaublad\"\n"
                              "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                              "XDG_DOCUMENTS_DIR=\"$HOME/Documenten\"\n"
                              "XDG_MUSIC_DIR=\"$HOME/Muziek\"\n";
    struct Case {
        const char* name;
        std::optional<std::string> file;         // user-dirs.dirs, none when absent
        std::optional<std::string> configHome;   // XDG_CONFIG_HOME, unset when none
        std::vector<std::string> folders;        // made below HOME, or absolute
        std::string documents, downloads;        // below HOME unless absolute
        std::string failure = {};                // "" when the registry comes up
    } cases[] = {
        {"no file", std::nullopt, std::nullopt, {"Documents", "Downloads"}, "Documents", "Downloads"},
        {"a Dutch desktop", dutch, std::nullopt, {"Documenten", "Downloads"}, "Documenten", "Downloads"},
        {"absolute entries", "XDG_DOCUMENTS_DIR=\"" + elsewhere + "/docs\"\nXDG_DOWNLOAD_DIR=\"" + elsewhere + "/dl\"\n",
         std::nullopt, {elsewhere + "/docs", elsewhere + "/dl"}, elsewhere + "/docs", elsewhere + "/dl"},
        {"only downloads named", "XDG_DOWNLOAD_DIR=\"$HOME/Binnen\"\n", std::nullopt, {"Documents", "Binnen"},
         "Documents", "Binnen"},
        {"the home itself", "XDG_DOCUMENTS_DIR=\"$HOME\"\n", std::nullopt, {"Downloads"}, "", "Downloads"},
        {"quotes, escapes, indent, the last one counts",
         "  XDG_DOCUMENTS_DIR=\"$HOME/Oud\"\nXDG_DOCUMENTS_DIR=\"$HOME/Mijn \\\"stukken\\\" \\$x\"\n", std::nullopt,
         {"Mijn \"stukken\" $x", "Downloads"}, "Mijn \"stukken\" $x", "Downloads"},
        // Forms the desktop does not use are no folder of it.
        {"relative or unquoted entries", "XDG_DOCUMENTS_DIR=\"Documenten\"\nXDG_DOWNLOAD_DIR=$HOME/Binnen\n"
         "XDG_DOCUMENTS_DIRS=\"$HOME/Binnen\"\nXDG_DOWNLOAD_DIR=\"$HOME/open\n",
         std::nullopt, {"Documents", "Downloads", "Documenten", "Binnen"}, "Documents", "Downloads"},
        {"XDG_CONFIG_HOME elsewhere", dutch, elsewhere + "/config", {"Documenten", "Downloads"}, "Documenten", "Downloads"},
        // ... and HOME's .config taken instead (where the test writes the file then).
        {"relative XDG_CONFIG_HOME is ignored", dutch, std::string(".config"), {"Documenten", "Downloads"},
         "Documenten", "Downloads"},
        // The desktop's folder is the one that must exist, with the error of old.
        {"Documenten missing", dutch, std::nullopt, {"Documents", "Downloads"}, "Documenten", "Downloads",
         "Unhandled resolver for 'documents' folder in @."},
        {"downloads missing", "XDG_DOWNLOAD_DIR=\"" + elsewhere + "/dl\"\n", std::nullopt, {"Documents", "Downloads"},
         "Documents", elsewhere + "/dl", "Unhandled resolver for 'downloads' folder."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        fs::remove_all(elsewhere);
        fs::create_directories(home);
        const auto at = [&](const std::string& path) { return path.starts_with('/') ? path : home + "/" + path; };
        for (const std::string& folder : c.folders) fs::create_directories(at(folder));
        const std::string config = c.configHome && c.configHome->starts_with('/') ? *c.configHome : home + "/.config";
        if (c.configHome) ::setenv("XDG_CONFIG_HOME", c.configHome->c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
        if (c.file) {
            fs::create_directories(config);
            std::ofstream(config + "/user-dirs.dirs") << *c.file;
        }
        const std::string documents = c.documents.empty() ? home : at(c.documents);
        const std::string downloads = at(c.downloads);
        core::KorrPaths::resetForTesting();
        sink->records.clear();

        std::vector<std::string> missing;
        for (const std::string& folder : {documents, downloads})
            if (!fs::is_directory(folder)) missing.push_back(folder);
        EXPECT_EQ(core::KorrPaths::missingUserFolders(), missing);
        if (!c.failure.empty()) {
            std::string failure = c.failure;
            if (const auto place = failure.find('@'); place != std::string::npos) failure.replace(place, 1, home);
            EXPECT_EQ(failureOfFirstRead(), failure);
            continue;
        }
        EXPECT_EQ(core::FileExtension::pathSeparator(), "/");
        EXPECT_EQ(core::KorrPaths::instance().documents(), documents);
        EXPECT_EQ(core::KorrPaths::instance().downloads(), downloads);
        const auto logged = messages();
        ASSERT_EQ(logged.size(), 6u);
        EXPECT_EQ(logged[2], "documents: " + documents);
        EXPECT_EQ(logged[3], "downloads: " + downloads);
    }
}

// Only a regular file is read: a pipe in its place must not hold the registry up.
TEST_F(KorrPathsTest, UserDirsFileThatIsNoRegularFileIsNotRead) {
    makeStandardFolders(home);
    fs::create_directories(home + "/.config");
    ASSERT_EQ(::mkfifo((home + "/.config/user-dirs.dirs").c_str(), 0600), 0);

    EXPECT_EQ(core::FileExtension::pathSeparator(), "/");
    EXPECT_EQ(core::KorrPaths::instance().documents(), home + "/Documents");
}
#endif

// The check's and the run's threads both read pathSeparator. While a folder is missing every read
// tries to make the registry and fails; once it is there, exactly one is made and every thread
// gets that one.
TEST_F(KorrPathsTest, ReadsFromManyThreadsMakeOneRegistry) {
    constexpr int kThreads = 8;
    constexpr int kReads = 20;
    const auto readEverywhere = [&](std::atomic<int>& failures, std::vector<const core::KorrPaths*>& seen) {
        std::atomic<int> waiting{kThreads};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                waiting.fetch_sub(1);
                while (waiting.load() > 0) std::this_thread::yield();  // all start together
                for (int i = 0; i < kReads; ++i) {
                    try {
                        EXPECT_EQ(core::FileExtension::getExtension("/x/a.csv"), "csv");
                        seen[t] = &core::KorrPaths::instance();
                    } catch (const core::Error&) {
                        failures.fetch_add(1);
                    }
                }
            });
        for (std::thread& thread : threads) thread.join();
    };
    std::vector<const core::KorrPaths*> seen(kThreads, nullptr);
    std::atomic<int> failures{0};
    if (!kSystemUserFolders) {
        fs::create_directory(home + "/Documents");  // no Downloads yet
        readEverywhere(failures, seen);
        EXPECT_EQ(failures.load(), kThreads * kReads);
        EXPECT_EQ(sink->records.size(), std::size_t{3} * kThreads * kReads);  // tmp, home, documents each time
    }

    makeStandardFolders(home);
    sink->records.clear();
    failures = 0;
    readEverywhere(failures, seen);

    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(messages(), sixRecords(home));
    for (const core::KorrPaths* paths : seen) EXPECT_EQ(paths, &core::KorrPaths::instance());
}

}  // namespace
