// The system boundary on Windows: what the POSIX tests check, in Windows' terms (no pipes made
// by mkfifo, no permission bits, no signals), plus what only Windows has: UTF-16 names and the
// 260-character path limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "pkg_core/errors.hpp"
#include "pkg_core/platform.hpp"

namespace {

namespace fs = std::filesystem;
using core::platform::AtomicFileWriter;

// A plain std::string handed to fs::path is taken as ANSI text on Windows, so each UTF-8 path goes
// through u8path before it reaches the standard library.
fs::path pathOf(const std::string& utf8) { return fs::u8path(utf8); }

// The same path in the "\\?\" form, which reaches past the 260-character limit.
fs::path longPathOf(const std::string& utf8) {
    std::wstring wide = pathOf(utf8).wstring();
    // Windows does not normalise a path in this form, so a forward slash would no longer count as
    // a separator. The temporary folder comes with forward slashes and has to be converted.
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    return fs::path(L"\\\\?\\" + wide);
}

class WindowsFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The random number keeps the folders of separate runs apart, so entries() sees only what
        // the current test created.
        folder = core::platform::temporaryFolder() + "\\core-platform-" + std::to_string(std::random_device{}());
        fs::create_directories(pathOf(folder));
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload does not throw, so a failed removal is reported as a test
        // failure by the line below.
        fs::remove_all(pathOf(folder), ec);
        EXPECT_FALSE(ec) << ec.message();
    }

    std::string path(const std::string& name) const { return folder + "\\" + name; }

    // Binary mode keeps line ends as given. The stream is a temporary that closes at the end of
    // the statement, so the file is complete on return.
    static void writePlain(const std::string& file, const std::string& text) {
        std::ofstream(pathOf(file), std::ios::binary) << text;
    }
    // Reads with the standard library, so that a written file is checked without the platform's
    // own reader. A file that cannot be opened reads as "".
    static std::string contentOf(const std::string& file) {
        std::ifstream in(pathOf(file), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Directory order is unspecified, hence the sort. Hidden files are listed too, so a leftover
    // temporary file makes the comparisons fail.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(pathOf(folder))) {
            const std::u8string name = entry.path().filename().u8string();
            names.emplace_back(reinterpret_cast<const char*>(name.data()), name.size());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static void writeAtomically(const std::string& target, const std::string& text) {
        AtomicFileWriter writer(target);
        writer.buffer() += text;
        writer.flushIfFull();
        writer.commit();
    }
    // Returns the reason and stores the message of the failure. A read that succeeds gives "read"
    // and Unspecified, which match none of the expected values; an exception of another type
    // passes through and fails the test.
    static core::Reason readFailure(const std::string& file, std::string& message) {
        try {
            core::platform::readFileToString(file);
        } catch (const core::FileSystemError& e) {
            message = e.message();
            return e.reason();
        }
        message = "read";
        return core::Reason::Unspecified;
    }

    std::string folder;
};

TEST_F(WindowsFiles, ReadsWholeFilesAndTails) {
    std::string content(3 * AtomicFileWriter::kChunk + 7, '\0');
    // 31 is odd, so the values run through all 256 bytes before repeating: i = 9 gives 279, stored
    // as 23. Carriage returns, zeros and 0x1A occur among them, which a text-mode read would alter
    // or stop at.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31);
    writePlain(path("bytes.bin"), content);
    writePlain(path("empty.csv"), "");
    EXPECT_EQ(core::platform::readFile(path("bytes.bin")).view(), content);
    EXPECT_EQ(core::platform::readFileToString(path("bytes.bin")), content);
    EXPECT_EQ(core::platform::readFile(path("empty.csv")).size(), 0u);
    EXPECT_EQ(core::platform::readFileTail(path("bytes.bin"), 10), content.substr(content.size() - 10));
    // Asking for more bytes than the file has yields the whole file, for the tail as for the head.
    EXPECT_EQ(core::platform::readFileTail(path("bytes.bin"), content.size() + 5), content);
    EXPECT_EQ(core::platform::readFileHead(path("bytes.bin"), 10), content.substr(0, 10));
    EXPECT_EQ(core::platform::readFileHead(path("bytes.bin"), content.size() + 5), content);
    // Forward slashes, as the library joins paths, work as well.
    std::string forward = path("bytes.bin");
    std::replace(forward.begin(), forward.end(), '\\', '/');
    EXPECT_EQ(core::platform::readFileToString(forward).size(), content.size());
}

TEST_F(WindowsFiles, RefusesFoldersDevicesAndMissingFiles) {
    // The folder carries a spreadsheet's extension, so only the file system can tell that it is no
    // file.
    fs::create_directory(pathOf(path("folder.xlsx")));
    std::string message;
    EXPECT_EQ(readFailure(path("folder.xlsx"), message), core::Reason::FileUnreadable);
    EXPECT_EQ(message, "Cannot read file '" + path("folder.xlsx") + "': it is a folder");
    EXPECT_EQ(readFailure("NUL", message), core::Reason::FileUnreadable);
    EXPECT_EQ(message, "Cannot read file 'NUL': it is not a regular file");
    EXPECT_EQ(readFailure(path("missing.ods"), message), core::Reason::FileNotFound);
    // rfind(prefix, 0) == 0 means "starts with"; the wording after the colon is left open.
    EXPECT_EQ(message.rfind("Cannot read file '" + path("missing.ods") + "': ", 0), 0u) << message;
    // Windows has a different error code for a missing parent folder than for a missing file; both
    // must map to FileNotFound.
    EXPECT_EQ(readFailure(path("no\\such\\missing.ods"), message), core::Reason::FileNotFound) << message;
    // A name that is not UTF-8 cannot name any file.
    EXPECT_EQ(readFailure(path("bad\xff.csv"), message), core::Reason::FileNotFound) << message;
}

TEST_F(WindowsFiles, NamesOutsideTheAnsiCodePage) {
    // Latin, Greek, CJK and a character beyond the BMP (a surrogate pair in UTF-16).
    const std::string name = "briefing_\xC3\xA9\xCE\xB1\xE6\x97\xA5\xF0\x9F\x98\x80.txt";
    writeAtomically(path(name), "text\n");
    EXPECT_EQ(entries(), std::vector<std::string>{name});
    EXPECT_EQ(core::platform::readFileToString(path(name)), "text\n");
}

TEST_F(WindowsFiles, AtomicWriteCreatesOrReplacesAndLeavesNothingElse) {
    writeAtomically(path("new.txt"), "one\n");
    EXPECT_EQ(contentOf(path("new.txt")), "one\n");
    writeAtomically(path("new.txt"), "two\n");
    EXPECT_EQ(contentOf(path("new.txt")), "two\n");
    // Two chunks and 3 bytes: the length is no multiple of the chunk, so commit() has to write
    // what is still in the buffer after the last flush.
    const std::string large(2 * AtomicFileWriter::kChunk + 3, 'x');
    {
        AtomicFileWriter writer(path("large.txt"));
        for (char c : large) {
            writer.buffer().push_back(c);
            writer.flushIfFull();
        }
        writer.commit();
    }
    EXPECT_EQ(contentOf(path("large.txt")), large);
    EXPECT_EQ(entries(), (std::vector<std::string>{"large.txt", "new.txt"}));
    // The temporary file is hidden; what it becomes is not.
    {
        AtomicFileWriter writer(path("seen.txt"));
        // The temporary file exists from construction on, before anything is buffered or
        // committed.
        EXPECT_TRUE(fs::exists(pathOf(writer.temporaryPath())));
        EXPECT_EQ(fs::path(writer.temporaryPath()).filename().string().rfind(".seen.txt.", 0), 0u);
        writer.commit();
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"large.txt", "new.txt", "seen.txt"}));
}

