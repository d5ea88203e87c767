#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "handlers/spreadsheet_handler.hpp"
#include "pkg_core/errors.hpp"
#include "support/test_files.hpp"

using briefing::SpreadsheetHandler;
using namespace apptest;

namespace {

// The library resolves the standard folders below HOME on its first use.
class TempHomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { tempHome(); }
    void TearDown() override { removeTempHome(); }
};
[[maybe_unused]] auto* const registered = ::testing::AddGlobalTestEnvironment(new TempHomeEnvironment);

const std::string kCreated(briefing::kBriefingsCreated);
const std::string kColumns(briefing::kCheckColumnCount);

// "h1\t...\th14\n" for a row built by csvRow.
std::string tabbed(const std::string& prefix, int count) {
    std::string line;
    for (int i = 1; i <= count; ++i) line += (i > 1 ? "\t" : "") + prefix + std::to_string(i);
    return line + "\n";
}

class HandlerTest : public ::testing::Test {
protected:
    void SetUp() override { folder = makeTempFolder("handler"); }

    std::string file(const std::string& name, const std::string& content) {
        const std::string path = folder + "/" + name;
        writeFile(path, content);
        return path;
    }
    std::string briefingOf(const std::string& base) const { return folder + "/briefing_" + base + ".txt"; }

    std::string make(const std::vector<std::string>& files) {
        return SpreadsheetHandler(files.front()).makeBriefingFiles(files);
    }

    std::string folder;
};

TEST_F(HandlerTest, WritesHeaderFirstTabSeparatedWithLineFeedAfterEveryLine) {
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
    SpreadsheetHandler handler(folder + "/a.csv");
    EXPECT_EQ(handler.makeBriefingFiles({}), kCreated);
    EXPECT_TRUE(listFolder(folder).empty());
}

TEST_F(HandlerTest, ColumnRuleStopsAtSecondOfThreeFiles) {
    const std::string first = file("one.csv", csvRow("h", 14) + "\n" + csvRow("a", 14) + "\n");
    const std::string second = file("two.csv", csvRow("h", 13) + "\n" + csvRow("a", 13) + "\n");
    const std::string third = file("three.csv", csvRow("h", 14) + "\n");
    EXPECT_EQ(make({first, second, third}), kColumns);
    EXPECT_TRUE(fileExists(briefingOf("one")));
    EXPECT_FALSE(fileExists(briefingOf("two")));
    EXPECT_FALSE(fileExists(briefingOf("three")));
}

struct ColumnCase {
    const char* name;
    std::string content;
    std::string expected;
};

class ColumnRuleTest : public HandlerTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(ColumnRuleTest, CountsColumnsOfTheNormalisedFirstSheet) {
    const std::string path = file("sheet.csv", GetParam().content);
    EXPECT_EQ(make({path}), GetParam().expected);
    EXPECT_EQ(fileExists(briefingOf("sheet")), GetParam().expected == kCreated);
}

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

TEST_F(HandlerTest, PaddedDataRowIsWrittenWithFourteenCells) {
    const std::string path = file("pad.csv", csvRow("h", 14) + "\nx,y\n");
    ASSERT_EQ(make({path}), kCreated);
    EXPECT_EQ(readFile(briefingOf("pad")), tabbed("h", 14) + "x\ty" + std::string(12, '\t') + "\n");
}

struct CellCase {
    const char* name;
    const char* cell;
    const char* written;
};

class BriefingCellTest : public ::testing::TestWithParam<CellCase> {};

TEST_P(BriefingCellTest, ReplacesLineFeedMarkers) {
    EXPECT_EQ(SpreadsheetHandler::briefingCell(GetParam().cell), GetParam().written);
}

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
    const std::string path = file("marks.csv", csvRow("h", 14) + "\n" + row + "\n");
    ASSERT_EQ(make({path}), kCreated);
    EXPECT_EQ(readFile(briefingOf("marks")),
              tabbed("h", 14) + "a[LF]b[LF]c\tx[LF]y\t[LF];\tp&crlf;q\te\tf\tg\th\ti\tj\tk\tl\tm\tn\n");
}

