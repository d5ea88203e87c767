/*
 * Drives the spreadsheet handler from chosen files to written briefing text and checks what it
 * returns, throws, reports and leaves on disk. Most tests put small CSV, XLSX or ODS inputs in a
 * temporary folder, run the handler, then read the briefing files back byte for byte or list the
 * folder to catch leftovers. The fixture's folder is the state they share, set up anew for each
 * test, so a test has to create its inputs and any subfolder before it runs the handler. Parameter
 * tables carry the variations, and the helpers near the end rebuild the expected text from the
 * source CSV of a fixture workbook. A broken column rule comes back as a message, while unreadable
 * input, name collisions and failed writes arrive as exceptions.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "handlers/spreadsheet_handler.hpp"
#include "pkg_core/errors.hpp"
#include "support/error_kind.hpp"
#include "support/table_eq.hpp"
#include "support/test_files.hpp"
#include "support/workbooks.hpp"

using briefing::SpreadsheetHandler;
using namespace testsupport;

namespace {

// Both messages are held as std::string so that they compare directly with what makeBriefingFiles
// returns and with the expected strings in the parameter tables.
const std::string kCreated(briefing::kBriefingsCreated);
const std::string kColumns(briefing::kCheckColumnCount);

// "h1\t...\th14\n" for a row built by csvRow.
std::string tabbed(const std::string& prefix, int count) {
    std::string line;
    // The tab goes before a cell and is left out for the first, so no line ends in a tab:
    // tabbed("h", 3) gives "h1\th2\th3\n". A count of 0 gives a bare line feed.
    for (int i = 1; i <= count; ++i) line += (i > 1 ? "\t" : "") + prefix + std::to_string(i);
    return line + "\n";
}

// Base fixture for tests that touch the disk. GoogleTest builds a new object and calls SetUp for
// each test, so one test's files can't affect another's folder listing.
class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override { folder = makeTempFolder("handler"); }

    // Writes an input file and returns its full path, ready to pass to the handler. Tests that use
    // a name with a subfolder, such as "other/a.csv", create that folder first.
    std::string file(const std::string& name, const std::string& content) {
        const std::string path = folder + "/" + name;
        writeFile(path, content);
        return path;
    }
    // Takes the name without its extension. The result lies in the fixture's folder because
    // briefings go beside the first chosen file, even when a later file comes from elsewhere.
    std::string briefingOf(const std::string& base) const { return folder + "/briefing_" + base + ".txt"; }

    // The first file doubles as the constructor argument, which decides the output folder. The
    // list must not be empty, since front() on an empty vector is undefined; the empty-list test
    // therefore builds its handler itself.
    std::string make(const std::vector<std::string>& files) {
        return SpreadsheetHandler(files.front()).makeBriefingFiles(files);
    }

    // Held without a slash at the end; the helpers add the separator when they join a name to it.
    std::string folder;
};

TEST_F(HandlerTest, WritesHeaderFirstTabSeparatedWithLineFeedAfterEveryLine) {
    // The rows are parted by CR LF and the last has no line end at all, yet the expected text has
    // a single line feed after each of the three lines.
    const std::string path = file("plan.csv", csvRow("h", 14) + "\r\n" + csvRow("a", 14) + "\r\n" + csvRow("b", 14));
    EXPECT_EQ(make({path}), kCreated);
    EXPECT_EQ(readFile(briefingOf("plan")), tabbed("h", 14) + tabbed("a", 14) + tabbed("b", 14));
}

TEST_F(HandlerTest, HeaderOnlySheetGivesOneLineEndingInLineFeed) {
    const std::string path = file("head.csv", csvRow("h", 14));
    EXPECT_EQ(make({path}), kCreated);
    EXPECT_EQ(readFile(briefingOf("head")), tabbed("h", 14));
}

TEST_F(HandlerTest, EmptyListWritesNothing) {
    // a.csv is never created: constructing the handler needs only a path, and an empty list still
    // returns the success message.
    SpreadsheetHandler handler(folder + "/a.csv");
    EXPECT_EQ(handler.makeBriefingFiles({}), kCreated);
    EXPECT_TRUE(listFolder(folder).empty());
}

TEST_F(HandlerTest, ColumnRuleStopsAtSecondOfThreeFiles) {
    const std::string first = file("one.csv", csvRow("h", 14) + "\n" + csvRow("a", 14) + "\n");
    const std::string second = file("two.csv", csvRow("h", 13) + "\n" + csvRow("a", 13) + "\n");
    const std::string third = file("three.csv", csvRow("h", 14) + "\n");
    // The rule is checked file by file as the run goes, not for the whole list beforehand. one.csv
    // is therefore already written when two.csv breaks the rule, and three.csv is not tried
    // although it would pass.
    EXPECT_EQ(make({first, second, third}), kColumns);
    EXPECT_TRUE(fileExists(briefingOf("one")));
    EXPECT_FALSE(fileExists(briefingOf("two")));
    EXPECT_FALSE(fileExists(briefingOf("three")));
}

// One input and the message it should give. The texts are std::string because csvRow builds most
// of them at run time.
struct ColumnCase {
    const char* name;
    std::string content;
    std::string expected;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it a failing case would be shown as a dump of raw bytes.
void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.name; }

// HandlerTest already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base and make the class ambiguous.
class ColumnRuleTest : public HandlerTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ColumnRuleTest, CountsColumnsOfTheNormalisedFirstSheet) {
    const std::string path = file("sheet.csv", GetParam().content);
    EXPECT_EQ(make({path}), GetParam().expected);
    // A briefing file exists exactly when the run reports success, so a broken column rule must
    // leave no partial file behind.
    EXPECT_EQ(fileExists(briefingOf("sheet")), GetParam().expected == kCreated);
}

// The lambda turns each case name into part of the test name, so names must be unique and hold
// only characters GoogleTest allows there, which rules out spaces, dots and slashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ColumnRuleTest,
    ::testing::Values(
        ColumnCase{"EmptyFile", "", kColumns},
        ColumnCase{"OnlyBlankLines", "\n\n \n", kColumns},
        ColumnCase{"Thirteen", csvRow("h", 13) + "\n", kColumns},
        ColumnCase{"Fifteen", csvRow("h", 15) + "\n", kColumns},
        // A blank 15th column in every row is removed by the sheet before the count.
        ColumnCase{"FifteenWithEmptyLast", csvRow("h", 14) + ", \n" + csvRow("a", 14) + ", \n", kCreated},
        // Only the header row counts; shorter data rows are padded by the sheet.
        ColumnCase{"ShortDataRow", csvRow("h", 14) + "\nx,y\n", kCreated},
        ColumnCase{"SemicolonSeparated", "h1;h2;h3;h4;h5;h6;h7;h8;h9;h10;h11;h12;h13;h14\n", kCreated}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CellAddressTest, LettersThenRowNumber) {
    // Row and column count from zero, and the letters have no zero digit. Columns 0 to 25 are A to
    // Z, the next 676 are AA to ZZ, ending at 26 + 676 - 1 = 701, so 702 is the first with three
    // letters. The pairs 25/26 and 701/702 stand on either side of those steps.
    const struct {
        std::size_t row, column;
        const char* address;
    } cases[] = {{0, 0, "A1"}, {6, 14, "O7"}, {0, 25, "Z1"}, {0, 26, "AA1"}, {11, 701, "ZZ12"}, {0, 702, "AAA1"}};
    for (const auto& c : cases) EXPECT_EQ(SpreadsheetHandler::cellAddress(c.row, c.column), c.address);
}

// The detail of the column rule names the cells as the briefing would hold them, a long text cut
// after 40 characters and never inside one.
TEST_F(HandlerTest, ColumnRuleDetailNamesCellsAsWritten) {
    std::string long_text;
    // Each character takes two bytes, 90 in all. A limit counted in bytes would cut after 20
    // characters and one counted in characters after 40, so the two can't be confused.
    for (int i = 0; i < 45; ++i) long_text += "\xC3\xA9";  // "é"
    // Row 2 has one cell too many, in column O. Row 3 has an empty cell in O and the long text in
    // P, which makes the sheet 16 columns wide.
    const std::string path =
        file("wide.csv", csvRow("h", 14) + "\n" + csvRow("a", 14) + ",een&hrt;regel\n" + csvRow("b", 14) + ",," + long_text + "\n");
    const briefing::RunDetails details = SpreadsheetHandler(path).run({path});
    ASSERT_EQ(details.message, kColumns);
    const briefing::ColumnRuleDetail& rule = details.columnRule;
    EXPECT_EQ(rule.columns, 16u);
    // Only filled cells beyond column 14 are listed, row by row. The empty O3 and the padding of
    // the header row are left out.
    ASSERT_EQ(rule.outside.size(), 2u);
    EXPECT_EQ(rule.outside[0].address, "O2");
    EXPECT_EQ(rule.outside[0].text, "een[LF]regel");
    EXPECT_EQ(rule.outside[1].address, "P3");
    std::string cut;
    for (int i = 0; i < 40; ++i) cut += "\xC3\xA9";
    // The ellipsis is added after the 40 kept characters and doesn't count towards them.
    EXPECT_EQ(rule.outside[1].text, cut + "\u2026");
    // Both outside cells are in the list, so the flag that more exist stays off.
    EXPECT_FALSE(rule.moreOutside);

    // Too few columns rather than too many. The data row keeps columns C and D alive although
    // their headers are blank, so the sheet counts 4 columns but only 2 header names, the last of
    // them in B1.
    const std::string narrow = file("narrow.csv", "Datum,Titel,,\n1,2,3,4\n");
    const briefing::ColumnRuleDetail few = SpreadsheetHandler(narrow).run({narrow}).columnRule;
    EXPECT_EQ(few.columns, 4u);
    EXPECT_EQ(few.headerNames, 2u);
    EXPECT_EQ(few.lastHeader.address, "B1");
    EXPECT_EQ(few.lastHeader.text, "Titel");
}

TEST_F(HandlerTest, PaddedDataRowIsWrittenWithFourteenCells) {
    const std::string path = file("pad.csv", csvRow("h", 14) + "\nx,y\n");
    ASSERT_EQ(make({path}), kCreated);
    // Fourteen cells need 13 tabs: one between x and y, then 12 for the empty cells that follow.
    EXPECT_EQ(readFile(briefingOf("pad")), tabbed("h", 14) + "x\ty" + std::string(12, '\t') + "\n");
}

// A raw cell and the text the briefing should hold for it.
struct CellCase {
    const char* name;
    const char* cell;
    const char* written;
};
void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

// briefingCell is static and works on text alone, so this suite does without HandlerTest and its
// temporary folder.
class BriefingCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(BriefingCellTest, ReplacesLineFeedMarkers) {
    EXPECT_EQ(SpreadsheetHandler::briefingCell(GetParam().cell), GetParam().written);
}

// The marker is "&hrt" with at most one semicolon after it, matched in this exact case. In
// "&hrt;;" the first semicolon belongs to the marker and the second stays, giving "[LF];". In
// "&&hrt;;" the first ampersand is ordinary text, so the result is "&[LF];".
INSTANTIATE_TEST_SUITE_P(
    Cases, BriefingCellTest,
    ::testing::Values(CellCase{"TwoMarkers", "a&hrt;b&hrt;c", "a[LF]b[LF]c"},
                      CellCase{"MarkerWithoutSemicolon", "x&hrty", "x[LF]y"},
                      CellCase{"SemicolonAfterMarkerOnlyOnce", "&hrt;;", "[LF];"},
                      CellCase{"MarkerAtEnd", "x&hrt", "x[LF]"},
                      CellCase{"BackToBack", "&hrt&hrt;&hrt", "[LF][LF][LF]"},
                      CellCase{"AmpersandBefore", "&&hrt;;", "&[LF];"},
                      CellCase{"CrLfMarkerStays", "a&crlf;b", "a&crlf;b"},
                      CellCase{"CrMarkerStays", "a&srt;b", "a&srt;b"},
                      CellCase{"TabMarkerStays", "a&tab;b", "a&tab;b"},
                      CellCase{"PartialMarker", "&hr;t &HRT;", "&hr;t &HRT;"},
                      CellCase{"Empty", "", ""},
                      CellCase{"Accented", "caf\xC3\xA9&hrt;\xE2\x82\xAC", "caf\xC3\xA9[LF]\xE2\x82\xAC"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlerTest, MarkersInFileAreReplacedAndOtherMarkersKept) {
    // The quoted cell spans two lines; the row parser joins them with CR LF, written as "&crlf;".
    const std::string row = "a&hrt;b&hrt;c,x&hrty,&hrt;;,\"p\nq\",e,f,g,h,i,j,k,l,m,n";
    // The row must come to 14 cells to pass the column rule: three with markers, the quoted one,
    // and e to n, which are ten.
    const std::string path = file("marks.csv", csvRow("h", 14) + "\n" + row + "\n");
    ASSERT_EQ(make({path}), kCreated);
    // A real line break inside a CSV cell ends up as "&crlf;" and not as "[LF]"; only the "&hrt"
    // marker is turned into that.
    EXPECT_EQ(readFile(briefingOf("marks")),
              tabbed("h", 14) + "a[LF]b[LF]c\tx[LF]y\t[LF];\tp&crlf;q\te\tf\tg\th\ti\tj\tk\tl\tm\tn\n");
}

TEST_F(HandlerTest, WritesUtf8WithoutByteOrderMark) {
    const std::string bom = "\xEF\xBB\xBF";
    // The accented cell and the 13 headers make the 14 columns the rule asks for.
    const std::string path = file("utf.csv", bom + "caf\xC3\xA9," + csvRow("h", 13) + "\n");
    ASSERT_EQ(make({path}), kCreated);
    const std::string text = readFile(briefingOf("utf"));
    // rfind with position 0 can match only at the start, so this is a starts-with test. A byte
    // order mark carried over into the briefing would push the text to offset 3 and fail it.
    EXPECT_EQ(text.rfind("caf\xC3\xA9\t", 0), 0u) << text;
}

struct CollisionCase {
    const char* name;
    std::vector<std::string> chosen;     // names in the handler's folder; "other/x" lies in a second folder
    std::vector<std::string> colliding;  // the files the error names, in list order
    std::string briefingName;
};
void PrintTo(const CollisionCase& c, std::ostream* os) { *os << c.name; }

class NameCollisionTest : public HandlerTest, public ::testing::WithParamInterface<CollisionCase> {};

// Two files of one base name would make the later replace the earlier without a word: the run is
// refused before anything is written, naming the files.
TEST_P(NameCollisionTest, RefusesRunBeforeWritingAnything) {
    const CollisionCase& c = GetParam();
    // Created for each case, also those that don't use it, and before the listing below is taken,
    // so that it never shows up as a change.
    std::filesystem::create_directories(folder + "/other");
    std::vector<std::string> paths;
    // All the inputs are valid 14-column files, so the shared name is the only reason the run can
    // have to refuse.
    for (const std::string& name : c.chosen) paths.push_back(file(name, csvRow("h", 14) + "\n"));
    // Taken after the inputs are written and before the run; comparing it with a later listing
    // shows whether the handler added or removed anything.
    const std::vector<std::string> before = listFolder(folder);
    try {
        SpreadsheetHandler(paths.front()).run(paths);
        // Reached only when run returns normally. FAIL records the failure and leaves the test
        // function.
        FAIL() << "no error thrown";
    } catch (const briefing::NameCollisionError& e) {
        std::vector<std::string> expected;
        for (const std::string& name : c.colliding) expected.push_back(folder + "/" + name);
        EXPECT_EQ(e.files(), expected);
        EXPECT_EQ(e.briefingName(), c.briefingName);
        EXPECT_EQ(e.kind(), core::ErrorKind::General);
        // The message itself must hold each full path, so that a reader who sees only the text can
        // tell which files clash.
        for (const std::string& path : expected) EXPECT_NE(e.message().find(path), std::string::npos) << e.message();
    }
    EXPECT_EQ(listFolder(folder), before);
    // makeBriefingFiles passes the same exception on and doesn't turn it into a returned message,
    // as it does for the column rule.
    EXPECT_THROW(make(paths), briefing::NameCollisionError);
}

// The files in the error keep the order of the chosen list and leave out those that don't clash:
// in AfterOtherFiles x.csv and y.csv are absent from it. All files sharing the name are given, not
// just the first pair.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameCollisionTest,
    ::testing::Values(CollisionCase{"CsvAndTsv", {"a.csv", "a.tsv"}, {"a.csv", "a.tsv"}, "briefing_a.txt"},
                      CollisionCase{"AfterOtherFiles", {"x.csv", "week13.csv", "y.csv", "week13.ods"},
                                    {"week13.csv", "week13.ods"}, "briefing_week13.txt"},
                      CollisionCase{"ThreeOfOneName", {"b.csv", "b.tsv", "b.xlsx"}, {"b.csv", "b.tsv", "b.xlsx"},
                                    "briefing_b.txt"},
                      // The folder does not matter: all briefing files go to the first one's.
                      CollisionCase{"FromTwoFolders", {"c.csv", "other/c.csv"}, {"c.csv", "other/c.csv"},
                                    "briefing_c.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

#if defined(__APPLE__) || defined(_WIN32)
// Folders there ignore case: briefing_Plan.txt and briefing_plan.txt would be one file.
INSTANTIATE_TEST_SUITE_P(
    IgnoringCase, NameCollisionTest,
    ::testing::Values(CollisionCase{"OnlyCaseDiffers", {"Plan.csv", "other/plan.tsv"}, {"Plan.csv", "other/plan.tsv"},
                                    "briefing_Plan.txt"}),
    [](const auto& info) { return std::string(info.param.name); });
#endif

// A path typed with backslashes. On Windows they separate folders, so the briefing goes beside
// the file as on any path; elsewhere a backslash is part of a name, so a file named
// "sub\plan.csv" gets "briefing_sub\plan.txt" in its own folder.
TEST_F(HandlerTest, BackslashesInAChosenPath) {
#ifdef _WIN32
    std::filesystem::create_directories(folder + "/sub");
    file("sub/plan.csv", csvRow("h", 14) + "\n");
    std::string typed = folder + "/sub/plan.csv";
    // Turns each slash of the full path round, also those of the temporary folder, so that the
    // handler finds no forward slash to split on.
    std::replace(typed.begin(), typed.end(), '/', '\\');
    const briefing::RunDetails details = SpreadsheetHandler(typed).run({typed});
    EXPECT_EQ(details.message, kCreated);
    EXPECT_EQ(listFolder(folder + "/sub"), (std::vector<std::string>{"briefing_plan.txt", "plan.csv"}));
    EXPECT_EQ(readFile(folder + "/sub/briefing_plan.txt"), tabbed("h", 14));
#else
    const std::string path = file("sub\\plan.csv", csvRow("h", 14) + "\n");
    ASSERT_EQ(make({path}), kCreated);
    EXPECT_EQ(listFolder(folder), (std::vector<std::string>{"briefing_sub\\plan.txt", "sub\\plan.csv"}));
    EXPECT_EQ(readFile(folder + "/briefing_sub\\plan.txt"), tabbed("h", 14));
#endif
}

// One file chosen twice, however its path is spelt, would write the same briefing twice: it is
// made once, in the place it was first chosen, and the refusal stays for different files.
struct RepeatCase {
    // Also used as the test name.
    const char* name;
    std::vector<std::string> chosen;  // names in the handler's folder
    std::vector<std::string> made;    // the files the run takes, in order
};
void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

class RepeatedFileTest : public HandlerTest, public ::testing::WithParamInterface<RepeatCase> {};

TEST_P(RepeatedFileTest, IsMadeOnce) {
    const RepeatCase& c = GetParam();
    std::filesystem::create_directories(folder + "/sub");
    // All three inputs exist in every case, whichever of them are chosen, so a run that took a
    // file outside its list would show up in the count.
    for (const char* name : {"a.csv", "b.csv", "sub/c.csv"}) file(name, csvRow("h", 14) + "\n");
    std::vector<std::string> paths;
    for (const std::string& name : c.chosen) paths.push_back(folder + "/" + name);
    std::vector<std::string> expected;
    for (const std::string& name : c.made) expected.push_back(folder + "/" + name);
    // Checks the filter by itself first. It keeps the spelling of the first mention, so the result
    // compares equal to the plain paths.
    EXPECT_EQ(SpreadsheetHandler::withoutRepeats(paths), expected);

    std::vector<std::string> heard;
    briefing::RunObserver observer;
    // Records the position, the total and the path as one string, such as "0/2 " and the path, so
    // one comparison covers all three.
    observer.onFile = [&](std::size_t index, std::size_t count, const std::string& path) {
        heard.push_back(std::to_string(index) + "/" + std::to_string(count) + " " + path);
    };
    const briefing::RunDetails details = SpreadsheetHandler(paths.front()).run(paths, observer);
    EXPECT_EQ(details.message, kCreated);
    EXPECT_EQ(details.written.size(), expected.size());
    // Has to be an ASSERT: the loop below indexes heard by the length of expected and would read
    // past its end if fewer calls had come in.
    ASSERT_EQ(heard.size(), expected.size());
    // The total passed to the observer counts files after repeats are dropped. Choosing a.csv
    // twice gives a single call with "0/1", not "0/2".
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(heard[i], std::to_string(i) + "/" + std::to_string(expected.size()) + " " + expected[i]);
}

// SpeltOtherwise chooses four paths, three of which lead to sub/c.csv through "..", "." or a
// doubled slash. The run takes two files, and b.csv moves up to second place.
INSTANTIATE_TEST_SUITE_P(
    Cases, RepeatedFileTest,
    ::testing::Values(RepeatCase{"Twice", {"a.csv", "a.csv"}, {"a.csv"}},
                      RepeatCase{"AgainAfterAnother", {"a.csv", "b.csv", "a.csv"}, {"a.csv", "b.csv"}},
                      RepeatCase{"SpeltOtherwise", {"sub/c.csv", "sub/../sub/./c.csv", "b.csv", "sub//c.csv"},
                                 {"sub/c.csv", "b.csv"}},
                      RepeatCase{"ThreeTimes", {"b.csv", "b.csv", "b.csv"}, {"b.csv"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlerTest, RepeatedFileBesideAnotherOfItsNameIsStillACollision) {
    std::filesystem::create_directories(folder + "/other");
    const std::string a = file("a.csv", csvRow("h", 14) + "\n");
    const std::string otherA = file("other/a.csv", csvRow("h", 14) + "\n");
    try {
        SpreadsheetHandler(a).run({a, a, otherA});
        FAIL() << "no error thrown";
    } catch (const briefing::NameCollisionError& e) {
        // Repeats are dropped before names are compared. The doubled a.csv appears once in the
        // error, and the file of the same name in the other folder still causes the refusal.
        EXPECT_EQ(e.files(), (std::vector<std::string>{a, otherA}));
    }
    EXPECT_FALSE(fileExists(briefingOf("a")));
}

// A first file whose folder cannot be written: the run goes to another folder, the chosen files'
// folders get nothing.
TEST_F(HandlerTest, OutFolderReceivesEveryBriefingFile) {
    const std::string one = file("one.csv", csvRow("h", 14) + "\n");
    const std::string two = file("two.csv", csvRow("h", 14) + "\n");
    const std::string out = makeTempFolder("handler-out");
    // The three spellings name one folder. Slashes at the end are dropped, so the reported folder
    // and the written paths are the same each round; later rounds replace the files of the first.
    for (const std::string& given : {out, out + "/", out + "//"}) {
        SCOPED_TRACE(given);
        const briefing::RunDetails details = SpreadsheetHandler(one, given).run({one, two});
        EXPECT_EQ(details.folder, out);
        EXPECT_EQ(details.written, (std::vector<std::string>{out + "/briefing_one.txt", out + "/briefing_two.txt"}));
        EXPECT_EQ(readFile(out + "/briefing_one.txt"), tabbed("h", 14));
        // An output folder given to the constructor takes the place of the first file's folder;
        // nothing is written in both.
        EXPECT_FALSE(fileExists(briefingOf("one")));
    }
}

TEST_F(HandlerTest, ObserverHearsEachBriefingFileWhenWrittenEvenIfALaterFileFails) {
    const std::string one = file("one.csv", csvRow("h", 14) + "\n");
    // A quote in the middle of an unquoted cell is an invalid row, so reading this file throws
    // after the first briefing is done.
    const std::string bad = file("bad.csv", "ab\"c,d\n");
    std::vector<std::string> written;
    briefing::RunObserver observer;
    observer.onWritten = [&](const std::string& path) { written.push_back(path); };
    // As run throws, no RunDetails comes back. The onWritten calls made before the failure are
    // what tells a caller which files already exist.
    EXPECT_THROW(SpreadsheetHandler(one).run({one, bad}, observer), core::Error);
    EXPECT_EQ(written, std::vector<std::string>{briefingOf("one")});
}

TEST_F(HandlerTest, SimilarButDifferentNamesAreNoCollision) {
    const std::string a = file("a.csv", csvRow("h", 14) + "\n");
    const std::string ab = file("a.b.csv", csvRow("h", 14) + "\n");
    const std::string aSpace = file("a .csv", csvRow("h", 14) + "\n");
    // Only the last extension is removed and nothing is trimmed, so the base names are "a", "a.b"
    // and "a ", three different briefings.
    EXPECT_EQ(make({a, ab, aSpace}), kCreated);
    EXPECT_TRUE(fileExists(briefingOf("a")));
    EXPECT_TRUE(fileExists(briefingOf("a.b")));
    EXPECT_TRUE(fileExists(briefingOf("a ")));
}

TEST_F(HandlerTest, RunTellsWhichFilesWereWrittenWhere) {
    const std::string one = file("one.csv", csvRow("h", 14) + "\n");
    const std::string two = file("two.csv", csvRow("h", 14) + "\n");
    const briefing::RunDetails details = SpreadsheetHandler(one).run({one, two});
    EXPECT_EQ(details.message, kCreated);
    EXPECT_EQ(details.folder, folder);
    EXPECT_EQ(details.written, (std::vector<std::string>{briefingOf("one"), briefingOf("two")}));
    // After a full success the fields that describe a stop or a broken rule keep their empty
    // values, so a caller can test them to see how the run ended.
    EXPECT_TRUE(details.columnRuleFile.empty());
    EXPECT_TRUE(details.notWritten.empty());
    EXPECT_FALSE(details.stopped);
}

TEST_F(HandlerTest, RunNamesFileThatBrokeColumnRuleAndFilesNotWritten) {
    const std::string one = file("one.csv", csvRow("h", 14) + "\n");
    const std::string two = file("two.csv", csvRow("h", 13) + "\n");
    const std::string three = file("three.csv", csvRow("h", 14) + "\n");
    const std::string four = file("four.csv", csvRow("h", 14) + "\n");
    const briefing::RunDetails details = SpreadsheetHandler(one).run({one, two, three, four});
    EXPECT_EQ(details.message, kColumns);
    EXPECT_EQ(details.written, std::vector<std::string>{briefingOf("one")});
    // The file that broke the rule is reported in its own field and is not repeated in notWritten,
    // which holds just the files after it. Together with written, the four inputs are each
    // accounted for once.
    EXPECT_EQ(details.columnRuleFile, two);
    EXPECT_EQ(details.columnCount, 13u);
    EXPECT_EQ(details.notWritten, (std::vector<std::string>{three, four}));
    EXPECT_FALSE(fileExists(briefingOf("three")));
}

TEST_F(HandlerTest, EmptySheetBreaksColumnRuleWithZeroColumns) {
    const std::string empty = file("empty.csv", "");
    const briefing::RunDetails details = SpreadsheetHandler(empty).run({empty});
    EXPECT_EQ(details.columnRuleFile, empty);
    EXPECT_EQ(details.columnCount, 0u);
    // The empty file is the last in the list, so nothing after it was left undone.
    EXPECT_TRUE(details.notWritten.empty());
}

TEST_F(HandlerTest, ObserverHearsEveryFileInOrderWithItsPosition) {
    const std::string one = file("one.csv", csvRow("h", 14) + "\n");
    const std::string two = file("two.csv", csvRow("h", 14) + "\n");
    std::vector<std::string> heard;
    briefing::RunObserver observer;
    observer.onFile = [&](std::size_t index, std::size_t count, const std::string& path) {
        heard.push_back(std::to_string(index) + "/" + std::to_string(count) + " " + path);
    };
    SpreadsheetHandler(one).run({one, two}, observer);
    // The index starts at 0, so a caller that shows progress as "1 of 2" has to add one.
    EXPECT_EQ(heard, (std::vector<std::string>{"0/2 " + one, "1/2 " + two}));
}

// A stop request is honoured between files: the file in hand is finished, the rest not started.
TEST_F(HandlerTest, StopRequestEndsRunAfterCurrentFile) {
    std::vector<std::string> paths;
    for (const char* name : {"s1.csv", "s2.csv", "s3.csv", "s4.csv"})
        paths.push_back(file(name, csvRow("h", 14) + "\n" + csvRow("a", 14) + "\n"));
    bool stop = false;
    briefing::RunObserver observer;
    // Raised while the second file starts and lowered again by a call for any other. The run must
    // therefore ask stopRequested before it announces the third file, or that call would reset the
    // flag and the run would carry on.
    observer.onFile = [&](std::size_t index, std::size_t, const std::string&) { stop = index == 1; };
    observer.stopRequested = [&] { return stop; };
    const briefing::RunDetails details = SpreadsheetHandler(paths.front()).run(paths, observer);
    EXPECT_TRUE(details.stopped);
    // A stopped run has neither succeeded nor broken the rule, so it carries no message; stopped
    // is the field to look at.
    EXPECT_TRUE(details.message.empty());
    EXPECT_EQ(details.written, (std::vector<std::string>{briefingOf("s1"), briefingOf("s2")}));
    // Files left by a stop go into notDone, apart from notWritten, which a broken column rule
    // fills.
    EXPECT_EQ(details.notDone, (std::vector<std::string>{paths[2], paths[3]}));
    // The file during which the stop was asked for is complete, with its data row.
    EXPECT_EQ(readFile(briefingOf("s2")), tabbed("h", 14) + tabbed("a", 14));
    EXPECT_FALSE(fileExists(briefingOf("s3")));
}

TEST_F(HandlerTest, FirstFileRunsWhateverTheStopRequest) {
    const std::string only = file("only.csv", csvRow("h", 14) + "\n");
    briefing::RunObserver observer;
    observer.stopRequested = [] { return true; };
    // The first file always runs: a stop is a request to end after the current file.
    const briefing::RunDetails details = SpreadsheetHandler(only).run({only}, observer);
    EXPECT_FALSE(details.stopped);
    EXPECT_EQ(details.message, kCreated);
}

TEST_F(HandlerTest, FilesFromTwoFoldersLandInFolderOfFirst) {
    const std::string other = makeTempFolder("other");
    const std::string first = file("first.csv", csvRow("h", 14) + "\n");
    const std::string second = other + "/second.csv";
    writeFile(second, csvRow("s", 14) + "\n");
    EXPECT_EQ(make({first, second}), kCreated);
    // The "s" cells show that this text came from the file in the other folder.
    EXPECT_EQ(readFile(briefingOf("second")), tabbed("s", 14));
    // The second file's own folder still holds just the input.
    EXPECT_EQ(listFolder(other), std::vector<std::string>{"second.csv"});
}

// A chosen file name and the base name its briefing should carry.
struct NameCase {
    const char* name;
    const char* file;
    const char* base;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class BaseNameTest : public HandlerTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(BaseNameTest, NamesBriefingFileAfterChosenFile) {
    // The static function is checked first, then a real run, so a failure shows whether the name
    // or the writing is wrong.
    EXPECT_EQ(SpreadsheetHandler::baseNameOf(GetParam().file), GetParam().base);
    // Tab-separated text reads as 14 columns for .csv (after the fallbacks) and .tsv alike.
    const std::string path = file(GetParam().file, tabbed("h", 14));
    ASSERT_EQ(make({path}), kCreated);
    EXPECT_TRUE(fileExists(briefingOf(GetParam().base))) << briefingOf(GetParam().base);
}

// The last extension goes, in upper or lower case. OnlyExtension expects an empty base and so
// "briefing_.txt"; std::filesystem::path::stem() would return ".csv" there, so it can't simply
// stand in for baseNameOf.
INSTANTIATE_TEST_SUITE_P(Cases, BaseNameTest,
                         ::testing::Values(NameCase{"Plain", "plan.csv", "plan"},
                                           NameCase{"TwoDots", "plan.final.csv", "plan.final"},
                                           NameCase{"UpperCaseExtension", "Week 12.CSV", "Week 12"},
                                           NameCase{"MixedCaseTsv", "data.Tsv", "data"},
                                           NameCase{"OnlyExtension", ".csv", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only paths are put together here and no file is touched. For a file in the root the folder must
// not produce a double slash, and a bare name gets "./" in front.
TEST(HandlerPaths, FolderIsPathUpToLastSlash) {
    EXPECT_EQ(SpreadsheetHandler("/x/y/a.csv").briefingFilePath("b"), "/x/y/briefing_b.txt");
    EXPECT_EQ(SpreadsheetHandler("/a.csv").briefingFilePath("a"), "/briefing_a.txt");
    // Never from the dialog; the current folder is the sensible reading.
    EXPECT_EQ(SpreadsheetHandler("a.csv").briefingFilePath("a"), "./briefing_a.txt");
}

TEST_F(HandlerTest, ExistingBriefingFileIsReplaced) {
    // The old text is much longer than the new one, so a write over it that didn't cut the file
    // off would leave some of the x's behind.
    writeFile(briefingOf("plan"), "old content that is longer than the new one\n" + std::string(1000, 'x'));
    const std::string path = file("plan.csv", csvRow("h", 14) + "\n");
    EXPECT_EQ(make({path}), kCreated);
    EXPECT_EQ(readFile(briefingOf("plan")), tabbed("h", 14));
    // No temporary file is left beside it.
    EXPECT_EQ(listFolder(folder), (std::vector<std::string>{"briefing_plan.txt", "plan.csv"}));
}

TEST_F(HandlerTest, KeepsPermissionsOfReplacedFile) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test, so the lines below still have to compile on Windows but
    // aren't run there.
    GTEST_SKIP() << "Windows files have no POSIX permission bits";
#endif
    writeFile(briefingOf("plan"), "old\n");
    // The briefing is replaced by renaming a temporary file over it, and a rename brings the new
    // file's own mode along. The old mode has to be carried over for 0640 to survive.
    std::filesystem::permissions(briefingOf("plan"), std::filesystem::perms(0640));
    const std::string path = file("plan.csv", csvRow("h", 14) + "\n");
    ASSERT_EQ(make({path}), kCreated);
    EXPECT_EQ(std::filesystem::status(briefingOf("plan")).permissions(), std::filesystem::perms(0640));
}

// An input that fails, with the kind and the exact message expected.
struct FailureCase {
    const char* name;
    const char* fileName;
    std::string content;
    ErrorKind kind;
    std::string message;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailingFileTest : public HandlerTest, public ::testing::WithParamInterface<FailureCase> {};

// A failing file stops the run: earlier briefing files and an older briefing file of the failing
// file's own name are left as they were, and no new file appears.
TEST_P(FailingFileTest, LeavesEarlierAndOlderFilesIntact) {
    const FailureCase& c = GetParam();
    // The failing file stands between two good ones, so the test sees both what was done before
    // the failure and what is not done after it.
    const std::string first = file("first.csv", csvRow("h", 14) + "\n");
    const std::string bad = file(c.fileName, c.content);
    const std::string last = file("last.csv", csvRow("h", 14) + "\n");
    const std::string badBriefing = briefingOf(SpreadsheetHandler::baseNameOf(c.fileName));
    // An older briefing under the failing file's name. It would be lost if the handler opened or
    // emptied the target before the input had been read in full.
    writeFile(badBriefing, "older\n");
    try {
        make({first, bad, last});
        FAIL() << "no error thrown";
    } catch (const core::Error& e) {
        EXPECT_EQ(kindOf(e), c.kind);
        // Compared in full, so a change in the wording of a reader's error has to be made here
        // too.
        EXPECT_EQ(e.message(), c.message);
    }
    EXPECT_EQ(readFile(briefingOf("first")), tabbed("h", 14));
    EXPECT_EQ(readFile(badBriefing), "older\n");
    EXPECT_FALSE(fileExists(briefingOf("last")));
}

// The two CSV cases have a good 14-column header and fail in a later row. For the .xls case the
// content is irrelevant, as the extension alone causes the refusal.
INSTANTIATE_TEST_SUITE_P(
    Cases, FailingFileTest,
    ::testing::Values(
        FailureCase{"QuoteInsideCell", "bad.csv", csvRow("h", 14) + "\nab\"c,d\n", ErrorKind::General,
                    "Invalid row!"},
        FailureCase{"UnclosedQuote", "bad.csv", csvRow("h", 14) + "\n\"open,b\nmore\n", ErrorKind::General,
                    "incomplete or invalid last row"},
        FailureCase{"UnsupportedExtension", "bad.xls", "whatever", ErrorKind::General,
                    "Unhandled format '.xls'."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlerTest, UnwritableFolderThrowsFileSystemErrorNamingPath) {
    // The first path's folder is missing, which stops the write even for root.
    const std::string missing = folder + "/missing";
    const std::string source = file("plan.csv", csvRow("h", 14) + "\n");
    // The output folder comes from the constructor's path and the input from the list, so the
    // source is read without trouble and only the write fails.
    SpreadsheetHandler handler(missing + "/first.csv");
    try {
        handler.makeBriefingFiles({source});
        FAIL() << "no error thrown";
    } catch (const core::FileSystemError& e) {
        EXPECT_NE(e.message().find(missing + "/briefing_plan.txt"), std::string::npos) << e.message();
#ifdef _WIN32
        // The system's reason, in the system's language ("The system cannot find the path specified").
        const std::string named = missing + "/briefing_plan.txt': ";
        EXPECT_GT(e.message().size(), e.message().find(named) + named.size()) << e.message();
#else
        EXPECT_NE(e.message().find("No such file or directory"), std::string::npos) << e.message();
#endif
    }
    // The missing folder has not been created on the way, and no temporary file was left beside
    // the source.
    EXPECT_EQ(listFolder(folder), std::vector<std::string>{"plan.csv"});
}

TEST_F(HandlerTest, FailedRenameKeepsOldFileAndRemovesTemporary) {
    // A folder in the place of the briefing file makes the final rename fail after the
    // temporary file was written.
    std::filesystem::create_directory(briefingOf("plan"));
    // The file inside shows that the folder was neither emptied nor replaced when the rename
    // failed.
    writeFile(briefingOf("plan") + "/inside", "kept\n");
    const std::string path = file("plan.csv", csvRow("h", 14) + "\n");
    EXPECT_THROW(make({path}), core::FileSystemError);
    EXPECT_EQ(readFile(briefingOf("plan") + "/inside"), "kept\n");
    // A temporary file left behind would appear here as a third entry.
    EXPECT_EQ(listFolder(folder), (std::vector<std::string>{"briefing_plan.txt", "plan.csv"}));
}

// Workbook packages built in memory: each sheet a list of rows of text cells.
using Grid = std::vector<std::vector<std::string>>;

using testsupport::columnName;

// The workbook counterpart of csvRow: the same numbered texts as separate cells, so cells("h", 14)
// on a sheet should come out as tabbed("h", 14).
std::vector<std::string> cells(const std::string& prefix, int count) {
    std::vector<std::string> row;
    for (int i = 1; i <= count; ++i) row.push_back(prefix + std::to_string(i));
    return row;
}

// One 1 MiB shared string shown by 5,040 cells: a 50 KB workbook whose briefing would take
// 5 GiB. It is refused before anything is written, naming the file and the size.
TEST_F(HandlerTest, BriefingBeyondItsLimitIsRefusedBeforeAnythingIsWritten) {
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string rows;
    // 360 rows of 14 cells make 5,040. Each holds the index 0 into the shared strings, so the
    // package stays small while the text it stands for is repeated 5,040 times.
    for (int r = 1; r <= 360; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\">";
        for (std::size_t c = 0; c < 14; ++c)
            rows += "<c r=\"" + columnName(c) + std::to_string(r) + "\" t=\"s\"><v>0</v></c>";
        rows += "</row>";
    }
    // The smallest package the reader needs here: the relationships lead from the workbook to its
    // one sheet and to the shared strings, and the sheet's r:id must match the relationship's Id.
    const std::string path = file(
        "huge.xlsx",
        testsupport::buildZip(
            {{"xl/_rels/workbook.xml.rels",
              "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
              "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
             {"xl/workbook.xml", "<workbook xmlns=\"" + main + "\" xmlns:r=\"" + rel +
                                     "\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
             {"xl/sharedStrings.xml", "<sst><si><t>" + std::string(std::size_t{1} << 20, 'z') + "</t></si></sst>"},
             {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"}}));
    try {
        make({path});
        FAIL() << "the briefing was written";
    } catch (const core::GeneralException& e) {
        EXPECT_EQ(e.reason(), core::Reason::LimitExceeded);
        EXPECT_NE(e.message().find(path), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("5284828080"), std::string::npos)  // 5,040 MiB, the tabs and line feeds
            << e.message();
        EXPECT_EQ(e.limit(), "kMaxBriefingBytes");
        EXPECT_EQ(e.limitValue(), briefing::kMaxBriefingBytes.value);
        // 5,040 times 1,048,576 is 5,284,823,040; 13 tabs and a line feed on each of 360 lines add
        // 5,040, giving 5,284,828,080. That is more than 32 bits can hold, so the size has to be
        // summed in a wider type.
        EXPECT_EQ(e.amount(), 5'284'828'080);
    }
    // No briefing and no temporary file, so the size was worked out before any output was opened.
    EXPECT_EQ(listFolder(folder), std::vector<std::string>{"huge.xlsx"});
}

TEST_F(HandlerTest, WorkbookUsesFirstSheetOnlyAndAcceptsUpperCaseExtension) {
    std::vector<std::string> data = cells("d", 14);
    // A real line break in a workbook cell becomes "[LF]", unlike one in a CSV cell, which is
    // written as "&crlf;". The next cell checks that surrounding spaces are trimmed.
    data[0] = "regel een\nregel twee";
    data[1] = " 2.5 ";
    // The second sheet has 13 columns, so the run would end with the column message if it were
    // looked at.
    const std::string path = file("Rapport.XLSX", xlsxOfTexts({{"Eerste", {cells("h", 14), data}},
                                                              {"Tweede", {cells("x", 13)}}}));
    EXPECT_EQ(make({path}), kCreated);
    // substr(6) drops "d1\td2\t", the two cells that were replaced, and leaves "d3" to "d14" with
    // the line feed.
    EXPECT_EQ(readFile(briefingOf("Rapport")),
              tabbed("h", 14) + "regel een[LF]regel twee\t2.5\t" + tabbed("d", 14).substr(6));
}

TEST_F(HandlerTest, WorkbookWithEmptyFirstSheetGivesColumnMessage) {
    // Only the first sheet counts, even when a later one would pass.
    const std::string path = file("leeg.xlsx", xlsxOfTexts({{"Leeg", {}}, {"Vol", {cells("h", 14)}}}));
    EXPECT_EQ(make({path}), kColumns);
    EXPECT_FALSE(fileExists(briefingOf("leeg")));
}

TEST_F(HandlerTest, OdsSheetIsWritten) {
    const std::string path = file("plan.ods", odsOfTexts("Blad1", {cells("h", 14), cells("a", 14)}));
    EXPECT_EQ(make({path}), kCreated);
    EXPECT_EQ(readFile(briefingOf("plan")), tabbed("h", 14) + tabbed("a", 14));
}

TEST_F(HandlerTest, WorkbookAndCsvOfOneNameAreRefused) {
    const std::string csv = file("a.csv", csvRow("c", 14) + "\n");
    const std::string xlsx = file("a.xlsx", xlsxOfTexts({{"S", {cells("x", 14)}}}));
    // The clash is judged by base name alone: both would be written as briefing_a.txt although
    // their formats differ.
    EXPECT_THROW(make({csv, xlsx}), briefing::NameCollisionError);
    EXPECT_FALSE(fileExists(briefingOf("a")));
}

// Workbooks saved by an office suite, with style parts and coloured cells.
class OfficeFileTest : public HandlerTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(OfficeFileTest, WritesFourteenCellsPerLineWithLineFeedMarkersReplaced) {
    const std::string source = std::string(APP_LIBRARY_FIXTURES) + "/" + GetParam();
    // The dot is included. The copy must keep the extension, as the handler picks its reader by
    // it.
    const std::string extension = source.substr(source.rfind('.'));
    // The fixture is copied into the temporary folder, as the briefing is written beside its input
    // and would otherwise land among the fixtures.
    const std::string path = file("Office" + extension, readFile(source));
    ASSERT_EQ(make({path}), kCreated);
    const std::string text = readFile(briefingOf("Office"));
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find("&hrt"), std::string::npos);
    EXPECT_NE(text.find("[LF]"), std::string::npos) << "the fixtures hold a two-line cell";
    std::size_t lines = 0;
    for (std::size_t start = 0; start < text.size(); ++lines) {
        const std::size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end - start);
        // 13 tabs mean 14 cells. A tab or line break let through from inside a cell would change
        // this count.
        EXPECT_EQ(std::count(line.begin(), line.end(), '\t'), 13) << line;
        start = end + 1;
    }
    // At least the header and one data row, so a briefing that lost its data doesn't pass.
    EXPECT_GE(lines, 2u);
}

// The parameters are paths with slashes and dots, which a test name may not contain, so the name
// is chosen by index. A third fixture would need a name of its own here.
INSTANTIATE_TEST_SUITE_P(Fixtures, OfficeFileTest,
                         ::testing::Values("xlsx/libreoffice_briefing.xlsx", "ods/briefing_libreoffice.ods"),
                         [](const auto& info) { return std::string(info.index == 0 ? "Xlsx" : "Ods"); });

using Table = std::vector<std::vector<std::string>>;

// A fixture's source CSV read the way the office suite imported it: comma, double quotes (doubled
// inside a quoted cell), UTF-8, a line feed after every row.
Table readSourceCsv(const std::string& text) {
    // Starts with one row holding one empty cell, so that back().back() is valid from the first
    // character on.
    Table rows(1, std::vector<std::string>(1));
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside quotes a doubled quote stands for one: "a""b" in quotes is read as a"b. This has
        // to be tested before the plain quote below, which would otherwise close and reopen the
        // cell and lose the character.
        if (quoted && c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
            rows.back().back() += '"';
            ++i;
        } else if (c == '"') {
            // A single quote only switches the state and is not kept as text.
            quoted = !quoted;
        } else if (!quoted && c == ',') {
            rows.back().emplace_back();
        } else if (!quoted && c == '\n') {
            // The argument is a size: the new row starts with one empty cell, for the same reason
            // as the first.
            rows.emplace_back(1);
        } else {
            // Commas and line feeds inside quotes also end up here and become part of the cell.
            rows.back().back() += c;
        }
    }
    if (rows.back() == std::vector<std::string>(1)) rows.pop_back();  // nothing after the last line feed
    return rows;
}

// A briefing text split into lines and cells.
Table briefingCells(const std::string& text) {
    Table rows;
    for (std::size_t start = 0; start < text.size();) {
        // Without a line feed at the end, find gives npos and min brings it back to the end of the
        // text. The last line is still read, and end + 1 then ends the loop.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        // One cell to begin with, so an empty line gives a row with one empty cell, and a tab at
        // the end adds an empty last cell.
        std::vector<std::string> cells(1);
        for (std::size_t i = start; i < end; ++i) {
            if (text[i] == '\t') cells.emplace_back();
            else cells.back() += text[i];
        }
        rows.push_back(std::move(cells));
        start = end + 1;
    }
    return rows;
}

// The reverse of briefingCells, with a tab between cells and a line feed after each row, the last
// included.
std::string briefingText(const Table& rows) {
    std::string text;
    for (const auto& row : rows) {
        for (std::size_t i = 0; i < row.size(); ++i) text += (i > 0 ? "\t" : "") + row[i];
        text += '\n';
    }
    return text;
}

// A cell whose briefing text is not the source CSV's text; the lists below say why.
struct Difference {
    // Row and column count from zero with the header as row 0, so {1, 4} is the fifth cell of the
    // first data row.
    std::size_t row;
    std::size_t column;
    std::string source;
    std::string briefing;
};

struct SavedCase {
    const char* name;
    const char* workbook;   // below the library's fixtures
    const char* sourceCsv;  // what the office suite converted into the workbook
    // In list order; each entry is applied to the expected table by the test below.
    std::vector<Difference> differences;
};
void PrintTo(const SavedCase& c, std::ostream* os) { *os << c.name; }

class SavedBySuiteTest : public HandlerTest, public ::testing::WithParamInterface<SavedCase> {};

// The briefing of a workbook that an office suite saved from a CSV holds that CSV's cells, except
// where the suite stored a typed value (a date serial, a number, a boolean) and where the briefing
// writes a cell its own way.
TEST_P(SavedBySuiteTest, BriefingHoldsTheSourceCsvCells) {
    const SavedCase& c = GetParam();
    const std::string fixtures = std::string(APP_LIBRARY_FIXTURES) + "/";
    const std::string workbook = fixtures + c.workbook;
    // Copied under a fixed base name, so that each case is read back from briefing_Saved.txt.
    const std::string path = file("Saved" + workbook.substr(workbook.rfind('.')), readFile(workbook));
    ASSERT_EQ(make({path}), kCreated);

    Table expected = readSourceCsv(readFile(fixtures + c.sourceCsv));
    // A header and three data rows. If the CSV parser misread a quote, rows would merge or split,
    // and this stops the test before the differences are applied to the wrong cells.
    ASSERT_EQ(expected.size(), 4u);
    for (const Difference& d : c.differences) {
        // The two ASSERTs guard the indexing below against an entry that lies outside the table.
        ASSERT_LT(d.row, expected.size());
        ASSERT_LT(d.column, expected[d.row].size());
        std::string& cell = expected[d.row][d.column];
        // Checks that the entry still describes the source. An outdated one fails here rather than
        // hiding a change in the CSV.
        EXPECT_EQ(cell, d.source) << "source CSV at (row " << d.row << ", column " << d.column << ")";
        // cell is a reference, so this changes the expected table itself. Cells not listed keep
        // the source text and must come through unchanged.
        cell = d.briefing;
    }
    const std::string text = readFile(briefingOf("Saved"));
    EXPECT_TABLE_EQ(briefingCells(text), expected);
    // The table comparison points to the cell that differs; this one also covers what splitting
    // hides, such as a missing line feed at the end.
    EXPECT_EQ(text, briefingText(expected));
}

// Line breaks inside a cell are written as "[LF]"; the sheet trims surrounding white space.
const std::vector<Difference> kXlsxDifferences = {
    {1, 4, "Eerste regel\ntweede regel", "Eerste regel[LF]tweede regel"},
    // The dates carry the custom codes "mm/dd/yy" and "yyyy\-mm\-dd": dates by their grammar,
    // written as ISO date-times. The times (stored as 0.520833333333333 for 12:30:00, a hair
    // below the second) round to the sheet's own seconds, so they equal the source.
    {1, 1, "23-06-2023", "2023-06-23T00:00:00.000"},
    {2, 1, "24-06-2023", "2023-06-24T00:00:00.000"},
    {3, 1, "25-06-2023", "2023-06-25T00:00:00.000"},
    {1, 11, "2023-06-30", "2023-06-30T00:00:00.000"},
    {2, 11, "2023-07-01", "2023-07-01T00:00:00.000"},
    {3, 11, "2023-07-02", "2023-07-02T00:00:00.000"},
};

// Only cells that change are listed. Column 10 has entries for rows 1 and 2 alone, so the third
// data row must come through there exactly as the CSV has it.
const std::vector<Difference> kOdsDifferences = {
    {1, 8, "Twee regels\ntekst", "Twee regels[LF]tekst"},
    {3, 8, "  spaties rondom  ", "spaties rondom"},
    // Typed on import: dates and times, percentages as fractions, booleans, telephone numbers as
    // numbers (the leading zero goes).
    {1, 2, "2024-03-01", "2024-03-01T00:00:00.000"},
    {2, 2, "2024-06-15", "2024-06-15T00:00:00.000"},
    {3, 2, "2024-10-31", "2024-10-31T00:00:00.000"},
    {1, 3, "12:30", "12:30:00"},
    {2, 3, "09:05", "09:05:00"},
    {3, 3, "17:45", "17:45:00"},
    {1, 6, "15%", "0.15"},
    {2, 6, "0%", "0"},
    {3, 6, "100%", "1"},
    {1, 7, "TRUE", "true"},
    {2, 7, "FALSE", "false"},
    {3, 7, "TRUE", "true"},
    {1, 10, "0612345678", "612345678"},
    {2, 10, "0201234567", "201234567"},
};

// The three XLSX cases share one source CSV and one list, so decryption has to yield the very
// cells of the plain workbook, and a change to the list affects all three.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, SavedBySuiteTest,
    ::testing::Values(
        SavedCase{"Xlsx", "xlsx/libreoffice_briefing.xlsx", "xlsx/libreoffice_briefing.csv", kXlsxDifferences},
        // The same workbook encrypted with Excel's default password, of both kinds.
        SavedCase{"XlsxEncryptedStandard", "xlsx/encrypted_standard_default_password.xlsx",
                  "xlsx/libreoffice_briefing.csv", kXlsxDifferences},
        SavedCase{"XlsxEncryptedAgile", "xlsx/encrypted_agile_default_password.xlsx", "xlsx/libreoffice_briefing.csv",
                  kXlsxDifferences},
        SavedCase{"Ods", "ods/briefing_libreoffice.ods", "ods/briefing_libreoffice.csv", kOdsDifferences}),
    [](const auto& info) { return std::string(info.param.name); });

// Writes rows straight to a briefing file without reading an input or checking the column count.
// x.xlsx doesn't exist and only supplies the folder. An empty first cell leaves its tab, and an
// empty row becomes a bare line feed.
TEST_F(HandlerTest, WriteNewSheetJoinsRowsAsGiven) {
    SpreadsheetHandler handler(folder + "/x.xlsx");
    handler.writeNewSheet({{"a", "b"}, {"", "c&hrt;"}, {}}, "rows");
    // writeNewSheet writes the cells as given; the marker replacement happens before it.
    EXPECT_EQ(readFile(briefingOf("rows")), "a\tb\n\tc&hrt;\n\n");
}

}  // namespace