TEST_F(WindowsFiles, UnfinishedOrFailedWritesKeepTheOldFileAndLeaveNoTemporaryFile) {
    writePlain(path("old.txt"), "old\n");
    {
        AtomicFileWriter writer(path("old.txt"));
        writer.buffer() += "never committed";
        EXPECT_TRUE(fs::exists(pathOf(writer.temporaryPath())));
    }
    EXPECT_EQ(contentOf(path("old.txt")), "old\n");
    fs::create_directory(pathOf(path("taken")));
    // The file inside makes the folder non-empty, so the commit below cannot put a file in its
    // place.
    writePlain(path("taken\\inside"), "");
    {
        AtomicFileWriter writer(path("taken"));
        writer.buffer() += "text";
        // Construction succeeds here and only commit() throws; the writer then leaves scope and
        // must still remove its temporary file, which the listing below checks.
        EXPECT_THROW(writer.commit(), core::FileSystemError);
    }
    EXPECT_EQ(entries(), (std::vector<std::string>{"old.txt", "taken"}));
    try {
        // Here the constructor itself must throw, since the folder for the file does not exist.
        // FAIL() records the failure and returns from the test.
        AtomicFileWriter missing(path("no\\such.txt"));
        FAIL() << "created";
    } catch (const core::FileSystemError& e) {
        EXPECT_EQ(e.message().rfind("Cannot write file '" + path("no\\such.txt") + "': ", 0), 0u) << e.message();
        EXPECT_EQ(e.reason(), core::Reason::CannotWrite);
    }
}