TEST_F(HandlerTest, WritesUtf8WithoutByteOrderMark) {
    const std::string bom = "\xEF\xBB\xBF";
    const std::string path = file("utf.csv", bom + "caf\xC3\xA9," + csvRow("h", 13) + "\n");
    ASSERT_EQ(make({path}), kCreated);
    const std::string text = readFile(briefingOf("utf"));
    EXPECT_EQ(text.rfind("caf\xC3\xA9\t", 0), 0u) << text;
}

TEST_F(HandlerTest, SameBaseNameLaterFileReplacesEarlier) {
    const std::string csv = file("a.csv", csvRow("c", 14) + "\n");
    const std::string tsv = file("a.tsv", tabbed("t", 14));
    EXPECT_EQ(make({csv, tsv}), kCreated);
    EXPECT_EQ(readFile(briefingOf("a")), tabbed("t", 14));
}

TEST_F(HandlerTest, FilesFromTwoFoldersLandInFolderOfFirst) {
    const std::string other = makeTempFolder("other");
    const std::string first = file("first.csv", csvRow("h", 14) + "\n");
    const std::string second = other + "/second.csv";
    writeFile(second, csvRow("s", 14) + "\n");
    EXPECT_EQ(make({first, second}), kCreated);
    EXPECT_EQ(readFile(briefingOf("second")), tabbed("s", 14));
    EXPECT_EQ(listFolder(other), std::vector<std::string>{"second.csv"});
}

struct NameCase {
    const char* name;
    const char* file;
    const char* base;
};

class BaseNameTest : public HandlerTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(BaseNameTest, NamesBriefingFileAfterChosenFile) {
    EXPECT_EQ(SpreadsheetHandler::baseNameOf(GetParam().file), GetParam().base);
    // Tab-separated text reads as 14 columns for .csv (after the fallbacks) and .tsv alike.
    const std::string path = file(GetParam().file, tabbed("h", 14));
    ASSERT_EQ(make({path}), kCreated);
    EXPECT_TRUE(fileExists(briefingOf(GetParam().base))) << briefingOf(GetParam().base);
}

