/*
 * Checks how a package finds its decoder and what the steps after decoding rely on: row counts,
 * squared tables, cell references and styles. Small zip archives are built in memory and decoded,
 * and the test looks at which decoder came out or which error was thrown. The table tests fill a
 * SpreadsheetTable by the decoders' own counting and then normalise it, so that values and styles
 * must keep the same shape. The reference tests turn texts such as AB12 into a column and a row,
 * both counted from one.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/ods/ods_decoder.hpp"
#include "decoder/xlsx/xlsx_cell_reference.hpp"
#include "decoder/xlsx/xlsx_decoder.hpp"
#include "decoder/spreadsheet_decoder.hpp"
#include "workbook/raw_tables.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "support/kept_text.hpp"
#include "support/zip_builder.hpp"

using spreadsheet::CellStyle;
using spreadsheet::CellValue;
using testsupport::keptText;
using spreadsheet::OdsDecoder;
using spreadsheet::SpreadsheetDecoder;
using spreadsheet::SpreadsheetTable;
using spreadsheet::StyleEntry;
using spreadsheet::ValueRow;
using spreadsheet::XlsxDecoder;
using testsupport::buildZip;
using testsupport::ZipEntry;

namespace {

// Held as strings so that cases can add a newline, a space or a stray byte to them.
const std::string kOds(spreadsheet::kOdsMediaType);
const std::string kXlsx(spreadsheet::kXlsxMediaType);

// The smallest parts that each decoder accepts, so that detection can be told apart from decoding.
const ZipEntry kOdsContent{"content.xml",
                           "<office:document-content><office:body><office:spreadsheet>"
                           "<table:table table:name=\"S\"/></office:spreadsheet></office:body>"
                           "</office:document-content>"};
// A workbook without sheets and an empty relationship list are enough for the XLSX decoder, so a
// failure in these cases points at the detection.
const ZipEntry kXlsxWorkbook{"xl/workbook.xml", "<workbook><sheets/></workbook>"};
const ZipEntry kXlsxRels{"xl/_rels/workbook.xml.rels", "<Relationships/>"};

// Ods and Xlsx name the decoder that must come out. Unsupported and Format name two different
// errors: a package that is not recognised, and one whose mimetype is not valid UTF-8.
enum class Kind { Ods, Xlsx, Unsupported, Format };

struct DetectionCase {
    const char* name;
    std::string bytes;
    Kind expected;
};

std::string corruptedMimetype() {
    std::string zip = buildZip({{"mimetype", kOds, true}, kOdsContent});
    // Overwrite the start of the mimetype's deflate data (right after its 30-byte header and
    // its 8-byte name) with an invalid block type: the entry then reads as empty.
    for (std::size_t i = 38; i < 42; ++i) zip[i] = static_cast<char>(0xFF);
    return zip;
}

std::vector<DetectionCase> detectionCases() {
    // Also the source of the two damaged archives. The end record of a zip without a comment is 22
    // bytes long, so cutting 22 bytes removes exactly that record and leaves the entries whole.
    const std::string xlsxPackage = buildZip({kXlsxRels, kXlsxWorkbook});
    // A mimetype entry decides alone when there is one. The ODS type wins beside XLSX parts, and
    // any other content, even an empty one, refuses a package that would be read as XLSX without
    // the entry. The comparison is exact, so a newline, a byte order mark or upper case is
    // refused. Of two entries with the same name the later one counts. The name mimetype must
    // match in case, unlike the workbook path.
    return {
        {"ods_media_type", buildZip({{"mimetype", kOds, false}, kOdsContent}), Kind::Ods},
        {"ods_media_type_deflated", buildZip({{"mimetype", kOds, true}, kOdsContent}), Kind::Ods},
        {"ods_media_type_beside_xlsx_parts", buildZip({{"mimetype", kOds, false}, kOdsContent, kXlsxRels, kXlsxWorkbook}), Kind::Ods},
        {"mimetype_not_first_entry", buildZip({kOdsContent, {"mimetype", kOds, false}}), Kind::Ods},
        {"other_mimetype_beside_workbook", buildZip({{"mimetype", "application/zip", false}, kXlsxRels, kXlsxWorkbook}), Kind::Unsupported},
        {"xlsx_media_type_as_mimetype", buildZip({{"mimetype", kXlsx, false}, kXlsxRels, kXlsxWorkbook}), Kind::Unsupported},
        {"ods_media_type_with_trailing_newline", buildZip({{"mimetype", kOds + "\n", false}, kOdsContent}), Kind::Unsupported},
        {"ods_media_type_with_trailing_space", buildZip({{"mimetype", kOds + " ", false}, kOdsContent}), Kind::Unsupported},
        {"ods_media_type_with_leading_bom", buildZip({{"mimetype", "\xEF\xBB\xBF" + kOds, false}, kOdsContent}), Kind::Unsupported},
        {"ods_media_type_upper_case", buildZip({{"mimetype", "APPLICATION/VND.OASIS.OPENDOCUMENT.SPREADSHEET", false}, kOdsContent}), Kind::Unsupported},
        {"empty_mimetype", buildZip({{"mimetype", "", false}, kXlsxWorkbook}), Kind::Unsupported},
        {"mimetype_that_cannot_be_decompressed", corruptedMimetype(), Kind::Unsupported},
        {"mimetype_not_utf8", buildZip({{"mimetype", "application/\xFF\xFE", false}, kXlsxWorkbook}), Kind::Format},
        {"mimetype_truncated_utf8", buildZip({{"mimetype", kOds + "\xC3", false}, kOdsContent}), Kind::Format},
        {"later_duplicate_mimetype_is_ods", buildZip({{"mimetype", "text/plain", false}, {"mimetype", kOds, false}, kOdsContent}), Kind::Ods},
        {"later_duplicate_mimetype_is_other", buildZip({{"mimetype", kOds, false}, {"mimetype", "text/plain", false}, kOdsContent}), Kind::Unsupported},
        {"workbook_without_mimetype", xlsxPackage, Kind::Xlsx},
        // Part names are compared without regard to case and with backslashes as slashes.
        {"workbook_path_in_other_case", buildZip({{"XL/Workbook.xml", "<workbook/>"}}), Kind::Xlsx},
        {"workbook_path_with_backslash", buildZip({{"xl\\workbook.xml", "<workbook/>"}}), Kind::Xlsx},
        {"mimetype_name_in_other_case", buildZip({{"MIMETYPE", kOds, false}, kOdsContent}), Kind::Unsupported},
        {"neither_entry", buildZip({kOdsContent, {"xl/styles.xml", "<styleSheet/>"}}), Kind::Unsupported},
        {"archive_without_entries", buildZip({}), Kind::Unsupported},
        {"empty_file", "", Kind::Unsupported},
        {"text_file", "name;amount\nfirst;1\n", Kind::Unsupported},
        {"truncated_archive", xlsxPackage.substr(0, xlsxPackage.size() / 2), Kind::Unsupported},
        {"archive_missing_its_end_record", xlsxPackage.substr(0, xlsxPackage.size() - 22), Kind::Unsupported},
    };
}

class KindDetection : public testing::TestWithParam<DetectionCase> {};

// Each case decodes the whole package and not just its type, so the parts in it must be complete
// enough for the decoder that is chosen.
TEST_P(KindDetection, ChoosesTheDecoderOrRefuses) {
    const DetectionCase& c = GetParam();
    switch (c.expected) {
    case Kind::Ods: {
        const auto decoder = spreadsheet::DecodedTables::decodeBytes(c.bytes);
        // The cast on a pointer gives null for another decoder type, which makes a wrong choice a
        // plain failure instead of an exception.
        EXPECT_NE(dynamic_cast<const OdsDecoder*>(&decoder->decoder()), nullptr);
        break;
    }
    case Kind::Xlsx: {
        const auto decoder = spreadsheet::DecodedTables::decodeBytes(c.bytes);
        EXPECT_NE(dynamic_cast<const XlsxDecoder*>(&decoder->decoder()), nullptr);
        break;
    }
    case Kind::Unsupported:
        try {
            spreadsheet::DecodedTables::decodeBytes(c.bytes);
            // Reached when nothing was thrown. An exception of another type passes the handler
            // below and fails the test as well.
            FAIL() << "decoded";
        } catch (const core::UnsupportedError& e) {
            EXPECT_EQ(e.message(), spreadsheet::messages::kFormatUnsupported);
            // The message is the bare text, while what() puts the kind of error in front of it.
            EXPECT_STREQ(e.what(), "Unsupported operation: Spreadsheet format unsupported");
        }
        break;
    case Kind::Format:
        EXPECT_THROW(spreadsheet::DecodedTables::decodeBytes(c.bytes), core::FormatError);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Packages, KindDetection, testing::ValuesIn(detectionCases()),
                         [](const testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

// ---- bookkeeping ----

const CellStyle kRed{"FF000000", "FFFF0000"};

// Just std::monostate means nothing. False, zero and an empty text are values that a sheet can
// hold, so a row with one of them must be kept; a test for truth or length would lose it.
TEST(RowBookkeeping, OnlyNothingEntriesMakeARowEmpty) {
    struct Case {
        const char* name;
        ValueRow row;
        bool empty;
    };
    const std::vector<Case> cases = {
        {"no entries", {}, true},
        {"nothing only", {std::monostate{}, std::monostate{}}, true},
        {"empty text", {std::monostate{}, keptText("")}, false},
        {"false", {false}, false},
        {"integer zero", {std::int64_t{0}}, false},
        {"floating zero", {0.0}, false},
        {"text", {keptText("x"), std::monostate{}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isEmptyRow(c.row), c.empty);
        EXPECT_EQ(!isEmptyRow(c.row), !c.empty);
    }
}

// Appends a row the way the decoders do: value by value with its style entry, counting each
// value, then counting the row.
void appendRow(SpreadsheetTable& table, const std::vector<CellValue>& values, StyleEntry style = nullptr) {
    ValueRow& row = table.rows.emplace_back();
    auto& styles = table.styles.emplace_back();
    // The row has been appended already, so the table's size is its number counted from one. The
    // extent starts from the table's present maxima and can only be trusted for this one row.
    spreadsheet::TableExtent extent{static_cast<std::int64_t>(table.rows.size()), table.maxRows, table.maxCols};
    for (const CellValue& value : values) {
        // The value goes in before it is counted, so the length of the row at that moment is the
        // column of the value, counted from one.
        row.push_back(value);
        // A style is kept for real values alone. An empty entry gets null, yet it still gets an
        // entry, which keeps both rows equally long.
        styles.push_back(std::holds_alternative<std::monostate>(value) ? nullptr : style);
        extent.countFilledColumn(row, value);
    }
    extent.countFilledRow(row);
    // The extent works on its own copies of the maxima, so without these two lines the table would
    // never see the new counts.
    table.maxRows = extent.maxRows;
    table.maxCols = extent.maxCols;
}

// The maxima are positions and not numbers of filled rows or columns. The value "b" in the second
// of four entries gives maxCols 2. The second row is empty and leaves maxRows at 1, but the value
// in the third row lifts it straight to 3, so the empty row between them stays part of the table.
TEST(RowBookkeeping, CountsTrackTheLastValueNotTheLastEntry) {
    SpreadsheetTable table;
    appendRow(table, {std::monostate{}, keptText("b"), std::monostate{}, std::monostate{}});
    EXPECT_EQ(table.maxRows, 1);
    EXPECT_EQ(table.maxCols, 2);
    appendRow(table, {std::monostate{}});
    EXPECT_EQ(table.maxRows, 1);  // an empty row does not count
    appendRow(table, {keptText("")});
    EXPECT_EQ(table.maxRows, 3);  // an empty text is a value
    appendRow(table, {std::int64_t{1}, std::monostate{}, std::monostate{}, false});
    EXPECT_EQ(table.maxRows, 4);
    EXPECT_EQ(table.maxCols, 4);
    appendRow(table, {std::int64_t{7}});
    EXPECT_EQ(table.maxCols, 4);  // never shrinks
}

// With maxRows at 0 both lists are cleared, so no row without values remains, however many were
// appended.
TEST(Normalisation, TableWithoutValuesEndsEmpty) {
    SpreadsheetTable table;
    appendRow(table, {std::monostate{}, std::monostate{}});
    appendRow(table, {});
    normalizeTable(table);
    EXPECT_EQ(table.maxRows, 0);
    EXPECT_EQ(table.maxCols, 0);
    EXPECT_TRUE(table.rows.empty());
    EXPECT_TRUE(table.styles.empty());
}

// Rows of one, five and three entries meet a last value in column 3, the 2.5. The first is padded,
// the second cut and the third left alone, while the two empty rows at the end go.
TEST(Normalisation, CutsAndSquaresValuesAndStylesAlike) {
    SpreadsheetTable table;
    appendRow(table, {keptText("a")}, &kRed);                                       // shorter
    appendRow(table, {std::monostate{}, std::monostate{}, 2.5, std::monostate{}, std::monostate{}}, &kRed);  // longer
    appendRow(table, {keptText(""), std::monostate{}, std::monostate{}}, &kRed);       // exact
    appendRow(table, {std::monostate{}, std::monostate{}, std::monostate{}, std::monostate{}});  // trailing, empty
    appendRow(table, {});
    normalizeTable(table);

    // Stops here on a mismatch, as the expected rows below make sense for a table of three by
    // three alone.
    ASSERT_EQ(table.maxRows, 3);
    ASSERT_EQ(table.maxCols, 3);
    const std::vector<ValueRow> expectedRows = {
        {keptText("a"), std::monostate{}, std::monostate{}},
        {std::monostate{}, std::monostate{}, 2.5},
        {keptText(""), std::monostate{}, std::monostate{}},
    };
    EXPECT_EQ(table.rows, expectedRows);
    // Padding in the style rows is nothing, not the default style.
    const std::vector<std::vector<StyleEntry>> expectedStyles = {
        {&kRed, nullptr, nullptr},
        {nullptr, nullptr, &kRed},
        {&kRed, nullptr, nullptr},
    };
    EXPECT_EQ(table.styles, expectedStyles);
}

TEST(Normalisation, ValuesBeyondTheLastCountedColumnAreCut) {
    // maxCols only grows when a value is counted; a row longer than that loses its tail even
    // if the tail holds values that the decoder chose not to count.
    SpreadsheetTable table;
    // Filled by hand, since appendRow would count "c" and set maxCols to 3. With maxCols at 2 the
    // third value and its style both go.
    table.rows = {{keptText("a"), keptText("b"), keptText("c")}};
    table.styles = {{nullptr, &kRed, &kRed}};
    table.maxRows = 1;
    table.maxCols = 2;
    normalizeTable(table);
    EXPECT_EQ(table.rows, (std::vector<ValueRow>{{keptText("a"), keptText("b")}}));
    EXPECT_EQ(table.styles, (std::vector<std::vector<StyleEntry>>{{nullptr, &kRed}}));
}

// Here maxRows is 1, so one row stays and loses its entries. This differs from a table with
// maxRows 0, which keeps no rows.
TEST(Normalisation, MaxColsZeroEmptiesEveryKeptRow) {
    SpreadsheetTable table;
    table.rows = {{std::monostate{}}, {std::monostate{}}};
    table.styles = {{nullptr}, {nullptr}};
    table.maxRows = 1;
    table.maxCols = 0;
    normalizeTable(table);
    EXPECT_EQ(table.rows, (std::vector<ValueRow>{{}}));
    EXPECT_EQ(table.styles, (std::vector<std::vector<StyleEntry>>{{}}));
}

// ---- A1 references ----

struct CellIdCase {
    const char* name;
    const char* cellId;
    std::int64_t column;  // 0 with row 0: a format error is expected
    std::int64_t row;
};

class CellCoords : public testing::TestWithParam<CellIdCase> {};

TEST_P(CellCoords, ColumnThenRow) {
    const CellIdCase& c = GetParam();
    // Both numbers must be zero to expect an error. One zero alone is a real result: Z0 gives
    // column 26 and row 0, and 12 gives column 0 and row 12.
    if (c.column == 0 && c.row == 0) {
        EXPECT_THROW(spreadsheet::cellCoordsFromCellId(c.cellId), core::FormatError);
    } else {
        EXPECT_EQ(spreadsheet::cellCoordsFromCellId(c.cellId), (std::vector<std::int64_t>{c.column, c.row}));
    }
}

// AB12 gives 1 * 26 + 2 = 28 and XFD gives 24 * 676 + 6 * 26 + 4 = 16384. A row of zero or below
// is returned as read, so a caller that needs a real row has to check it. The last text is written
// as two literals because a hex escape takes in all hex digits that follow, and B5 would become
// part of it.
INSTANTIATE_TEST_SUITE_P(
    References, CellCoords,
    testing::Values(CellIdCase{"A1", "A1", 1, 1}, CellIdCase{"lower_case", "ab12", 28, 12},
                    CellIdCase{"last_cell", "XFD1048576", 16384, 1048576}, CellIdCase{"space_before_row", "B 7", 2, 7},
                    CellIdCase{"surrounding_space", "C3 ", 3, 3}, CellIdCase{"signed_row", "A+5", 1, 5},
                    CellIdCase{"negative_row", "A-5", 1, -5}, CellIdCase{"x_of_a_hex_row_counts_as_letter", "A0x10", 0, 0},
                    CellIdCase{"row_zero", "Z0", 26, 0}, CellIdCase{"no_letters", "12", 0, 12},
                    CellIdCase{"letter_alone", "A", 0, 0}, CellIdCase{"digit_first", "1A", 0, 0},
                    CellIdCase{"letters_between_digits", "A1B2", 0, 0}, CellIdCase{"absolute", "$A$1", 0, 0},
                    CellIdCase{"empty", "", 0, 0}, CellIdCase{"row_too_large_for_64_bits", "A99999999999999999999", 0, 0},
                    // Non-ASCII characters count as one position each, so the row text starts after "É".
                    CellIdCase{"non_ascii_not_a_letter", "\xC3\x89" "B5", 0, 0}),
    [](const testing::TestParamInfo<CellIdCase>& info) { return std::string(info.param.name); });

// Letters count as digits from 1 to 26 in base 26, without a zero, so AA follows Z as 27 and AAA
// is 676 + 26 + 1 = 703. An empty text gives 0, which is no column. FXSHRXW, at 2147483647, shows
// that large values still come out exactly.
TEST(LettersToNumeric, WeightsFromTheLastLetter) {
    const std::vector<std::pair<std::string, std::int64_t>> cases = {
        {"", 0},       {"A", 1},      {"Z", 26},       {"AA", 27},    {"AZ", 52},
        {"ZZ", 702},   {"AAA", 703},  {"XFD", 16384},  {"xfd", 16384}, {"aB", 28},
        {"FXSHRXW", 2147483647},
    };
    for (const auto& [letters, expected] : cases) {
        SCOPED_TRACE(letters);
        EXPECT_EQ(spreadsheet::lettersToNumeric(letters), expected);
    }
    // Far past any sheet's width the result saturates instead of wrapping to a small column.
    EXPECT_EQ(spreadsheet::lettersToNumeric(std::string(40, 'Z')), INT64_MAX);
}

TEST(LetterOnly, UpperCasesAsciiLettersAndZeroesEverythingElse) {
    EXPECT_EQ(spreadsheet::letterOnly(U'A'), U'A');
    EXPECT_EQ(spreadsheet::letterOnly(U'Z'), U'Z');
    EXPECT_EQ(spreadsheet::letterOnly(U'a'), U'A');
    EXPECT_EQ(spreadsheet::letterOnly(U'z'), U'Z');
    // The characters @ and [ stand just outside A to Z, and ` and { just outside a to z, so a
    // range that is off by one fails here. The two accented letters differ by 32 as ASCII letters
    // do, and must still give zero.
    for (char32_t other : {U'0', U'9', U'$', U' ', U'@', U'[', U'`', U'{', U'\u00E9', U'\u00C9', char32_t{0}})
        EXPECT_EQ(spreadsheet::letterOnly(other), 0u) << static_cast<std::uint32_t>(other);
}

TEST(CellStyleModel, DefaultAndTextForm) {
    const CellStyle& style = CellStyle::defaultStyle();
    EXPECT_EQ(style.foreground, "FF000000");
    EXPECT_EQ(style.background, "FFFFFFFF");
    // Compares addresses, not contents, so a function that returned a reference to a fresh equal
    // style on each call would fail.
    EXPECT_EQ(&style, &CellStyle::defaultStyle());  // one shared instance
    EXPECT_EQ(style.toString(), "CellStyle(foreground: FF000000, background: FFFFFFFF)");
    EXPECT_EQ(kRed.toString(), "CellStyle(foreground: FF000000, background: FFFF0000)");
}

}  // namespace
