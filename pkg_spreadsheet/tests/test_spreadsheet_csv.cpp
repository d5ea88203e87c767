#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"
#include "support/table_eq.hpp"
#include "support/test_files.hpp"

using spreadsheet::Sheet;
using spreadsheet::Spreadsheet;
using spreadsheet::Style;
using Grid = std::vector<std::vector<std::string>>;
namespace messages = spreadsheet::messages;

namespace {

std::string writeFile(const std::string& name, const std::string& bytes) {
    static int counter = 0;
    const std::string folder = testsupport::makeTempFolder("csv" + std::to_string(++counter));
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

Grid load(const std::string& name, const std::string& bytes) {
    Spreadsheet spreadsheet(writeFile(name, bytes));
    spreadsheet.readSync();
    EXPECT_EQ(spreadsheet.getSheets(), std::vector<std::string>{"Sheet1"});
    return spreadsheet.getSheet("Sheet1").data().copy();
}

// The general exception that loading throws, or none when it loads.
std::optional<core::GeneralException> loadFailure(const std::string& name, const std::string& bytes) {
    Spreadsheet spreadsheet(writeFile(name, bytes));
    try {
        spreadsheet.readSync();
    } catch (const core::GeneralException& e) {
        EXPECT_TRUE(spreadsheet.isEmpty()) << "a failed load stores no sheet";
        return e;
    }
    return std::nullopt;
}

// Its message, or "" when it loads; `line` gets the line the error names.
std::string loadError(const std::string& name, const std::string& bytes, std::int64_t* line = nullptr) {
    const std::optional<core::GeneralException> failure = loadFailure(name, bytes);
    if (!failure) return "";
    if (line != nullptr) *line = failure->line();
    return failure->message();
}

}  // namespace

TEST(SpreadsheetCsv, SupportedExtensionsInOrder) {
    EXPECT_EQ(Spreadsheet::getSupportedFileExtensions(), (std::vector<std::string>{"xlsx", "xlsm", "ods", "csv", "tsv"}));
}

struct ExtensionCase {
    const char* name;
    std::string file;
    std::string error;  // "" when accepted
};

class SpreadsheetExtension : public testing::TestWithParam<ExtensionCase> {};

TEST_P(SpreadsheetExtension, IsCheckedByTheConstructor) {
    const ExtensionCase& c = GetParam();
    if (c.error.empty()) {
        Spreadsheet spreadsheet(c.file);
        EXPECT_EQ(spreadsheet.file(), c.file);
        EXPECT_TRUE(spreadsheet.isEmpty());
        return;
    }
    try {
        Spreadsheet spreadsheet(c.file);
        FAIL() << "accepted " << c.file;
    } catch (const core::GeneralException& e) {
        EXPECT_EQ(e.message(), c.error);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, SpreadsheetExtension,
    testing::Values(ExtensionCase{"UpperCsv", "/tmp/data.CSV", ""}, ExtensionCase{"MixedTsv", "/tmp/data.Tsv", ""},
                    ExtensionCase{"Xlsx", "/tmp/book.XLSX", ""}, ExtensionCase{"Xlsm", "book.xlsm", ""},
                    ExtensionCase{"Ods", "book.ods", ""},
                    ExtensionCase{"Xls", "/tmp/a.xls", "Unhandled format '.xls'."},
                    ExtensionCase{"KeepsCaseInMessageLowered", "/tmp/a.TXT", "Unhandled format '.txt'."},
                    ExtensionCase{"NoDot", "/tmp/data", "Unhandled format '.'."},
                    ExtensionCase{"EndsInDot", "/tmp/data.", "Unhandled format '.'."},
                    ExtensionCase{"DotInFolderOnly", "/tmp/x.csv/data", "Unhandled format '.'."},
                    ExtensionCase{"LastDotCounts", "/tmp/data.csv.bak", "Unhandled format '.bak'."}),
    [](const auto& info) { return std::string(info.param.name); });

// One body over the three line ends: the rows and the joined multi-line cell are the same.
class SpreadsheetLineEnds : public testing::TestWithParam<std::string> {};

TEST_P(SpreadsheetLineEnds, GiveTheSameRows) {
    const std::string& eol = GetParam();
    const std::string text = "h1,h2,h3" + eol + "a,\"multi" + eol + "line\",c" + eol + eol + "d,e,f" + eol;
    EXPECT_EQ(load("lines.csv", text), (Grid{{"h1", "h2", "h3"}, {"a", "multi&crlf;line", "c"}, {"", "", ""}, {"d", "e", "f"}}));
    // Without a final terminator, the same.
    EXPECT_EQ(load("lines.csv", text.substr(0, text.size() - eol.size())).size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Ends, SpreadsheetLineEnds, testing::Values("\n", "\r\n", "\r"), [](const auto& info) {
    return std::string(info.param == "\n" ? "Lf" : info.param == "\r\n" ? "CrLf" : "Cr");
});

struct LoadCase {
    const char* name;
    std::string file;
    std::string bytes;
    Grid expected;
};

class SpreadsheetLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(SpreadsheetLoad, ReadsRows) {
    const LoadCase& c = GetParam();
    EXPECT_EQ(load(c.file, c.bytes), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SpreadsheetLoad,
    testing::Values(
        LoadCase{"Empty", "e.csv", "", {}},
        LoadCase{"OnlyLineBreakIsOneRowWithoutCells", "e.csv", "\n", Grid(1)},
        LoadCase{"Bom", "b.csv", "\xEF\xBB\xBFh1,h2\nx,y", {{"h1", "h2"}, {"x", "y"}}},
        LoadCase{"BomOnlyAtStart", "b.csv", "h1,h2\n\xEF\xBB\xBFx,y", {{"h1", "h2"}, {"x", "y"}}},  // trimmed as U+FEFF
        LoadCase{"Utf8", "u.csv", "caf\xC3\xA9,\xE2\x82\xAC", {{"caf\xC3\xA9", "\xE2\x82\xAC"}}},
        LoadCase{"Latin1Fallback", "l.csv", "caf\xE9,na\xEFve", {{"caf\xC3\xA9", "na\xC3\xAFve"}}},
        LoadCase{"Windows1252Fallback", "w.csv", "\x80" "5,\x93quoted\x94,a\x96" "b,more\x85",
                 {{"\xE2\x82\xAC" "5", "\xE2\x80\x9Cquoted\xE2\x80\x9D", "a\xE2\x80\x93" "b", "more\xE2\x80\xA6"}}},
        LoadCase{"UndefinedWindows1252BytesStayLatin1", "w.csv", "a\x81,b\x9D,\xE9",
                 {{"a\xC2\x81", "b\xC2\x9D", "\xC3\xA9"}}},
        LoadCase{"OneBadByteMakesTheWholeFileSingleByte", "m.csv", "\xC3\xA9,x\n\xE9,y",
                 {{"\xC3\x83\xC2\xA9", "x"}, {"\xC3\xA9", "y"}}},
        LoadCase{"Comma", "c.csv", "a,b\nc,d", {{"a", "b"}, {"c", "d"}}},
        LoadCase{"SemicolonFallback", "s.csv", "a;b\nc;d,e", {{"a", "b"}, {"c", "d,e"}}},
        LoadCase{"TabFallback", "t.csv", "a\tb\nc\td", {{"a", "b"}, {"c", "d"}}},
        LoadCase{"OnlyFirstRowDecides", "f.csv", "Title\na,b\nc;d", {{"Title"}, {"a,b"}, {"c;d"}}},
        LoadCase{"FirstRowWithCommasKeepsComma", "f.csv", "a,b\nc;d", {{"a", "b"}, {"c;d", ""}}},
        LoadCase{"OneColumnEndsWithTabConfiguration", "o.csv", "\"x\"\ny", {{"\"x\""}, {"y"}}},
        LoadCase{"TsvQuotesAreOrdinary", "t.tsv", "\"a\"\tb", {{"\"a\"", "b"}}},
        LoadCase{"TsvOneColumnNotReparsed", "t.TSV", "a,b\nc;d", {{"a,b"}, {"c;d"}}},
        LoadCase{"CellsNormalised", "n.csv", " a ,\"b\tc\",\xC2\xAD" "d,\n", {{"a", "b&tab;c", "d"}}},
        LoadCase{"DoubledQuotesStayDoubled", "q.csv", "\"say \"\"hi\"\"\",z", {{"say \"\"hi\"\"", "z"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- UTF-16 and UTF-32 text ------------------------------------------------------------------

// `text` in UTF-16 or UTF-32 (code units of `width` bytes, little- or big-endian) behind its mark.
// Code points below 0x10000 that are surrogates are written as lone units, as broken writers do.
std::string wide(const std::u32string& text, int width, bool little) {
    std::vector<std::uint32_t> units = {0xFEFF};
    for (const char32_t c : text) {
        if (width == 2 && c >= 0x10000) {
            units.push_back(0xD800 + ((c - 0x10000) >> 10));
            units.push_back(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            units.push_back(c);
        }
    }
    std::string out;
    for (const std::uint32_t u : units)
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (little ? i : width - 1 - i);
            out += static_cast<char>((u >> shift) & 0xFF);
        }
    return out;
}

TEST(SpreadsheetCsv, Utf16AndUtf32ReadByTheirMarkAsUtf8Would) {
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        Grid expected;
    };
    const std::u32string sheet = U"Naam,Plaats\r\nJos\u00E9,\u65E5\u672C\U0001F600\r\n\"a,b\",\u20AC 3\r\n";
    const Grid rows = {{"Naam", "Plaats"}, {"Jos\xC3\xA9", "\xE6\x97\xA5\xE6\x9C\xAC\xF0\x9F\x98\x80"}, {"a,b", "\xE2\x82\xAC 3"}};
    const std::vector<Case> cases = {
        {"UTF-16 LE", "le.csv", wide(sheet, 2, true), rows},
        {"UTF-16 BE", "be.csv", wide(sheet, 2, false), rows},
        {"UTF-32 LE", "le32.csv", wide(sheet, 4, true), rows},
        {"UTF-32 BE", "be32.csv", wide(sheet, 4, false), rows},
        // Excel's "Unicode text": tabs, whatever the extension.
        {"UTF-16 tabs", "tabs.tsv", wide(U"a\tb\nc\td", 2, true), {{"a", "b"}, {"c", "d"}}},
        {"UTF-16 tabs in a csv", "tabs.csv", wide(U"a\tb\nc\td", 2, true), {{"a", "b"}, {"c", "d"}}},
        {"only the mark", "mark.csv", wide(U"", 2, true), {}},
        {"UTF-32 LE mark, not UTF-16 and a zero", "z.csv", wide(U"x,y", 4, true), {{"x", "y"}}},
        // What cannot be decoded is the replacement character, and the rest still reads.
        {"lone surrogates", "lone.csv", wide(std::u32string(U"a") + char32_t{0xD800} + U",b" + char32_t{0xDC00}, 2, true),
         {{"a\xEF\xBF\xBD", "b\xEF\xBF\xBD"}}},
        {"high surrogate before the end", "end.csv", wide(std::u32string(U"a,b") + char32_t{0xDBFF}, 2, false),
         {{"a", "b\xEF\xBF\xBD"}}},
        {"odd last byte", "odd.csv", wide(U"a,b", 2, true) + "c", {{"a", "b\xEF\xBF\xBD"}}},
        {"beyond Unicode and surrogates in UTF-32", "big.csv",
         wide(std::u32string(U"a") + char32_t{0x110000} + U"," + char32_t{0xDFFF}, 4, false),
         {{"a\xEF\xBF\xBD", "\xEF\xBF\xBD"}}},
        {"cut UTF-32 unit", "cut.csv", wide(U"a,b", 4, true) + std::string("\0\0", 2), {{"a", "b\xEF\xBF\xBD"}}},
        // Without a mark a file stays UTF-8 or single-byte text.
        {"UTF-8 mark", "u8.csv", "\xEF\xBB\xBFx,\xC3\xA9", {{"x", "\xC3\xA9"}}},
        {"single byte after a lone FF", "ff.csv", "\xFFx,y", {{"\xC3\xBFx", "y"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(load(c.file, c.bytes), c.expected);
    }
}

// fixtures/csv/unicode_text_utf16.csv is LibreOffice Calc 7.4's "Unicode" text export of the
// UTF-8 file beside it (UTF-16 LE with its mark, tab-separated, as Excel's "Unicode text"):
//   soffice --headless --infilter="CSV:44,34,76,1"
//     --convert-to 'txt:Text - txt - csv (StarCalc):9,34,65535' unicode_source.csv
// (the .txt it writes renamed to .csv).
TEST(SpreadsheetCsv, UnicodeTextExportReadsAsItsUtf8Source) {
    const std::string folder = std::string(FIXTURES_DIR) + "/csv/";
    Spreadsheet utf16(folder + "unicode_text_utf16.csv");
    utf16.readSync();
    Spreadsheet utf8(folder + "unicode_source.csv");
    utf8.readSync();
    const Grid expected = {{"Naam", "Plaats", "Bedrag"},
                           {"Jos\xC3\xA9", "K\xC3\xB6ln", "1,5"},
                           {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "\xF0\x9F\x98\x80 emoji", "\xE2\x82\xAC 3"}};
    EXPECT_TABLE_EQ(utf8.getSheet("Sheet1").data(), expected);
    EXPECT_TABLE_EQ(utf16.getSheet("Sheet1").data(), expected);
}

TEST(SpreadsheetCsv, StylesAreTheDefaultCellStyle) {
    Spreadsheet spreadsheet(writeFile("s.csv", "a,b,c\nd\n"));
    const Sheet& sheet = spreadsheet.readSync().getSheet("Sheet1");
    ASSERT_EQ(sheet.style().size(), 2u);
    for (const auto& row : sheet.style()) {
        ASSERT_EQ(row.size(), 3u);
        for (const Style& style : row) EXPECT_EQ(style, Style::defaultStyle());
    }
}

struct FailureCase {
    const char* name;
    std::string file;
    std::string bytes;
    std::string_view message;
    std::int64_t line;  // where the row that failed starts
};

class SpreadsheetLoadFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(SpreadsheetLoadFailure, ThrowsWithTheLineAndStoresNothing) {
    const FailureCase& c = GetParam();
    std::int64_t line = 0;
    EXPECT_EQ(loadError(c.file, c.bytes, &line), c.message);
    EXPECT_EQ(line, c.line);
}

// No configuration reads these whole with more than one cell in the first row, so the error of
// the usual choice stands.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpreadsheetLoadFailure,
    testing::Values(
        FailureCase{"QuoteInsideCell", "x.csv", "h1,h2\nab\"c,d", messages::kInvalidRow, 2},
        FailureCase{"NeverClosedQuote", "x.csv", "h1,h2\nx,y\r\n\"a,b\nc,d\n", messages::kIncompleteLastRow, 3},
        FailureCase{"TextAfterClosingQuote", "x.csv", "h1,h2\n\"a\"b,c\nd,e", messages::kIncompleteLastRow, 2},
        FailureCase{"ErrorInSemicolonPass", "x.csv", "Title\n\"a\",b", messages::kInvalidRow, 2},
        FailureCase{"SemicolonsWithAnUnclosedQuote", "x.csv", "a;b\rc;\"d\n", messages::kInvalidRow, 2},
        FailureCase{"TsvOpenQuoteIsInvalid", "x.tsv", "a\tb\n\x1B" "c", messages::kInvalidRow, 2},
        // A tab-separated file gets no second try, whatever another configuration would read.
        FailureCase{"TsvIsNotRetried", "x.tsv", "a\tb\n\x1B" "c;\"d\"", messages::kInvalidRow, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Files that spreadsheet programs write where the comma is the decimal mark: semicolons, and
// quotes around any cell that holds a semicolon, a quote or a line break. The usual choice of a
// configuration fails on them; the semicolon configuration, continuing a quoted cell on the
// next line, reads them.
INSTANTIATE_TEST_SUITE_P(
    SemicolonsFromOfficePrograms, SpreadsheetLoad,
    testing::Values(
        LoadCase{"QuotedCellNotFirst", "x.csv", "a;\"b\";c", {{"a", "b", "c"}}},
        LoadCase{"LeadingQuotedCellWithSemicolon", "x.csv", "\"a;b\";c", {{"a;b", "c"}}},
        LoadCase{"LineBreakInQuotedCell", "x.csv",
                 "Naam;Adres;Opmerking\r\nJansen;\"Kerkstraat 1\";\"regel 1\r\nregel 2\"\r\nBos;Markt 2;-\r\n",
                 {{"Naam", "Adres", "Opmerking"}, {"Jansen", "Kerkstraat 1", "regel 1&crlf;regel 2"}, {"Bos", "Markt 2", "-"}}},
        LoadCase{"DoubledQuotesStayDoubled", "x.csv", "a;\"zei \"\"hoi\"\"\";1,5", {{"a", "zei \"\"hoi\"\"", "1,5"}}},
        // Decimal commas in the first row keep the comma pass from giving way; it then fails.
        LoadCase{"DecimalCommasAndQuotes", "x.csv", "1,5;\"x\"\n2,5;y", {{"1,5", "x"}, {"2,5", "y"}}},
        // Tab-separated with quoted cells, named .csv: the tab configuration, where quotes are ordinary.
        LoadCase{"TabsAfterQuotes", "x.csv", "\"a\"\tb\n\"c\"\td", {{"\"a\"", "b"}, {"\"c\"", "d"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpreadsheetCsv, UnreadableFileGivesFileSystemErrorNamingThePath) {
    const std::string folder = testsupport::makeTempFolder("unreadable");
    for (const std::string& path : {folder + "/missing.csv", folder + "/folder.csv"}) {
        SCOPED_TRACE(path);
        if (path.ends_with("folder.csv")) std::filesystem::create_directory(path);
        Spreadsheet spreadsheet(path);
        try {
            spreadsheet.readSync();
            FAIL() << "read " << path;
        } catch (const core::FileSystemError& e) {
            EXPECT_NE(e.message().find(path), std::string::npos) << e.message();
        }
        EXPECT_TRUE(spreadsheet.isEmpty());
    }
}

TEST(SpreadsheetCsv, MissingSheetIsEmptyAndNotStored) {
    Spreadsheet spreadsheet(writeFile("m.csv", "a,b\n"));
    Spreadsheet& same = spreadsheet.readSync();
    EXPECT_EQ(&same, &spreadsheet);
    const Sheet& missing = spreadsheet.getSheet("Sheet2");
    EXPECT_TRUE(missing.data().empty());
    EXPECT_EQ(missing.getColumnCount(), 0u);
    EXPECT_EQ(spreadsheet.getSheets(), std::vector<std::string>{"Sheet1"});
}

TEST(SpreadsheetCsv, ReadingAgainReplacesSheet1) {
    const std::string path = writeFile("r.csv", "a,b\n");
    Spreadsheet spreadsheet(path);
    spreadsheet.readSync();
    std::ofstream(path, std::ios::binary | std::ios::trunc) << "c,d,e\n";
    spreadsheet.readSync();
    EXPECT_EQ(spreadsheet.getSheets(), std::vector<std::string>{"Sheet1"});
    EXPECT_EQ(spreadsheet.getSheet("Sheet1").data(), (Grid{{"c", "d", "e"}}));
}

// Files of several megabytes: the loader hands back the text behind its last pass while it
// parses, and must still read every row whole, in every pass and in both decodings.
TEST(SpreadsheetCsv, LargeFilesLoadWholeInEveryPass) {
    struct Case {
        const char* name;
        char separator;
        bool latin1;
    };
    for (const Case& c : {Case{"comma", ',', false}, Case{"commaLatin1", ',', true}, Case{"semicolon", ';', false},
                          Case{"tab", '\t', false}, Case{"tabLatin1", '\t', true}}) {
        SCOPED_TRACE(c.name);
        const std::string accent = c.latin1 ? "\xE9" : "\xC3\xA9";
        std::string text;
        Grid expected;
        for (int i = 0; i < 40'000; ++i) {
            const std::string id = "row" + std::to_string(i);
            const std::string word = "caf" + accent + std::to_string(i * 7);
            const std::string padding(20 + i % 50, 'x');
            text += id + c.separator + word + c.separator + padding;
            expected.push_back({id, "caf\xC3\xA9" + std::to_string(i * 7), padding});
            if (c.separator == ',' && i % 3 == 0) {
                text += ",\"two\r\nlines " + std::to_string(i) + "\"";
                expected.back().push_back("two&crlf;lines " + std::to_string(i));
            }
            text += i % 2 ? "\r\n" : "\n";
        }
        if (c.separator == ',')
            for (auto& row : expected) row.resize(4);
        ASSERT_GT(text.size(), 2u << 20);  // beyond the release step of 1 MB
        EXPECT_TABLE_EQ(load("large.csv", text), expected);
    }
}

// Delimited text is held to a full sheet's size: rows appended, cells in a row, and rows times
// the widest row before any row is padded. The inputs are generated; each is a few MB at most.
TEST(SpreadsheetCsv, SizeLimits) {
    auto lines = [](const std::string& line, std::size_t count) {
        std::string text;
        text.reserve(line.size() * count);
        for (std::size_t i = 0; i < count; ++i) text += line;
        return text;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;  // a part of the message; "" when it loads
        // The limit the error names as data, its value and the amount that passed it.
        std::string limit = {};
        std::int64_t value = 0;
        std::int64_t amount = 0;
    };
    using namespace spreadsheet::limits;
    const Case cases[] = {
        {"FullHeight", lines("a\n", 1'048'576), ""},
        {"OneRowTooMany", lines("a\n", 1'048'577), "more than 1048576 rows", "kMaxDelimitedRows", kMaxDelimitedRows.value,
         1'048'577},
        {"FullWidth", std::string(16'383, ',') + "x\n", ""},
        {"OneCellTooWide", std::string(16'384, ',') + "x\n", "more than 16384 cells", "kMaxDelimitedColumns",
         kMaxDelimitedColumns.value, 16'385},
        // Counting stops at the first cell past the limit.
        {"WideFirstLineThenShortLines", std::string(20'000, ',') + "\n" + lines("a\n", 20'000), "16384",
         "kMaxDelimitedColumns", kMaxDelimitedColumns.value, 16'385},
        // 3,101 rows of the first row's 16,383 cells: the cells are counted before padding, and
        // the 3,052nd row is the first to pass.
        {"CellsBeforePadding", std::string(16'382, ',') + "x\n" + lines("a\n", 3'100), "more than 50000000",
         "kMaxDelimitedCells", kMaxDelimitedCells.value, 3'052 * 16'383},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<core::GeneralException> failure = loadFailure("limits.csv", c.bytes);
        const std::string error = failure ? failure->message() : "";
        if (c.error.empty()) {
            EXPECT_EQ(error, "");
            continue;
        }
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->reason(), core::Reason::LimitExceeded);
        EXPECT_EQ(failure->limit(), c.limit);
        EXPECT_EQ(failure->limitValue(), c.value);
        EXPECT_EQ(failure->amount(), c.amount);
        EXPECT_EQ(failure->part(), "");
    }
}

// Short rows under a 14-column header read padded to its width; empty rows at the end go.
TEST(SpreadsheetCsv, ShortRowsUnderAWideHeaderReadPadded) {
    std::string text = "h1,h2,h3,h4,h5,h6,h7,h8,h9,h10,h11,h12,h13,h14\n";
    for (int i = 0; i < 200'000; ++i) text += "x,\n";
    for (int i = 0; i < 1'000; ++i) text += ",\n";
    Spreadsheet spreadsheet(writeFile("padded.csv", text));
    const Sheet& sheet = spreadsheet.readSync().getSheet("Sheet1");
    ASSERT_EQ(sheet.data().size(), 200'001u);
    std::vector<std::string> row(14);
    row[0] = "x";
    EXPECT_EQ(sheet.data()[200'000], row);
    EXPECT_EQ(sheet.data()[1], row);
    EXPECT_EQ(sheet.style()[200'000][13], Style::defaultStyle());
}

// A configuration that the first row rules out is parsed for its errors only: its rows, however
// wide, are neither kept nor held to the limits.
TEST(SpreadsheetCsv, ARuledOutConfigurationIsNotHeldToTheLimits) {
    const std::string wide(20'000, ',');
    EXPECT_EQ(load("wide.csv", "a\n" + wide + "\n"), (Grid{{"a"}, {wide}}));
}

TEST(SpreadsheetCsv, ProgressIsHeardAboutOncePerMebibyteUpToTheWhole) {
    std::string text = "a,b\n";
    while (text.size() < (std::size_t{3} << 20)) text += "een,twee,drie\n";
    std::vector<std::pair<std::uint64_t, std::uint64_t>> heard;
    Spreadsheet spreadsheet(writeFile("big.csv", text));
    spreadsheet.readSync([&](std::uint64_t done, std::uint64_t total) { heard.emplace_back(done, total); });
    ASSERT_EQ(heard.size(), 3u);
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].second, text.size());
        EXPECT_GE(heard[i].first, (i + 1) << 20);
        EXPECT_LE(heard[i].first, text.size());
    }
}
