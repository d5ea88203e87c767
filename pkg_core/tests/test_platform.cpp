#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "pkg_core/errors.hpp"
#include "pkg_core/platform.hpp"

#include <sys/mman.h>
#include <sys/resource.h>

// Allocation failure on demand: the allocation numbered `failingAllocation` (counted from when
// it is set) throws std::bad_alloc.
namespace {
// At 0 the next allocation throws; -1 means that no failure is pending.
long failingAllocation = -1;
}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
// The replacements pair malloc with free; GCC cannot see that through operator new.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
// Counts down on each successful call: with failingAllocation at 2, two allocations succeed and
// the third throws. The counter goes back to -1 before the throw, so one setting causes one
// failure and the code that handles it can allocate again.
void* operator new(std::size_t size) {
    if (failingAllocation == 0) {
        failingAllocation = -1;
        throw std::bad_alloc();
    }
    if (failingAllocation > 0) --failingAllocation;
    // malloc(0) may return null, which would look like exhausted memory, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Blocks from the replaced operator new come from malloc, so both forms of delete must hand them
// to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;
using core::platform::AtomicFileWriter;

// A random number in the folder's name keeps tests that run at the same time apart. Tests compare
// the complete content of the folder, so a foreign file in it would fail them.
class PlatformFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::path(core::platform::temporaryFolder()) /
                 ("core-platform-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
    }
    void TearDown() override {
        // With an error_code, a file system error during the cleanup does not throw out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    std::string path(const std::string& name) const { return (folder / name).string(); }

    static void writePlain(const std::string& file, const std::string& text) {
        // The unnamed stream is destroyed at the end of the statement, which writes out and closes
        // the file before a test reads it.
        std::ofstream(file, std::ios::binary) << text;
    }
    static std::string contentOf(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Everything in the folder, hidden files included.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // directory_iterator promises no order, so the names are sorted to be comparable with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The full sequence of a successful write. Without the commit, the destructor would drop the
    // text and the target would stay unchanged.
    static void writeAtomically(const std::string& target, const std::string& text) {
        AtomicFileWriter writer(target);
        writer.buffer() += text;
        writer.flushIfFull();
        writer.commit();
    }

    fs::path folder;
};

TEST_F(PlatformFiles, ReadsWholeRegularFiles) {
    std::string content(3 * AtomicFileWriter::kChunk + 7, '\0');
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31);
    writePlain(path("bytes.bin"), content);
    writePlain(path("empty.csv"), "");
    EXPECT_EQ(core::platform::readFile(path("bytes.bin")).view(), content);
    EXPECT_EQ(core::platform::readFileToString(path("bytes.bin")), content);
    EXPECT_EQ(core::platform::readFile(path("empty.csv")).size(), 0u);
    EXPECT_EQ(core::platform::readFileToString(path("empty.csv")), "");
    // The tail and the head: the last or first bytes of a longer file, all of a shorter one.
    EXPECT_EQ(core::platform::readFileTail(path("bytes.bin"), 10), content.substr(content.size() - 10));
    EXPECT_EQ(core::platform::readFileTail(path("bytes.bin"), content.size() + 5), content);
    EXPECT_EQ(core::platform::readFileHead(path("bytes.bin"), 10), content.substr(0, 10));
    EXPECT_EQ(core::platform::readFileHead(path("bytes.bin"), content.size() + 5), content);
    EXPECT_EQ(core::platform::readFileTail(path("empty.csv"), 10), "");
}

TEST_F(PlatformFiles, AFileThatCannotBeReadIsAFileSystemErrorNamingPathAndReason) {
    for (const std::string& bad : {path("missing.xlsx"), folder.string()}) {
        SCOPED_TRACE(bad);
        try {
            core::platform::readFileToString(bad);
            FAIL() << "read";
        } catch (const core::FileSystemError& e) {
            EXPECT_NE(e.message().find("'" + bad + "'"), std::string::npos) << e.message();
            // rfind with position 0 can match only at the start, so this is a test for a prefix.
            EXPECT_EQ(e.message().rfind("Cannot read file ", 0), 0u) << e.message();
        }
    }
}

TEST_F(PlatformFiles, RefusesWhatIsNoRegularFileWithoutReadingIt) {
    // A pipe without a writer would block a read, the devices never end.
    ASSERT_EQ(std::system(("mkfifo '" + path("pipe.csv") + "'").c_str()), 0);
    fs::create_directory(path("folder.xlsx"));
    struct Case {
        std::string file;
        std::string reason;
    } cases[] = {
        {path("pipe.csv"), "it is not a regular file"},
        {"/dev/zero", "it is not a regular file"},
        {"/dev/urandom", "it is not a regular file"},
        {path("folder.xlsx"), "it is a folder"},
        {path("missing.ods"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Both read functions must refuse the same files with the same message, so each case runs
        // through readFile and readFileToString.
        for (int asString = 0; asString < 2; ++asString) {
            try {
                if (asString)
                    core::platform::readFileToString(c.file);
                else
                    core::platform::readFile(c.file);
                // ADD_FAILURE, unlike FAIL, does not leave the test, so the remaining cases still
                // run.
                ADD_FAILURE() << "read";
            } catch (const core::FileSystemError& e) {
                const std::string start = "Cannot read file '" + c.file + "': ";
                EXPECT_EQ(e.message().rfind(start, 0), 0u) << e.message();
                EXPECT_GT(e.message().size(), start.size()) << e.message();
                // An empty reason means that the wording is not pinned. For the missing file the
                // size check above only demands that some reason follows the path.
                if (!c.reason.empty()) {
                    EXPECT_EQ(e.message().substr(start.size()), c.reason);
                }
            }
        }
    }
}

TEST_F(PlatformFiles, AtomicWriteCreatesOrReplacesAndLeavesNothingElse) {
    writeAtomically(path("new.txt"), "one\n");
    EXPECT_EQ(contentOf(path("new.txt")), "one\n");
    writeAtomically(path("new.txt"), "two\n");
    EXPECT_EQ(contentOf(path("new.txt")), "two\n");
    // Larger than one chunk: flushed on the way.
    const std::string large(2 * AtomicFileWriter::kChunk + 3, 'x');
    {
        // The text arrives one character at a time with a flush check after each, so pieces
        // written on the way and the rest written by commit must join without loss or repetition.
        AtomicFileWriter writer(path("large.txt"));
        for (char c : large) {
            writer.buffer().push_back(c);
            writer.flushIfFull();
        }
        writer.commit();
    }
    EXPECT_EQ(contentOf(path("large.txt")), large);
    EXPECT_EQ(entries(), (std::vector<std::string>{"large.txt", "new.txt"}));
}

TEST_F(PlatformFiles, UnfinishedOrFailedWritesKeepTheOldFileAndLeaveNoTemporaryFile) {
    writePlain(path("old.txt"), "old\n");
    {
        AtomicFileWriter writer(path("old.txt"));
        writer.buffer() += "never committed";
        // Nothing has been flushed yet: the constructor alone creates the temporary file.
        EXPECT_TRUE(fs::exists(writer.temporaryPath()));
    }
    EXPECT_EQ(contentOf(path("old.txt")), "old\n");
    // A target that is a folder with content: the rename fails at commit.
    fs::create_directory(path("taken"));
    writePlain(path("taken/inside"), "");
    {
        AtomicFileWriter writer(path("taken"));
        writer.buffer() += "text";
        // A file cannot be renamed over a folder with content, so the error comes after the text
        // was accepted. The end of the scope must then still remove the temporary file.
        EXPECT_THROW(writer.commit(), core::FileSystemError);
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"old.txt", "taken"}));
    // A folder that does not exist: nothing to clean up, and the message names the target.
    try {
        AtomicFileWriter missing(path("no/such.txt"));
        FAIL() << "created";
    } catch (const core::FileSystemError& e) {
        EXPECT_EQ(e.message().rfind("Cannot write file '" + path("no/such.txt") + "': ", 0), 0u) << e.message();
    }
}

TEST_F(PlatformFiles, FailedAllocationWhileStartingAWriteLeavesNoFile) {
    bool completed = false;
    // Fails the first allocation, then the second, and so on, until a round gets through. If
    // building the path and the writer takes 5 allocations, rounds 0 to 4 throw and round 5
    // completes with the counter at 0. The limit of 100 ends the loop should no round complete.
    for (long n = 0; n < 100 && !completed; ++n) {
        SCOPED_TRACE(n);
        failingAllocation = n;
        try {
            AtomicFileWriter writer(path("briefing_a.txt"));
            completed = failingAllocation != -1;  // no allocation left to fail
        } catch (const std::bad_alloc&) {
        }
        // A completed round leaves the counter at 0 or above, so it must be disarmed before
        // entries() and the test framework allocate.
        failingAllocation = -1;
        EXPECT_TRUE(entries().empty());
    }
    EXPECT_TRUE(completed);
}

// The new file takes over the read, write and execute bits of the file it replaces, looked up
// through a link, but not the set-user-ID bit.
TEST_F(PlatformFiles, ReplacedFileKeepsOnlyItsPermissionBits) {
    using fs::perms;
    writePlain(path("program"), "#!/bin/sh\n");
    fs::permissions(path("program"), perms::set_uid | perms::owner_all | perms::group_read | perms::group_exec |
                                         perms::others_read | perms::others_exec);
    fs::create_symlink(path("program"), path("briefing_link.txt"));
    writePlain(path("private.txt"), "");
    fs::permissions(path("private.txt"), perms::owner_read | perms::owner_write | perms::group_read);
    struct Case {
        std::string target;
        perms expected;
    } cases[] = {
        // A link to a set-user-ID program must not give a set-user-ID briefing.
        {path("briefing_link.txt"), perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                                        perms::others_exec},
        {path("private.txt"), perms::owner_read | perms::owner_write | perms::group_read},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        writeAtomically(c.target, "text\n");
        // The commit replaces the link itself with a regular file instead of writing through it,
        // which is why the program behind the link must be unchanged below.
        EXPECT_FALSE(fs::is_symlink(c.target));
        EXPECT_EQ(fs::status(c.target).permissions(), c.expected);
        EXPECT_EQ(contentOf(c.target), "text\n");
    }
    EXPECT_EQ(contentOf(path("program")), "#!/bin/sh\n");
    // The bit is still on the program, which also shows that the file system kept it, so its
    // absence from the new file means something.
    EXPECT_TRUE((fs::status(path("program")).permissions() & perms::set_uid) != perms::none);
}

// Common file systems limit a name to 255 bytes, not characters. The longest cases reach it
// exactly: 9 bytes of prefix, 242 of filler and 4 of suffix, where the filler is 242 letters or
// 121 letters of two bytes.
TEST_F(PlatformFiles, NamesUpToTheFolderLimitCanBeWritten) {
    // The temporary file's name must fit where the target's does.
    struct Case {
        const char* label;
        std::string name;
    } cases[] = {
        {"ascii 244", "briefing_" + std::string(231, 'a') + ".txt"},
        {"ascii 251", "briefing_" + std::string(238, 'b') + ".txt"},
        {"ascii 255", "briefing_" + std::string(242, 'c') + ".txt"},
        // Two-byte characters: the temporary name must not cut one in half.
        {"utf-8 255", "briefing_" + [] {
             std::string s;
             for (int i = 0; i < 121; ++i) s += "\xC3\xA9";
             return s;
         }() + ".txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        writeAtomically(path(c.name), c.label);
        EXPECT_EQ(contentOf(path(c.name)), c.label);
    }
    // A temporary file left by one of the writes would raise the count above one per case.
    EXPECT_EQ(entries().size(), std::size(cases));
}

// How a signal reaches the process during a write: sent to itself, or raised by the processor
// for a write to a page that may only be read.
enum class Sent { Raised, Fault };

struct EndingSignal {
    std::string name;
    int signal;
    Sent sent = Sent::Raised;
};

// Every signal whose default action ends the process, as the tool catches them.
std::vector<EndingSignal> endingSignals() {
    std::vector<EndingSignal> signals = {
        {"SIGHUP", SIGHUP},   {"SIGINT", SIGINT},   {"SIGQUIT", SIGQUIT},     {"SIGILL", SIGILL},
        {"SIGTRAP", SIGTRAP}, {"SIGABRT", SIGABRT}, {"SIGBUS", SIGBUS},       {"SIGFPE", SIGFPE},
        {"SIGUSR1", SIGUSR1}, {"SIGSEGV", SIGSEGV}, {"SIGUSR2", SIGUSR2},     {"SIGPIPE", SIGPIPE},
        {"SIGALRM", SIGALRM}, {"SIGTERM", SIGTERM}, {"SIGXCPU", SIGXCPU},     {"SIGVTALRM", SIGVTALRM},
        {"SIGPROF", SIGPROF}, {"SIGSYS", SIGSYS},   {"read-only page", SIGSEGV, Sent::Fault},
    };
#if defined(__linux__)
    signals.insert(signals.end(), {{"SIGSTKFLT", SIGSTKFLT}, {"SIGIO", SIGIO}, {"SIGPWR", SIGPWR},
                                   {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX}});
#endif
#if defined(__APPLE__)
    signals.push_back({"SIGEMT", SIGEMT});
#endif
    return signals;
}

bool isFault(int signal) { return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE; }

// A handler that came before the tool's (a sanitizer's, for faults) keeps the signal.
bool handledByDefault(int signal) {
    struct sigaction current {};
    ::sigaction(signal, nullptr, &current);
    return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
}

void send(const EndingSignal& s) {
    if (s.sent == Sent::Raised) {
        std::raise(s.signal);
        return;
    }
    void* page = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page != MAP_FAILED) *static_cast<volatile char*>(page) = 1;
}

// Each signal arrives while the new briefing is half written, its first megabyte in the
// temporary file: the process ends by that signal, no file is left beside the target, and the
// old briefing is whole.
TEST_F(PlatformFiles, TerminationDuringAWriteRemovesTheTemporaryFile) {
    // Forked, not started again: the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string target = path("briefing_x.txt");
    for (const EndingSignal& s : endingSignals()) {
        SCOPED_TRACE(s.name);
        if (isFault(s.signal) && !handledByDefault(s.signal)) continue;  // a sanitizer reports it
        writePlain(target, "old briefing\n");
        EXPECT_EXIT(
            {
                const struct rlimit noCore = {};  // no core files from the signals that dump one
                ::setrlimit(RLIMIT_CORE, &noCore);
                core::platform::installSignalHandlers();
                AtomicFileWriter writer(target);
                writer.buffer().assign(AtomicFileWriter::kChunk, 'x');
                writer.flushIfFull();
                send(s);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(s.signal), "");
        EXPECT_EQ(entries(), std::vector<std::string>{"briefing_x.txt"});
        EXPECT_EQ(contentOf(target), "old briefing\n");
        for (const std::string& left : entries()) fs::remove(path(left));  // each case on its own
    }
}

// A signal the process was started with ignored (nohup's SIGHUP) ends nothing: the write goes on.
TEST_F(PlatformFiles, SignalsIgnoredFromTheStartStayIgnored) {
    // Forked, not started again: the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string target = path("briefing_x.txt");
    EXPECT_EXIT(
        {
            std::signal(SIGHUP, SIG_IGN);
            core::platform::installSignalHandlers();
            AtomicFileWriter writer(target);
            writer.buffer() += "new briefing\n";
            std::raise(SIGHUP);
            writer.commit();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(entries(), std::vector<std::string>{"briefing_x.txt"});
    EXPECT_EQ(contentOf(target), "new briefing\n");
}

TEST(Platform, ProcessFacts) {
    const std::string exe = core::platform::executablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(fs::is_regular_file(exe)) << exe;
    EXPECT_EQ(fs::path(exe).filename(), "core_test_platform");
    EXPECT_TRUE(fs::is_directory(core::platform::temporaryFolder()));
    EXPECT_FALSE(core::platform::environmentVariable("BRIEFING_SURELY_NOT_SET_ANYWHERE").has_value());
    const char* path = std::getenv("PATH");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(core::platform::environmentVariable("PATH"), std::string(path));
}

#if defined(__APPLE__)
// The system's own folders in the user's domain, below the given home.
TEST(Platform, UserFoldersAreTheSystemsOwn) {
    EXPECT_EQ(core::platform::userFolder(core::platform::UserFolder::Documents, "/Users/anna"),
              std::string("/Users/anna/Documents"));
    EXPECT_EQ(core::platform::userFolder(core::platform::UserFolder::Downloads, "/Users/anna"),
              std::string("/Users/anna/Downloads"));
}
#endif

}  // namespace
