/*
 * Checks the path from decoded cell values to finished sheets: a value becomes its shown text, a
 * colour pair or a null entry becomes a full cell style, and a table of both becomes a trimmed,
 * squared sheet. The first tests call the conversion functions directly, on tables built by a
 * helper that also does the decoder's counting. Others feed rows by hand into the per-workbook
 * collector, where rows go in between begin and end and the sheets come out through a callback.
 * The rest read whole workbooks from fixtures or from packages zipped in memory, and also cover
 * rereading, failing reads and the errors they raise.
 */
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/spreadsheet_decoder.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"
#include "support/kept_text.hpp"
#include "support/table_eq.hpp"
#include "support/test_files.hpp"
#include "support/zip_builder.hpp"
#include "sheet/cell_converter.hpp"
#include "sheet/style_numbers.hpp"
#include "workbook/raw_tables.hpp"
#include "workbook/sheets_while_read.hpp"

using spreadsheet::CellStyle;
using spreadsheet::CellValue;
using spreadsheet::SpreadsheetTable;
using spreadsheet::Style;
using testsupport::keptText;

namespace {

// A row's cell is read by value: a view of it must not outlive it, so none is made implicitly
// and none of a temporary at all.
static_assert(!std::is_convertible_v<spreadsheet::CellText, std::string_view>);
// Forwarding keeps the value category of Cell, so a plain type is tested as a temporary and a
// const reference as a named cell. That is how the two assertions below can give opposite answers
// for one class.
template <typename Cell>
concept Viewable = requires(Cell&& cell) { std::forward<Cell>(cell).view(); };
static_assert(!Viewable<spreadsheet::CellText>);
static_assert(Viewable<const spreadsheet::CellText&>);

// Integers keep all their digits, while doubles are shown to at most fifteen significant digits
// and keep a mark of being doubles: 3.0 gives "3.0", not "3". With 0.1 + 0.2 the stored
// 0.30000000000000004 rounds to 0.300000000000000, and the trailing zeros go, leaving "0.3".
TEST(CellText, EachDecodedValueKind) {
    struct Case {
        const char* name;
        CellValue value;
        std::string text;
    };
    // Blank space and line breaks come through unchanged at this step; trimming and markers belong
    // to the sheet. The expected texts are std::string, so a difference in a single space or sign
    // fails the case.
    const std::vector<Case> cases = {
        {"nothing", std::monostate{}, ""},
        {"empty text", keptText(""), ""},
        {"text kept as is", keptText("  a\r\nb\t "), "  a\r\nb\t "},
        {"date text", keptText("2023-06-23T00:00:00.000"), "2023-06-23T00:00:00.000"},
        {"integer zero", std::int64_t{0}, "0"},
        {"negative integer", std::int64_t{-42}, "-42"},
        {"large integer", std::int64_t{1234567890123}, "1234567890123"},
        {"min integer", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
        {"fraction", 2.5, "2.5"},
        {"integral double", 3.0, "3.0"},
        {"double zero", 0.0, "0.0"},
        {"negative zero", -0.0, "-0.0"},
        {"shortest round trip", 0.25 + 0.125, "0.375"},
        {"rounded to the digits shown", 0.1 + 0.2, "0.3"},
        {"a third", 1.0 / 3.0, "0.333333333333333"},
        {"large double", 1e21, "1e+21"},
        {"small double", 1.5e-7, "1.5e-7"},
        {"nan", std::nan(""), "NaN"},
        {"minus infinity", -std::numeric_limits<double>::infinity(), "-Infinity"},
        {"true", true, "true"},
        {"false", false, "false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CellValue& value = c.value;
        EXPECT_EQ(spreadsheet::cellText(value), c.text);
    }
}

// fixtures/xlsx/long_numbers.xlsx holds the numbers as Python and .NET writers store them, with
// the shortest digits that read back (17 where needed); fixtures/ods/long_numbers.ods is
// LibreOffice Calc 7.4's save of it as ODS, cut to the parts the reader reads:
//   soffice --headless --convert-to ods long_numbers.xlsx
// Both must give the numbers as every office program shows them.
TEST(ShownNumbers, XlsxAndTheSameSheetSavedAsOdsByLibreOfficeGiveOneSheet) {
    // The remarks on the right give the stored digits where they differ from the text shown.
    // Rounding can carry through all the digits: 9.999999999999999E+22 has sixteen nines, so at
    // fifteen digits it becomes 1e+23. The rows without a remark already fit in fifteen digits and
    // must come out unchanged.
    const spreadsheet::TextGrid expected = {
        {"som", "0.3"},                              // 0.30000000000000004
        {"gemeten", "44333.92"},                     // 44333.92000000001
        {"derde", "0.333333333333333"},              // 0.3333333333333333
        {"tweederde", "0.666666666666667"},          // 0.6666666666666666
        {"afstand", "51.812"},                       // 51.812000000000005
        {"tekort", "-51.812"},                       // -51.812000000000005
        {"groot", "1234567890.12346"},               // 1234567890.1234567
        {"onder de helft", "7.90743915000807"},      // 7.907439150008065, a hair below its digits
        {"negens", "1e+23"},                         // 9.999999999999999E+22
        {"klein", "2.5e-300"},                       // 2.5000000000000004E-300
        {"kort", "2.5"},
        {"vijftien cijfers", "0.123456789012345"},
        {"geheel", "42"},
        {"exponent groot", "1e+21"},
        {"exponent klein", "1.5e-7"},
    };
    for (const char* file : {"/xlsx/long_numbers.xlsx", "/ods/long_numbers.ods"}) {
        SCOPED_TRACE(file);
        spreadsheet::Spreadsheet spreadsheet(std::string(FIXTURES_DIR) + file);
        spreadsheet.readSync();
        // An assertion that ends the test, because the next line looks the sheet up by this name.
        // A failure on the first file therefore also skips the second.
        ASSERT_EQ(spreadsheet.getSheets(), (std::vector<std::string>{"Blad1"}));
        EXPECT_TABLE_EQ(spreadsheet.getSheet("Blad1").data(), expected);
    }
}

// A cell without a style entry is a null pointer and must give the same style as the default
// colours do. Only the two colours come from the entry; alignment, bold and italic take the
// default values.
TEST(CellStyleToStyle, ColoursOrTheDefaultCellStyle) {
    const CellStyle red{"FF000000", "FFFF0000"};
    const Style style = spreadsheet::cellStyle(&red);
    EXPECT_EQ(style.fontColor, "FF000000");
    EXPECT_EQ(style.backgroundColor, "FFFF0000");
    EXPECT_EQ(style.align, "left");
    EXPECT_FALSE(style.bold);
    EXPECT_FALSE(style.italic);
    EXPECT_EQ(spreadsheet::cellStyle(nullptr), Style::defaultStyle());
    // The decoders' default colours give a style equal to the default cell style.
    EXPECT_EQ(spreadsheet::cellStyle(&CellStyle::defaultStyle()), Style::defaultStyle());
    // Colours pass through unchecked.
    const CellStyle odd{"null", "#abc"};
    EXPECT_EQ(spreadsheet::cellStyle(&odd).backgroundColor, "#abc");
}

// Does for a hand-written table what the decoder does for a read one: sets the used size, then
// normalises. Both arguments are taken by value and moved in, but the style entries are pointers,
// so the CellStyle objects they refer to must outlive the returned table.
SpreadsheetTable normalised(std::vector<spreadsheet::ValueRow> rows, std::vector<spreadsheet::StyleEntryRow> styles) {
    SpreadsheetTable table;
    table.rows = std::move(rows);
    table.styles = std::move(styles);
    // The loop variable must stay a reference: the row number comes from the distance between its
    // address and the start of the rows, which a copy would break.
    for (const auto& row : table.rows) {
        // Each later row with content overwrites the count, so it ends at the last such row and
        // gaps above it still count. With content in the first and third rows the result is 3.
        if (!spreadsheet::isEmptyRow(row))
            table.maxRows = static_cast<std::int64_t>(&row - table.rows.data()) + 1;
        // Only a cell holding nothing is passed over; an empty or blank text still widens the
        // table. The largest column over all rows wins, whichever row it is in.
        for (std::size_t j = 0; j < row.size(); ++j)
            if (!std::holds_alternative<std::monostate>(row[j]))
                table.maxCols = std::max(table.maxCols, static_cast<std::int64_t>(j) + 1);
    }
    spreadsheet::normalizeTable(table);
    return table;
}

TEST(TableToSheet, ValuesBecomeTextsAndEntriesBecomeStyles) {
    const CellStyle red{"FF000000", "FFFF0000"};
    // The rows have three, two and three cells, so maxCols is 3 and the middle row must gain a
    // cell and a style. Its added style entry shows up as the default style in the expected grid.
    SpreadsheetTable table = normalised(
        {{keptText("name"), std::int64_t{3}, true},
         {keptText(" padded "), std::monostate{}},  // squared with a nothing entry
         {2.5, keptText("x\ny"), 3.0}},
        {{&red, nullptr, &red}, {nullptr, nullptr}, {nullptr, &red, nullptr}});
    const spreadsheet::Sheet sheet = spreadsheet::tableToSheet(table);

    // Trimming and the line-feed marker are the sheet's own normalisation.
    const spreadsheet::TextGrid expectedData = {
        {"name", "3", "true"}, {"padded", "", ""}, {"2.5", "x&hrt;y", "3.0"}};
    EXPECT_EQ(sheet.data(), expectedData);
    const Style redStyle = Style::fromColors("FF000000", "FFFF0000");
    const Style& plain = Style::defaultStyle();
    const spreadsheet::StyleGrid expectedStyle = {
        {redStyle, plain, redStyle}, {plain, plain, plain}, {plain, redStyle, plain}};
    EXPECT_EQ(sheet.style(), expectedStyle);
}

TEST(TableToSheet, DefaultColoursEverywhereGiveTheDefaultStyleGrid) {
    // Has the colours of the shared default but a different address. Together with the shared
    // object and null this gives three ways to say "default", and the result must not depend on
    // which one a cell uses.
    const CellStyle sameAsDefault{"FF000000", "FFFFFFFF"};
    const CellStyle* shared = &CellStyle::defaultStyle();
    SpreadsheetTable table = normalised(
        {{keptText("a"), std::int64_t{1}, keptText("c")}, {std::monostate{}, keptText("b")}},
        {{shared, &sameAsDefault, nullptr}, {nullptr, shared}});
    const spreadsheet::Sheet sheet = spreadsheet::tableToSheet(table);
    EXPECT_EQ(sheet.data(), (spreadsheet::TextGrid{{"a", "1", "c"}, {"", "b", ""}}));
    EXPECT_EQ(sheet.style(), spreadsheet::StyleGrid(2, std::vector<Style>(3, Style::defaultStyle())));
}

// Repeated values reuse the cell before them; equal numbers with different texts must not.
TEST(TableToSheet, RepeatedValuesKeepTheirOwnTexts) {
    const std::string long1(40, 'a');
    const std::string long2(40, 'b');
    // The order matters, since neighbours are what reuse looks at. 0.0 and -0.0 compare equal as
    // doubles but read "0.0" and "-0.0", and the integer 5 stands beside the double 5.0. The first
    // long text returns after another of the same length, so comparing lengths alone would not do.
    SpreadsheetTable table = normalised(
        {{0.0, -0.0, -0.0, 0.0, std::int64_t{5}, 5.0, true, false, keptText(long1), keptText(long2), keptText(long1)}},
        {{}});
    const spreadsheet::Sheet sheet = spreadsheet::tableToSheet(table);
    EXPECT_EQ(sheet.data(),
              (spreadsheet::TextGrid{{"0.0", "-0.0", "-0.0", "0.0", "5", "5.0", "true", "false", long1, long2, long1}}));
}

// One converter per workbook: a text shown on two sheets is converted and kept once.
TEST(TableToSheet, AWorkbookKeepsATextShownOnSeveralSheetsOnce) {
    // The outer spaces and the tab make conversion change this text, so the stored result has to
    // be a new text and cannot simply be the decoded one.
    const spreadsheet::CellValue shared = keptText("  a long text\twith a tab  ");
    spreadsheet::SheetsWhileRead sheets(false);
    spreadsheet::TableRows& rows = sheets.rows();
    const spreadsheet::TableRows::TableId first = rows.begin("one");
    rows.row(first, {shared, shared}, {});
    // Closes the table with its used size, rows first and then columns: one row of two cells here,
    // two rows of one cell for the second table.
    rows.end(first, 1, 2);
    const spreadsheet::TableRows::TableId second = rows.begin("two");
    rows.row(second, {keptText("x")}, {});
    rows.row(second, {shared}, {});
    rows.end(second, 2, 1);
    std::vector<spreadsheet::Sheet> made;
    // The sheets are moved out of the callback so that they can be compared after handing over has
    // ended.
    sheets.handSheets([&](const std::string&, spreadsheet::Sheet sheet) { made.push_back(std::move(sheet)); });
    ASSERT_EQ(made.size(), 2u);
    const spreadsheet::Sheet& one = made[0];
    const spreadsheet::Sheet& two = made[1];
    EXPECT_EQ(one.data()[0][0], "a long text&tab;with a tab");
    // One stored copy: the cells refer to the same bytes.
    const spreadsheet::CellText onOne = one.data()[0][0], againOnOne = one.data()[0][1], onTwo = two.data()[1][0];
    // Addresses are compared rather than contents, because two separate copies with equal contents
    // would pass a comparison of texts.
    EXPECT_EQ(onOne.data(), againOnOne.data());
    EXPECT_EQ(onOne.data(), onTwo.data());
}

// The text conversion makes for a workbook is bounded once, where it is made: each changed long
// text once however many cells and sheets show it, each changed short text and each number's
// text too long for a cell every time. Passing the bound fails at the sheet being converted.
TEST(TableToSheet, ConvertedTextStopsAtItsLimit) {
    using spreadsheet::CellValue;
    const std::string withTab = std::string(40, 'x') + "\t" + std::string(40, 'y');  // 81 bytes, 85 converted
    // Each call starts again at zero, so a shorter row's texts are also the first texts of a
    // longer one: distinct(8) adds just one new text after distinct(7). The digit and letter make
    // each text 83 bytes, 87 once its tab has become a five-byte marker.
    auto distinct = [&](int count) {
        std::vector<CellValue> row;
        for (int i = 0; i < count; ++i) row.push_back(keptText(withTab + std::to_string(i % 10) + char('a' + i / 10)));
        return row;
    };
    auto times = [](const CellValue& value, int count) { return std::vector<CellValue>(count, value); };
    std::vector<CellValue> numbers;
    // 16 or 17 bytes each, as shown to fifteen digits: 0.333333333333333, 1.33333333333333...
    for (int i = 0; i < 70; ++i) numbers.push_back(1.0 / 3 + i);
    struct Case {
        const char* name;
        std::vector<std::vector<CellValue>> sheets;  // one row each
        std::size_t made;  // sheets stored before the error, all of them when none
        std::string detail;  // of the error, empty when none
        std::int64_t amount;  // unchecked when 0
    };
    // Long texts are checked before conversion at five times their size. After seven texts 7 * 87
    // = 609 bytes are used, and the eighth asks for 5 * 83 = 415, giving 1024, though its real 87
    // would fit. The text of 199 tabs is likewise refused at 5 * 201 = 1005, though it would
    // convert to 997. Short texts are checked at their converted size: 58 times 17 is 986, and the
    // next one makes 1003, at the ninth cell of the second sheet. For the numbers, one text of 17
    // bytes and 61 of 16 make 993, so the 63rd passes the limit.
    const std::vector<Case> cases = {
        {"one long text shown on every sheet counts once", {times(keptText(withTab), 50), times(keptText(withTab), 50)}, 2, "", 0},
        {"distinct long texts add up, refused before the copy", {distinct(7), distinct(8)}, 1,
         "bytes, with a text of 83 bytes to convert", 7 * 87 + 5 * 83},
        {"a text five times the room left is refused at once", {{keptText("x" + std::string(199, '\t') + "x")}}, 0,
         "bytes, with a text of 201 bytes to convert", 1005},
        {"grown short texts count every time", {times(keptText("a\t\t\tb"), 50), times(keptText("a\t\t\tb"), 10)}, 1,
         "bytes, with a text of 17 bytes converted", 58 * 17 + 17},
        {"numbers' texts too long for a cell count", {numbers}, 0, "bytes, with a text of 16 bytes made from a number", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lowers just this limit to 1000, so that a few dozen cells can reach it. The error must
        // still carry the limit's own name along with the lowered value.
        spreadsheet::SheetsWhileRead sheets(
            true, {.convertedTextBytes = spreadsheet::limits::kMaxConvertedTextBytes.withValue(1000)});
        spreadsheet::TableRows& rows = sheets.rows();
        for (std::size_t i = 0; i < c.sheets.size(); ++i) {
            const spreadsheet::TableRows::TableId table = rows.begin("S" + std::to_string(i));
            rows.row(table, c.sheets[i], {});
            rows.end(table, 1, static_cast<std::int64_t>(c.sheets[i].size()));
        }
        // Declared outside the try block so that the count survives the error. Sheets handed over
        // before the failing one stay handed over, which is why a case can expect both an error
        // and one sheet.
        std::size_t made = 0;
        try {
            sheets.handSheets([&](const std::string&, spreadsheet::Sheet) { ++made; });
            // Reached only when nothing was thrown, so a case that expects an error fails here.
            // The reverse is caught by the message check, where an empty detail would leave empty
            // brackets.
            EXPECT_TRUE(c.detail.empty()) << "no error";
        } catch (const core::GeneralException& error) {
            EXPECT_EQ(error.message(),
                      "The workbook's converted text size exceeds the limit of 1000 (" + c.detail + ")");
            EXPECT_EQ(error.reason(), core::Reason::LimitExceeded);
            EXPECT_EQ(error.limit(), "kMaxConvertedTextBytes");
            EXPECT_EQ(error.limitValue(), 1000);
            if (c.amount != 0) {
                EXPECT_EQ(error.amount(), c.amount);
            }
        }
        EXPECT_EQ(made, c.made);
    }
}

TEST(TableToSheet, TableWithoutValuesGivesASheetWithoutRows) {
    // No cell holds a value, so maxCols keeps its starting value, although the table does have two
    // rows and one style entry.
    SpreadsheetTable table = normalised({{std::monostate{}}, {}}, {{nullptr}, {}});
    const spreadsheet::Sheet sheet = spreadsheet::tableToSheet(table);
    EXPECT_TRUE(sheet.data().empty());
    EXPECT_TRUE(sheet.style().empty());
}

TEST(TableToSheet, BlankTextsInTheLastColumnAndRowAreDroppedByTheSheet) {
    // The last text ends in U+3000, the ideographic space, so trimming has to know more than the
    // ASCII blanks. The sheet shrinks from two by two to the single cell "a" because its edges are
    // judged after trimming, later than the table's counts.
    SpreadsheetTable table = normalised(
        {{keptText("a"), keptText("  ")}, {keptText(""), keptText(" \u3000")}},
        {{nullptr, nullptr}, {nullptr, nullptr}});
    EXPECT_EQ(table.maxRows, 2);  // counted as values by the decoder
    EXPECT_EQ(table.maxCols, 2);
    const spreadsheet::Sheet sheet = spreadsheet::tableToSheet(table);
    EXPECT_EQ(sheet.data(), (spreadsheet::TextGrid{{"a"}}));
}


// A package of three sheets in the order Zeta, Alpha, Leeg (the last without values).
std::string threeSheetWorkbook() {
    const std::string worksheetType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
    // Builds one relationship entry; the workbook part refers to a sheet by this id, not by the
    // name of its part.
    auto rel = [&](const char* id, const char* target) {
        return std::string("<Relationship Id=\"") + id + "\" Type=\"" + worksheetType + "\" Target=\"" + target + "\"/>";
    };
    auto sheet = [](const std::string& rows) {
        return "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
    };
    // The ids are crossed on purpose of order: Zeta is listed first but lives in sheet2.xml.
    // Zeta's second row and its cell A3 are left out, so the reader has to fill both gaps, and C3
    // holds an empty text that must not leave a third column behind.
    return testsupport::buildZip({
        {"xl/_rels/workbook.xml.rels",
         "<Relationships>" + rel("rId1", "worksheets/sheet1.xml") + rel("rId2", "worksheets/sheet2.xml") +
             rel("rId3", "worksheets/sheet3.xml") + "</Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Zeta\" r:id=\"rId2\"/><sheet name=\"Alpha\" r:id=\"rId1\"/>"
         "<sheet name=\"Leeg\" r:id=\"rId3\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>alpha</v></c></row>")},
        {"xl/worksheets/sheet2.xml",
         sheet("<row r=\"1\"><c r=\"A1\" t=\"str\"><v> zeta </v></c><c r=\"B1\" t=\"b\"><v>0</v></c></row>"
               "<row r=\"3\"><c r=\"B3\"><v>2.5</v></c><c r=\"C3\" t=\"str\"><v></v></c></row>")},
        {"xl/worksheets/sheet3.xml", sheet("")},
    });
}

TEST(ParseWorkbook, SheetsInWorkbookOrderReplacedOnRereadKeptOnFailure) {
    const std::string folder = testsupport::makeTempFolder("parse-workbook-order");
    const std::string path = folder + "/book.xlsx";
    testsupport::writeFile(path, threeSheetWorkbook());
    spreadsheet::Spreadsheet workbook(path);
    workbook.readSync();
    const std::vector<std::string> order = {"Zeta", "Alpha", "Leeg"};
    EXPECT_EQ(workbook.getSheets(), order);
    // The missing second row comes back as blank cells, the boolean 0 as "false", and the column
    // holding just the empty C3 is gone.
    const spreadsheet::TextGrid zeta = {{"zeta", "false"}, {"", ""}, {"", "2.5"}};
    EXPECT_EQ(workbook.getSheet("Zeta").data(), zeta);
    EXPECT_EQ(workbook.getSheet("Alpha").data(), (spreadsheet::TextGrid{{"alpha"}}));
    EXPECT_TRUE(workbook.getSheet("Leeg").data().empty());  // stored, not skipped

    // A second read of the same file must replace the sheets; adding to them would list each name
    // twice.
    workbook.readSync();
    EXPECT_EQ(workbook.getSheets(), order);
    EXPECT_EQ(workbook.getSheet("Zeta").data(), zeta);

    // The same object now meets a file it cannot read. The failing read has to leave the earlier
    // sheets untouched, so the new result may replace them only once the reading has succeeded.
    testsupport::writeFile(path, "not a package");
    EXPECT_THROW(workbook.readSync(), core::UnsupportedError);
    EXPECT_EQ(workbook.getSheets(), order);
    EXPECT_EQ(workbook.getSheet("Zeta").data(), zeta);
}

TEST(ParseWorkbook, RefusedAndUnreadableFilesLeaveNoSheets) {
    const std::string folder = testsupport::makeTempFolder("parse-workbook-errors");
    testsupport::writeFile(folder + "/text.xlsx", "name;amount\nfirst;1\n");
    const std::string package = testsupport::buildZip({{"xl/workbook.xml", "<workbook/>"}});
    // A zip ends with its closing directory record, 22 bytes when it has no comment, so cutting 30
    // bytes removes it and the package can no longer be opened.
    testsupport::writeFile(folder + "/truncated.ods", package.substr(0, package.size() - 30));
    // A proper zip with a workbook part inside, but its mimetype entry names another kind of file,
    // and that is enough to refuse it.
    testsupport::writeFile(folder + "/other.xlsm",
                           testsupport::buildZip({{"mimetype", "application/zip", false}, {"xl/workbook.xml", "<workbook/>"}}));
    for (const char* name : {"/text.xlsx", "/truncated.ods", "/other.xlsm"}) {
        SCOPED_TRACE(name);
        spreadsheet::Spreadsheet workbook(folder + name);
        try {
            workbook.readSync();
            // FAIL leaves the test at once, so the remaining names are not tried after a file that
            // was read by mistake.
            FAIL() << "read";
        } catch (const core::UnsupportedError& e) {
            EXPECT_EQ(e.message(), "Spreadsheet format unsupported");
        }
        EXPECT_TRUE(workbook.isEmpty());
    }
    // Constructing the object for a missing path must succeed; the error comes from reading. It
    // also has its own type, so callers can tell a missing file from an unsupported one.
    spreadsheet::Spreadsheet missing(folder + "/missing.xlsx");
    EXPECT_THROW(missing.readSync(), core::FileSystemError);
    // The byte 0xFF does not occur in valid UTF-8. A mimetype that cannot be read as text is a
    // format error, unlike a readable one of the wrong kind, which is reported as unsupported.
    testsupport::writeFile(folder + "/bad-mimetype.ods", testsupport::buildZip({{"mimetype", "\xFF", false}}));
    spreadsheet::Spreadsheet badMimetype(folder + "/bad-mimetype.ods");
    EXPECT_THROW(badMimetype.readSync(), core::FormatError);
}


// The style entries of decoded tables point into the decoder's own style list, so the decoder
// has to outlive the conversion; colours from a styles part must arrive in every sheet.
TEST(ParseWorkbook, CellColoursFromTheStylesPartReachEverySheet) {
    const std::string relsNs = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string folder = testsupport::makeTempFolder("parse-workbook-colours");
    const std::string path = folder + "/colours.xlsx";
    // Column A carries style 1 and its row number, column B has no style and the value 1. Two
    // hundred rows repeat the same style entry many times over.
    std::string rows;
    for (int r = 1; r <= 200; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" s=\"1\"><v>" +
                std::to_string(r) + "</v></c><c r=\"B" + std::to_string(r) + "\"><v>1</v></c></row>";
    const std::string worksheet = "<worksheet><sheetData>" + rows + "</sheetData></worksheet>";
    // Style indexes count from zero: s="1" picks the second xf in cellXfs, whose fillId="1" picks
    // the second fill, the solid FFFF0000. No fonts are given, so the text colour expected is the
    // default FF000000.
    testsupport::writeFile(path, testsupport::buildZip({
        {"xl/_rels/workbook.xml.rels",
         "<Relationships>"
         "<Relationship Id=\"rId1\" Type=\"" + relsNs + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"rId2\" Type=\"" + relsNs + "/worksheet\" Target=\"worksheets/sheet2.xml\"/>"
         "<Relationship Id=\"rId3\" Type=\"" + relsNs + "/styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns:r=\"" + relsNs + "\"><sheets><sheet name=\"One\" r:id=\"rId1\"/>"
                            "<sheet name=\"Two\" r:id=\"rId2\"/></sheets></workbook>"},
        {"xl/styles.xml",
         "<styleSheet><fills><fill><patternFill patternType=\"none\"/></fill>"
         "<fill><patternFill patternType=\"solid\"><bgColor rgb=\"FFFF0000\"/></patternFill></fill></fills>"
         "<cellStyleXfs><xf/></cellStyleXfs><cellXfs><xf numFmtId=\"0\" fillId=\"0\"/>"
         "<xf numFmtId=\"0\" fillId=\"1\"/></cellXfs></styleSheet>"},
        {"xl/worksheets/sheet1.xml", worksheet},
        {"xl/worksheets/sheet2.xml", worksheet},
    }));
    spreadsheet::Spreadsheet workbook(path);
    workbook.readSync();
    for (const char* name : {"One", "Two"}) {
        SCOPED_TRACE(name);
        const spreadsheet::Sheet& sheet = workbook.getSheet(name);
        // Ends the test on a wrong row count, because the checks after it index row 199 directly.
        // That is the last row, number 200 in the worksheet.
        ASSERT_EQ(sheet.data().size(), 200u);
        EXPECT_EQ(sheet.data()[199][0], "200");
        EXPECT_EQ(sheet.style()[199][0], Style::fromColors("FF000000", "FFFF0000"));
        // The unstyled neighbour in the same row shows that the colour stays with its own cell.
        EXPECT_EQ(sheet.style()[199][1], Style::defaultStyle());
    }
}

}  // namespace
