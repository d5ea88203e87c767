// Runs the built `briefing` tool as a process: exit status, stdout, the stderr line, the JSON.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/test_files.hpp"

using namespace testsupport;

namespace {

// What one finished run left behind. The status starts at -1, a value that matches none of the 0,
// 1 and 2 the tests expect.
struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the tool in `cwd` with HOME set to `home`.
Result run(const std::vector<std::string>& args, const std::string& cwd, const std::string& home) {
    // The captured streams go to a folder apart from `cwd`, so the tool's working folder holds no
    // files of the harness.
    const std::string folder = makeTempFolder("run");
    const std::string outPath = folder + "/out", errPath = folder + "/err";
    // The child redirects its streams and becomes the tool; the parent waits. Files are used
    // instead of pipes because a full pipe would block the tool while the parent sits in waitpid,
    // and neither would go on.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Opened before the chdir below, so the child resolves both paths from the same working
        // folder as readFile in the parent.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(out, 1);
        ::dup2(err, 2);
        // _exit, not exit: the child is a copy of the test process, and exit would flush its
        // copied stdio buffers and run its exit handlers a second time. 127 stays clear of the
        // statuses the tests expect.
        if (::chdir(cwd.c_str()) != 0) ::_exit(127);
        ::setenv("HOME", home.c_str(), 1);
        // execv takes pointers to writable characters, ended by a null pointer. `program` and
        // `copies` own those characters, so both must stay alive and unchanged until the call.
        std::vector<char*> argv;
        std::string program = BRIEFING_BIN;
        argv.push_back(program.data());
        std::vector<std::string> copies = args;
        // By reference, because the pointers must lead into `copies`; a loop variable held by
        // value would be gone after its turn.
        for (auto& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    // waitpid fills in a packed value. WEXITSTATUS has a meaning only when WIFEXITED holds; a tool
    // ended by a signal is reported as -1.
    int status = 0;
    ::waitpid(pid, &status, 0);
    Result result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

// Gives a test one folder that holds its input files and is also the tool's working folder. Tests
// can therefore pass bare names such as "a.csv" and expect absolute paths below `folder` in the
// output.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override { folder = makeTempFolder("cli"); }
    std::string file(const std::string& name, const std::string& content) {
        writeFile(folder + "/" + name, content);
        return folder + "/" + name;
    }
    // This member hides the free function of the same name, so the `::` is needed to reach it. A
    // test that wants another HOME calls `::run` itself.
    Result run(const std::vector<std::string>& args) { return ::run(args, folder, tempHome()); }

    std::string folder;
};

// The second file lies in another folder, yet its briefing must land beside the first. The summary
// on stderr shows the absolute folder although the first path was given relative.
TEST_F(CliTest, MakeWithRelativePathsWritesNextToFirstAndExitsZero) {
    file("a.csv", csvRow("h", 14) + "\n");
    const std::string other = makeTempFolder("cli-other");
    writeFile(other + "/c.tsv", std::string("t1\tt2\tt3\tt4\tt5\tt6\tt7\tt8\tt9\tt10\tt11\tt12\tt13\tt14\n"));
    const Result r = run({"make", "a.csv", other + "/c.tsv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Briefingen zijn aangemaakt\n");
    EXPECT_EQ(r.err, "Wrote 2 briefing files to " + folder + ": briefing_a.txt, briefing_c.txt\n");
    EXPECT_TRUE(fileExists(folder + "/briefing_a.txt"));
    EXPECT_TRUE(fileExists(folder + "/briefing_c.txt"));
    EXPECT_FALSE(fileExists(other + "/briefing_c.txt"));
}

// A broken column rule is an outcome, not an error: status 1 with the message on stdout, where
// errors give 2 and leave stdout empty.
TEST_F(CliTest, MakeColumnRuleExitsOne) {
    file("a.csv", csvRow("h", 13) + "\n");
    const Result r = run({"make", "a.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Check of het aantal kollommen kloppen!\n");
    EXPECT_FALSE(fileExists(folder + "/briefing_a.txt"));
}

TEST_F(CliTest, MakeColumnRuleNamesFileItsColumnsAndFilesNotWritten) {
    file("a.csv", csvRow("h", 14) + "\n");
    file("b.csv", csvRow("h", 15) + "\n");
    file("c.csv", csvRow("h", 14) + "\n");
    const Result r = run({"make", "a.csv", "b.csv", "c.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Check of het aantal kollommen kloppen!\n");
    EXPECT_EQ(r.err, "Wrote 1 briefing file to " + folder + ": briefing_a.txt\n" +
                         folder + "/b.csv has 15 columns, not 14\n" + "Outside the first 14 columns: O1 'h15'\n" +
                         "Not written: " + folder + "/b.csv, " + folder + "/c.csv\n");
}

// The detail beside the column rule names the cells to look at: beyond the 14th column at most
// three with their texts, or the header's last name when there are fewer columns.
TEST_F(CliTest, MakeColumnRuleDetailNamesTheCells) {
    const std::string wide = csvRow("h", 14) + "\n" + csvRow("r", 14) + ",,zie mail\n" + csvRow("s", 14) + "\n" +
                             csvRow("t", 16) + "\n" + csvRow("u", 15) + "\n";
    const struct {
        std::string content;
        std::string detail;
    } cases[] = {
        {csvRow("h", 14) + "\n" + csvRow("r", 14) + ",zie mail\n", "Outside the first 14 columns: O2 'zie mail'"},
        {wide, "Outside the first 14 columns: P2 'zie mail', O4 't15', P4 't16', and more"},
        {"Datum,Titel,Klant\n1,2,3\n", "The header has 3 names, the last is C1 'Klant'"},
        {"Datum,,\n1,2,3\n", "The header has 1 name, the last is A1 'Datum'"},
        {",,\n1,2,3\n", "The header row holds no names"},
        // A control character is shown, not sent to the terminal.
        {"a,b\x1b[31m\n", "The header has 2 names, the last is B1 'b\\x1b[31m'"},
    };
    for (const auto& c : cases) {
        file("a.csv", c.content);
        const Result r = run({"make", "a.csv"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "Check of het aantal kollommen kloppen!\n");
        EXPECT_NE(r.err.find("\n" + c.detail + "\n"), std::string::npos) << r.err;
    }
}

TEST_F(CliTest, MakeFirstFileBreakingColumnRuleWritesNothing) {
    file("a.csv", "");
    const Result r = run({"make", "a.csv"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Wrote no briefing file to " + folder + "\n" + folder + "/a.csv has 0 columns, not 14\n" +
                         "The sheet is empty\n" +
                         "Not written: " + folder + "/a.csv\n");
}

// Both names reduce to the base "w". The clash is an error, so status 2 and an empty stdout, and
// the message shows absolute paths for the relative arguments.
TEST_F(CliTest, MakeRefusesTwoFilesOfOneBriefingName) {
    file("w.csv", csvRow("h", 14) + "\n");
    file("w.tsv", std::string("t1\tt2\tt3\tt4\tt5\tt6\tt7\tt8\tt9\tt10\tt11\tt12\tt13\tt14\n"));
    const Result r = run({"make", "w.csv", "w.tsv"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "error: Exception: '" + folder + "/w.csv' and '" + folder +
                         "/w.tsv' would both be written as briefing_w.txt; nothing was written\n");
    EXPECT_FALSE(fileExists(folder + "/briefing_w.txt"));
}

TEST_F(CliTest, MakeWithOutWritesIntoThatFolder) {
    file("a.csv", csvRow("h", 14) + "\n");
    file("b.csv", csvRow("h", 14) + "\n");
    const std::string out = makeTempFolder("cli-out");
    const Result r = run({"make", "--out", out, "a.csv", "b.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Briefingen zijn aangemaakt\n");
    EXPECT_EQ(r.err, "Wrote 2 briefing files to " + out + ": briefing_a.txt, briefing_b.txt\n");
    EXPECT_TRUE(fileExists(out + "/briefing_a.txt"));
    EXPECT_FALSE(fileExists(folder + "/briefing_a.txt"));
}

// The folder is created first, since an --out folder that does not exist is an error. "uit/" must
// come back as an absolute path without its trailing slash.
TEST_F(CliTest, MakeWithRelativeOutIsTakenFromTheWorkingFolder) {
    std::filesystem::create_directories(folder + "/uit");
    file("a.csv", csvRow("h", 14) + "\n");
    const Result r = run({"make", "a.csv", "--out", "uit/"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Wrote 1 briefing file to " + folder + "/uit: briefing_a.txt\n");
    EXPECT_TRUE(fileExists(folder + "/uit/briefing_a.txt"));
}

// rfind with position 0 can match at the very start only, so it works as "starts with". The
// system's reason at the end of the line is left uncompared.
TEST_F(CliTest, MakeWithOutThatCannotBeWrittenIsAnErrorLine) {
    file("a.csv", csvRow("h", 14) + "\n");
    const Result r = run({"make", "--out", folder + "/missing", "a.csv"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("error: FileSystem: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(folder + "/missing/briefing_a.txt"), std::string::npos) << r.err;
}

// Three spellings of one path count as one file. Taken as three files they would share one
// briefing name and be refused.
TEST_F(CliTest, MakeFileGivenTwiceIsMadeOnce) {
    file("a.csv", csvRow("h", 14) + "\n");
    const Result r = run({"make", "a.csv", "./a.csv", folder + "/a.csv"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "Wrote 1 briefing file to " + folder + ": briefing_a.txt\n");
}

// One failing command: its arguments, the input file to create beforehand, and the exact stderr
// text expected. The name becomes part of the test's name, so it may hold letters and digits but
// no spaces or dots.
struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    const char* fileName;
    std::string content;
    std::string line;
};
// GoogleTest finds this overload by the argument's type and prints the case's name in its messages
// instead of the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class CliErrorTest : public CliTest, public ::testing::WithParamInterface<ErrorCase> {};

// The condition looks at the first character of fileName, so a case with an empty name creates no
// input file.
TEST_P(CliErrorTest, PrintsOneErrorLineAndExitsTwo) {
    if (*GetParam().fileName) file(GetParam().fileName, GetParam().content);
    const Result r = run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliErrorTest,
    ::testing::Values(
        ErrorCase{"MakeUnsupported", {"make", "a.xls"}, "a.xls", "x", "error: Exception: Unhandled format '.xls'.\n"},
        ErrorCase{"MakeInvalidRow", {"make", "a.csv"}, "a.csv", "ab\"c,d\n", "error: Exception: Invalid row!\n"},
        ErrorCase{"DumpUnsupported", {"dump", "noext"}, "", "", "error: Exception: Unhandled format '.'.\n"},
        ErrorCase{"DumpIncomplete", {"dump", "a.csv"}, "a.csv", "\"open\nstill\n",
                  "error: Exception: incomplete or invalid last row\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A leading dash makes the argument look like an option, so the first run must fail with advice.
// After "--" the same name is a plain file, and its dash is kept in the briefing's name.
TEST_F(CliTest, AFileNameStartingWithADashIsToldToFollowTwoDashes) {
    file("-x.csv", csvRow("h", 14) + "\n");
    const Result refused = run({"make", "-x.csv"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("goes after '--', for example: briefing make -- -x.csv"), std::string::npos)
        << refused.err;
    const Result made = run({"make", "--", "-x.csv"});
    EXPECT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(fileExists(folder + "/briefing_-x.txt"));
}

TEST_F(CliTest, MissingFileIsAnErrorLine) {
    const Result r = run({"make", "absent.csv"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
    // The first line feed must also be the last character, which means exactly one line. On an
    // empty text both sides would be npos, so the "error: " check above is needed as well.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

// The input is valid and the home folder is bare, so the failure can come from the missing
// standard folders alone. `::run` is called to get past the fixture's usual HOME.
TEST_F(CliTest, MissingStandardFoldersIsAnErrorLine) {
    const std::string bareHome = makeTempFolder("bare-home");
    file("a.csv", csvRow("h", 14) + "\n");
    const Result r = ::run({"make", "a.csv"}, folder, bareHome);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("error: ", 0), 0u) << r.err;
    EXPECT_FALSE(fileExists(folder + "/briefing_a.txt"));
}

// A Dutch desktop's home: Documenten and Downloads, named in user-dirs.dirs.
TEST_F(CliTest, DutchHomeMakes) {
    const std::string home = makeTempFolder("dutch-home");
    std::filesystem::create_directories(home + "/Documenten");
    std::filesystem::create_directories(home + "/Downloads");
    std::filesystem::create_directories(home + "/.config");
    writeFile(home + "/.config/user-dirs.dirs",
              "XDG_DOCUMENTS_DIR=\"$HOME/Documenten\"\nXDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n");
    file("a.csv", csvRow("h", 14) + "\n");
    const Result r = ::run({"make", "a.csv"}, folder, home);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fileExists(folder + "/briefing_a.txt"));
}

// Protected by a password, whichever office program did it: the same line for both.
TEST_F(CliTest, PasswordProtectedWorkbooksAreUnsupported) {
    file("excel.xlsx", readFile(std::string(APP_LIBRARY_FIXTURES) + "/xlsx/encrypted_real_password.xlsx"));
    file("calc.ods", readFile(std::string(APP_LIBRARY_FIXTURES) + "/ods/password_protected.ods"));
    for (const char* name : {"excel.xlsx", "calc.ods"}) {
        const Result r = run({"make", name});
        EXPECT_EQ(r.status, 2) << name;
        EXPECT_EQ(r.err, "error: Unsupported: Spreadsheet format unsupported\n") << name;
    }
}

// Shows three conversions at once: " b " loses its spaces, the line feed in the quoted cell
// becomes "&crlf;", and the style grid has the shape of the data, two rows of three.
TEST_F(CliTest, DumpPrintsSheetsAsJson) {
    file("d.csv", "a, b ,c\n\"x\ny\",,\n");
    const Result r = run({"dump", "d.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string style =
        "\"Style(align=left, fontColor=FF000000, backgroundColor=FFFFFFFF, bold=false, italic=false)\"";
    const std::string row = "[" + style + "," + style + "," + style + "]";
    EXPECT_EQ(r.out, "{\"sheets\":[{\"name\":\"Sheet1\",\"data\":[[\"a\",\"b\",\"c\"],[\"x&crlf;y\",\"\",\"\"]],"
                     "\"style\":[" + row + "," + row + "]}]}\n");
}

// An empty file still gives a sheet, with empty arrays. The comparison is on parsed JSON, so
// spacing and key order play no part here.
TEST_F(CliTest, DumpOfEmptyCsvHasOneEmptySheet) {
    file("e.csv", "");
    const Result r = run({"dump", "e.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto json = nlohmann::json::parse(r.out);
    EXPECT_EQ(json, nlohmann::json::parse(R"({"sheets":[{"name":"Sheet1","data":[],"style":[]}]})"));
}

TEST_F(CliTest, DumpKeepsUtf8) {
    file("u.csv", "caf\xC3\xA9,\xE2\x82\xAC\n");
    const Result r = run({"dump", "u.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[\"caf\xC3\xA9\",\"\xE2\x82\xAC\"]"), std::string::npos) << r.out;
}

// dump writes its JSON itself, as it goes: byte for byte what nlohmann::json writes for the
// same document, escapes included, and a long text shown by several cells each time in full.
TEST_F(CliTest, DumpWritesWhatTheJsonLibraryWrites) {
    const std::string longText(40, 'L');
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and the "b" would become part of it. The long text ends the first row and starts the second.
    file("j.csv", "a\x01" "b,c\\d,\"e\"\"f\",\x7F\x1F," + longText + "\n" + longText + ",/\b\f\n");
    const Result r = run({"dump", "j.csv"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(r.out.empty());
    // ordered_json keeps the keys in the order they were read. Plain json sorts them, which would
    // put "data" before "name" and make the byte comparison below fail.
    const auto json = nlohmann::ordered_json::parse(r.out);
    EXPECT_EQ(json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n", r.out);
    EXPECT_EQ(json["sheets"][0]["data"][1][0], longText);
    EXPECT_EQ(json["sheets"][0]["data"][0][1], "c\\d");
}

TEST_F(CliTest, HelpExplainsBothCommands) {
    const Result r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("make"), std::string::npos);
    EXPECT_NE(r.out.find("dump"), std::string::npos);
    EXPECT_NE(r.out.find("--out DIR"), std::string::npos);
}

TEST_F(CliTest, UsageErrorsExitTwo) {
    for (const auto& args : std::vector<std::vector<std::string>>{{}, {"make"}, {"dump"}, {"frobnicate"}}) {
        // front() on an empty vector is undefined, so the run without arguments gets a label of
        // its own.
        SCOPED_TRACE(args.empty() ? "(none)" : args.front());
        const Result r = run(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_FALSE(r.err.empty());
    }
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsAnError) {
    // A script must not take a cut-off dump for a whole one.
    if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full here";
    file("a.csv", "a,b\n1,2\n");
    // A shell is used for its redirection: /dev/full accepts the open and fails each write for
    // lack of space. `err` is relative and so lands in `folder` after the cd.
    const std::string command = "cd '" + folder + "' && HOME='" + tempHome() + "' '" + BRIEFING_BIN +
                                "' dump a.csv > /dev/full 2> err";
    // std::system returns the same packed value as waitpid, so the same macros apply.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(readFile(folder + "/err"), "error: FileSystem: Cannot write to standard output: No space left on device\n");
}

TEST_F(CliTest, FileSizeLimitFailsTheWriteWithAnErrorLine) {
    // The limit's signal would end the tool before it could say why, and leave its temporary file.
    std::string rows = csvRow("h", 14) + "\n";
    for (int i = 0; i < 5000; ++i) rows += csvRow("cell", 14) + "\n";
    file("big.csv", rows);
    const std::string command = "cd '" + folder + "' && ulimit -f 16 && HOME='" + tempHome() + "' '" + BRIEFING_BIN +
                                "' make big.csv > out 2> err";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(readFile(folder + "/err"),
              "error: FileSystem: Cannot write file '" + folder + "/briefing_big.txt': File too large\n");
    EXPECT_FALSE(fileExists(folder + "/briefing_big.txt"));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BRIEFING_TEST_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BRIEFING_TEST_SANITIZED 1
#endif

// Under a cap on the address space the tool starts as it does without its second start for
// large pages, whose allocator steps of 2 MiB once used a cap of 13 MB up before main.
TEST_F(CliTest, StartsUnderATightAddressSpaceCap) {
#if defined(BRIEFING_TEST_SANITIZED)
    GTEST_SKIP() << "a sanitizer's shadow memory needs far more address space";
#endif
    auto starts = [](int kilobytes, const std::string& environment) {
        const std::string command = "ulimit -v " + std::to_string(kilobytes) + " && " + environment + " '" +
                                    BRIEFING_BIN + "' --help > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    // The least cap it starts under without the second start, in steps of 256 KB.
    int cap = 8192;
    while (cap < 65536 && !starts(cap, "BRIEFING_LARGE_PAGES_RESTARTED=1")) cap += 256;
    ASSERT_LT(cap, 65536);
    for (int run = 0; run < 8; ++run) EXPECT_TRUE(starts(cap + 512, "")) << "run " << run << ", " << cap + 512 << " KB";
}

}  // namespace