TEST_F(WindowsFiles, PathsLongerThanTheOldLimit) {
    std::string deep = folder;
    while (deep.size() < 300) deep += "\\" + std::string(40, 'd');
    fs::create_directories(longPathOf(deep));
    // The name adds 214 characters to at least 300, so the target has 514 or more. The name alone
    // has 213, which leaves the longer temporary name room below the limit of 255 for one
    // component.
    const std::string target = deep + "\\briefing_" + std::string(200, 'n') + ".txt";
    ASSERT_GT(target.size(), 500u);
    writeAtomically(target, "deep\n");
    // The first write creates the file and the second replaces it, so both ways of committing meet
    // the long path.
    writeAtomically(target, "deeper\n");
    EXPECT_EQ(core::platform::readFileToString(target), "deeper\n");
    // Removed here from the bottom up: the fixture's recursive removal cannot reach past the
    // old limit, and would leave the folder behind in the temporary folder.
    EXPECT_TRUE(fs::remove(longPathOf(target)));
    // Each step cuts the last component. From a folder of 60 characters, deep grew by 41 at a time
    // to 306, so the loop removes 306, 265 and so on to 101, and stops at 60, which TearDown
    // removes.
    for (std::string at = deep; at.size() > folder.size(); at.resize(at.rfind('\\')))
        ASSERT_TRUE(fs::remove(longPathOf(at))) << at;
}

TEST(WindowsProcess, Facts) {
    const std::string exe = core::platform::executablePath();
    ASSERT_FALSE(exe.empty());
    EXPECT_TRUE(fs::is_regular_file(pathOf(exe))) << exe;
    // Tied to the name of the test executable: renaming that target means changing this line.
    EXPECT_EQ(pathOf(exe).stem(), "core_test_platform_windows");
    EXPECT_TRUE(fs::is_directory(pathOf(core::platform::temporaryFolder())));
    // With forward slashes, as the library joins paths (it splits at either).
    EXPECT_EQ(exe.find('\\'), std::string::npos) << exe;
    EXPECT_EQ(core::platform::temporaryFolder().find('\\'), std::string::npos);
    EXPECT_FALSE(core::platform::environmentVariable("BRIEFING_SURELY_NOT_SET_ANYWHERE").has_value());
    // A value outside the ANSI code page comes back as UTF-8.
    ASSERT_EQ(::_wputenv_s(L"BRIEFING_TEST_VALUE", L"caf\u00E9 \u65E5"), 0);
    // U+00E9 becomes the bytes C3 A9 and U+65E5 becomes E6 97 A5.
    EXPECT_EQ(core::platform::environmentVariable("BRIEFING_TEST_VALUE"), std::string("caf\xC3\xA9 \xE6\x97\xA5"));
}

TEST(WindowsProcess, HomeIsHomeElseTheUserProfile) {
    const auto savedHome = core::platform::environmentVariable("HOME");
    ASSERT_EQ(::_putenv_s("USERPROFILE", "C:\\Users\\anna"), 0);
    ASSERT_EQ(::_putenv_s("HOME", "C:\\msys\\home\\anna"), 0);
    // HOME comes back exactly as set, backslashes included, while the USERPROFILE fallback below
    // is returned with forward slashes.
    EXPECT_EQ(core::platform::homeFolder(), std::string("C:\\msys\\home\\anna"));
    ASSERT_EQ(::_putenv_s("HOME", ""), 0);  // removes it
    EXPECT_EQ(core::platform::homeFolder(), std::string("C:/Users/anna"));
    // If HOME was not set before, the removal above has already restored that state.
    if (savedHome) ::_putenv_s("HOME", savedHome->c_str());
}

// The known folders, whatever HOME says: where Windows keeps the user's documents and downloads
// (moved to OneDrive or another drive, it says so), with forward slashes.
TEST(WindowsProcess, UserFoldersAreTheKnownFolders) {
    for (const auto folder : {core::platform::UserFolder::Documents, core::platform::UserFolder::Downloads}) {
        const auto path = core::platform::userFolder(folder, "C:/msys/home/anna");
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(path->find('\\'), std::string::npos) << *path;
        // The second argument is a home folder that must not show up in the result.
        EXPECT_EQ(path->rfind("C:/msys", 0), std::string::npos) << *path;
        EXPECT_TRUE(pathOf(*path).is_absolute()) << *path;
    }
    // The two folders must differ, so mapping both values to one known folder fails here, even
    // with an empty home.
    EXPECT_NE(core::platform::userFolder(core::platform::UserFolder::Documents, ""),
              core::platform::userFolder(core::platform::UserFolder::Downloads, ""));
}

}  // namespace