INSTANTIATE_TEST_SUITE_P(Cases, BaseNameTest,
                         ::testing::Values(NameCase{"Plain", "plan.csv", "plan"},
                                           NameCase{"TwoDots", "plan.final.csv", "plan.final"},
                                           NameCase{"UpperCaseExtension", "Week 12.CSV", "Week 12"},
                                           NameCase{"MixedCaseTsv", "data.Tsv", "data"},
                                           NameCase{"OnlyExtension", ".csv", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HandlerPaths, FolderIsPathUpToLastSlash) {
    EXPECT_EQ(SpreadsheetHandler("/x/y/a.csv").briefingFilePath("b"), "/x/y/briefing_b.txt");
    EXPECT_EQ(SpreadsheetHandler("/a.csv").briefingFilePath("a"), "/briefing_a.txt");
    // Never from the dialog; the current folder is the sensible reading.
    EXPECT_EQ(SpreadsheetHandler("a.csv").briefingFilePath("a"), "./briefing_a.txt");
}

TEST_F(HandlerTest, ExistingBriefingFileIsReplaced) {
    writeFile(briefingOf("plan"), "old content that is longer than the new one\n" + std::string(1000, 'x'));
    const std::string path = file("plan.csv", csvRow("h", 14) + "\n");
    EXPECT_EQ(make({path}), kCreated);
    EXPECT_EQ(readFile(briefingOf("plan")), tabbed("h", 14));
    // No temporary file is left beside it.
    EXPECT_EQ(listFolder(folder), (std::vector<std::string>{"briefing_plan.txt", "plan.csv"}));
}

TEST_F(HandlerTest, KeepsPermissionsOfReplacedFile) {
    writeFile(briefingOf("plan"), "old\n");
    std::filesystem::permissions(briefingOf("plan"), std::filesystem::perms(0640));
    const std::string path = file("plan.csv", csvRow("h", 14) + "\n");
    ASSERT_EQ(make({path}), kCreated);
    EXPECT_EQ(std::filesystem::status(briefingOf("plan")).permissions(), std::filesystem::perms(0640));
}

struct FailureCase {
    const char* name;
    const char* fileName;
    std::string content;
    std::string kind;
    std::string message;
};

class FailingFileTest : public HandlerTest, public ::testing::WithParamInterface<FailureCase> {};

// A failing file stops the run: earlier briefing files and an older briefing file of the failing
// file's own name are left as they were, and no new file appears.
TEST_P(FailingFileTest, LeavesEarlierAndOlderFilesIntact) {
    const FailureCase& c = GetParam();
    const std::string first = file("first.csv", csvRow("h", 14) + "\n");
    const std::string bad = file(c.fileName, c.content);
    const std::string last = file("last.csv", csvRow("h", 14) + "\n");
    const std::string badBriefing = briefingOf(SpreadsheetHandler::baseNameOf(c.fileName));
    writeFile(badBriefing, "older\n");
    try {
        make({first, bad, last});
        FAIL() << "no error thrown";
    } catch (const core::Error& e) {
        EXPECT_EQ(e.kind(), c.kind);
        EXPECT_EQ(e.message(), c.message);
    }
    EXPECT_EQ(readFile(briefingOf("first")), tabbed("h", 14));
    EXPECT_EQ(readFile(badBriefing), "older\n");
    EXPECT_FALSE(fileExists(briefingOf("last")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FailingFileTest,
    ::testing::Values(
        FailureCase{"QuoteInsideCell", "bad.csv", csvRow("h", 14) + "\nab\"c,d\n", "Exception", "Invalid row!"},
        FailureCase{"UnclosedQuote", "bad.csv", csvRow("h", 14) + "\n\"open,b\nmore\n", "Exception",
                    "incomplete or invalid last row"},
        FailureCase{"UnsupportedExtension", "bad.xls", "whatever", "Exception", "Unhandled format '.xls'."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HandlerTest, UnwritableFolderThrowsFileSystemErrorNamingPath) {
    // The first path's folder is missing, which stops the write even for root.
    const std::string missing = folder + "/missing";
    const std::string source = file("plan.csv", csvRow("h", 14) + "\n");
    SpreadsheetHandler handler(missing + "/first.csv");
    try {
        handler.makeBriefingFiles({source});
        FAIL() << "no error thrown";
    } catch (const core::FileSystemError& e) {
        EXPECT_EQ(e.kind(), "FileSystem");
        EXPECT_NE(e.message().find(missing + "/briefing_plan.txt"), std::string::npos) << e.message();
        EXPECT_NE(e.message().find("No such file or directory"), std::string::npos) << e.message();
    }
    EXPECT_EQ(listFolder(folder), std::vector<std::string>{"plan.csv"});
}

TEST_F(HandlerTest, FailedRenameKeepsOldFileAndRemovesTemporary) {
    // A folder in the place of the briefing file makes the final rename fail after the
    // temporary file was written.
    std::filesystem::create_directory(briefingOf("plan"));
    writeFile(briefingOf("plan") + "/inside", "kept\n");
    const std::string path = file("plan.csv", csvRow("h", 14) + "\n");
    EXPECT_THROW(make({path}), core::FileSystemError);
    EXPECT_EQ(readFile(briefingOf("plan") + "/inside"), "kept\n");
    EXPECT_EQ(listFolder(folder), (std::vector<std::string>{"briefing_plan.txt", "plan.csv"}));
}

TEST_F(HandlerTest, WriteNewSheetJoinsRowsAsGiven) {
    SpreadsheetHandler handler(folder + "/x.xlsx");
    handler.writeNewSheet({{"a", "b"}, {"", "c&hrt;"}, {}}, "rows");
    // writeNewSheet writes the cells as given; the marker replacement happens before it.
    EXPECT_EQ(readFile(briefingOf("rows")), "a\tb\n\tc&hrt;\n\n");
}

}  // namespace
