/*
 * Builds small ODS packages in memory, decodes them and compares the resulting tables, styles and
 * errors with expected values. String helpers nest cells into rows, sheets and a content.xml,
 * which is zipped and handed to OdsDecoder; the decoded cells are then rendered as short marked
 * strings, so that a whole table can be compared as a grid. Tables and styles are read by
 * reference from the decoder, so a test keeps the decoder alive while it looks at them. The last
 * tests go through the outer entry points, with a real LibreOffice file and with a file read by
 * Spreadsheet.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <random>
#include <iterator>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "decoder/ods/ods_decoder.hpp"
#include "decoder/spreadsheet_decoder.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/numbers.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"
#include "support/decoded.hpp"
#include "support/error_kind.hpp"
#include "support/printers.hpp"
#include "support/table_eq.hpp"
#include "support/test_files.hpp"
#include "support/zip_builder.hpp"
#include "zip/zip_archive.hpp"

namespace {

using spreadsheet::CellStyle;
using spreadsheet::CellValue;
using spreadsheet::OdsDecoder;
using spreadsheet::SpreadsheetTable;
using spreadsheet::ZipArchive;
using Grid = std::vector<std::vector<std::string>>;
using testsupport::ErrorKind;

// Each declaration starts with a space, so the string can be glued straight onto the root
// element's name. The fragments built below use these prefixes and would not be
// namespace-well-formed without them.
constexpr const char* kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\"";

// A content.xml with the given automatic styles and spreadsheet body.
std::string content(const std::string& body, const std::string& styles = "") {
    // Body and styles go in unescaped, which lets a test pass raw markup, entities or broken XML.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content") + kNamespaces +
           "><office:automatic-styles>" + styles + "</office:automatic-styles><office:body><office:spreadsheet>" +
           body + "</office:spreadsheet></office:body></office:document-content>";
}

// The name is placed in the attribute as it is, so it must already be valid attribute text.
std::string sheet(const std::string& name, const std::string& rows) {
    return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

// Extra attributes must begin with a space, because they follow the element name directly. The
// same holds for textCell and emptyCell.
std::string row(const std::string& cells, const std::string& attributes = "") {
    return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}

std::string textCell(const std::string& text, const std::string& attributes = "") {
    return "<table:table-cell office:value-type=\"string\"" + attributes + "><text:p>" + text +
           "</text:p></table:table-cell>";
}

// Without a paragraph the cell has no value at all, and at the end of a row it is left out. That
// differs from textCell(""), whose empty paragraph gives an empty text that is kept.
std::string emptyCell(const std::string& attributes = "") { return "<table:table-cell" + attributes + "/>"; }

// The mimetype entry comes first, where the OpenDocument package format expects it.
std::string package(const std::string& contentXml) {
    return testsupport::buildZip({{"mimetype", std::string(spreadsheet::kOdsMediaType), false},
                                  {"content.xml", contentXml}});
}

using DecodedOds = testsupport::Decoded<OdsDecoder>;

DecodedOds decode(const std::string& contentXml) { return DecodedOds::fromBytes(package(contentXml)); }

// Each kind of value gets its own mark, so a test sees the type as well as the content: the
// integer 3 is i3, the double 3.0 is d3.0 and the text 3 is '3'. Nothing is a bare dash, which
// empty text ('') and the text '-' cannot be mistaken for.
std::string show(const CellValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return "-"; }
        std::string operator()(spreadsheet::KeptText text) const { return "'" + std::string(text.str()) + "'"; }
        std::string operator()(std::int64_t integer) const { return "i" + core::intText(integer); }
        std::string operator()(double number) const { return "d" + core::doubleText(number); }
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
    };
    return std::visit(Visitor{}, value);
}

// The row is added before its cells, so a row without cells still shows up as an empty entry and
// the row count stays true.
Grid values(const SpreadsheetTable& table) {
    Grid grid;
    for (const auto& valueRow : table.rows) {
        grid.emplace_back();
        for (const CellValue& value : valueRow) grid.back().push_back(show(value));
    }
    return grid;
}

// Background colours, "-" for a nothing entry.
Grid backgrounds(const SpreadsheetTable& table) {
    Grid grid;
    for (const auto& styleRow : table.styles) {
        grid.emplace_back();
        // A null pointer marks a position that no cell filled, such as the padding of a short row.
        // Such a position is distinct from a cell with the default style.
        for (const CellStyle* style : styleRow) grid.back().push_back(style ? style->background : "-");
    }
    return grid;
}

// Keeps the order in which the tables are iterated, since several tests check that it is document
// order.
std::vector<std::string> names(const DecodedOds& decoder) {
    std::vector<std::string> out;
    for (const auto& entry : decoder.tables()) out.push_back(entry.first);
    return out;
}

// EXPECT_EQ is used because the ASSERT macros can only stand in functions that return void. The
// reference points into the decoder's tables, so the decoder has to outlive its use.
const SpreadsheetTable& only(const DecodedOds& decoder) {
    EXPECT_EQ(decoder.tables().size(), 1u);
    return *decoder.tables().begin()->second;
}

// The grid holds its own strings, so it stays valid after the decoder is destroyed at the end of
// this function.
Grid decodeOne(const std::string& rows) {
    auto decoder = decode(content(sheet("S", rows)));
    return values(only(decoder));
}

// ---- cell values -------------------------------------------------------------------------

struct CellCase {
    const char* name;
    std::string cell;
    std::string expected;
};

class OdsCellValue : public testing::TestWithParam<CellCase> {};

TEST_P(OdsCellValue, ReadsTheValue) {
    // A marker cell after the one under test keeps it from being a trailing empty cell.
    const Grid grid = decodeOne(row(GetParam().cell + textCell("end")));
    // These two checks must stop the test, since the next line indexes into the grid. They also
    // catch a cell that expands to more or fewer than one column.
    ASSERT_EQ(grid.size(), 1u);
    ASSERT_EQ(grid[0].size(), 2u);
    EXPECT_EQ(grid[0][0], GetParam().expected);
}

// Unlike in row and textCell, a space already stands before the attributes, so they need none of
// their own. Without an inner part the cell has no paragraph.
std::string typed(const std::string& type, const std::string& attributes, const std::string& inner = "") {
    return "<table:table-cell office:value-type=\"" + type + "\" " + attributes + ">" + inner + "</table:table-cell>";
}

// Numbers come from office:value, not from the shown paragraph: 42 is read although the text says
// 42,00. A decimal point or exponent makes a double, so 3.0 stays d3.0 while 42 is an integer. The
// exact formula of:=TRUE() turns 1 and 1.0 into true and other numbers into false; of:=FALSE()
// gives false even for 1; other spellings leave the number alone. A string cell is read from its
// direct paragraphs, joined by a line feed, and office:string-value is ignored.
INSTANTIATE_TEST_SUITE_P(
    Types, OdsCellValue,
    testing::Values(
        CellCase{"FloatInteger", typed("float", "office:value=\"42\"", "<text:p>42,00</text:p>"), "i42"},
        CellCase{"FloatFraction", typed("float", "office:value=\"42.5\""), "d42.5"},
        CellCase{"FloatIntegralWithPoint", typed("float", "office:value=\"3.0\""), "d3.0"},
        CellCase{"FloatExponent", typed("float", "office:value=\"1.5E-7\""), "d1.5e-7"},
        CellCase{"FloatHexLiteral", typed("float", "office:value=\"0x10\""), "i16"},
        CellCase{"FloatSurroundingSpace", typed("float", "office:value=\" -7 \""), "i-7"},
        CellCase{"Percentage", typed("percentage", "office:value=\"0.25\""), "d0.25"},
        CellCase{"Currency", typed("currency", "office:value=\"12\" office:currency=\"EUR\""), "i12"},
        CellCase{"TrueFormulaOne", typed("float", "office:value=\"1\" table:formula=\"of:=TRUE()\""), "true"},
        CellCase{"TrueFormulaOnePointZero", typed("float", "office:value=\"1.0\" table:formula=\"of:=TRUE()\""),
                 "true"},
        CellCase{"TrueFormulaZero", typed("float", "office:value=\"0\" table:formula=\"of:=TRUE()\""), "false"},
        CellCase{"TrueFormulaTwo", typed("float", "office:value=\"2\" table:formula=\"of:=TRUE()\""), "false"},
        CellCase{"FalseFormulaZero", typed("float", "office:value=\"0\" table:formula=\"of:=FALSE()\""), "false"},
        CellCase{"FalseFormulaIsFalseWhateverItsValue", typed("float", "office:value=\"1\" table:formula=\"of:=FALSE()\""), "false"},
        CellCase{"FalseFormulaSpelledOtherwiseKeepsNumber", typed("float", "office:value=\"0\" table:formula=\"of:=false()\""), "i0"},
        CellCase{"OtherFormulaKeepsNumber", typed("float", "office:value=\"1\" table:formula=\"of:=TRUE ()\""),
                 "i1"},
        CellCase{"BooleanUpperCase", typed("boolean", "office:boolean-value=\"TRUE\""), "true"},
        CellCase{"BooleanFalse", typed("boolean", "office:boolean-value=\"false\""), "false"},
        CellCase{"BooleanOtherText", typed("boolean", "office:boolean-value=\"yes\""), "false"},
        CellCase{"Date", typed("date", "office:date-value=\"2024-03-01\""), "'2024-03-01T00:00:00.000'"},
        CellCase{"DateTime", typed("date", "office:date-value=\"2024-03-01T13:45:00.5\""),
                 "'2024-03-01T13:45:00.500'"},
        CellCase{"DateWithZone", typed("date", "office:date-value=\"2024-03-01T13:45:00+01:00\""),
                 "'2024-03-01T12:45:00.000Z'"},
        CellCase{"Time", typed("time", "office:time-value=\"PT12H30M00S\""), "'12:30:00'"},
        CellCase{"TimeFraction", typed("time", "office:time-value=\"PT00H00M05.25S\""), "'00:00:05.25'"},
        CellCase{"ValueTypeIsCaseSensitive", typed("Float", "office:value=\"1\"", "<text:p>one</text:p>"), "'one'"},
        CellCase{"StringTwoParagraphs", typed("string", "", "<text:p>a</text:p><text:p>b</text:p>"), "'a\nb'"},
        CellCase{"NoValueTypeReadsParagraphs", "<table:table-cell><text:p>x</text:p></table:table-cell>", "'x'"},
        CellCase{"NoParagraphIsNothing", typed("string", "office:string-value=\"ignored\""), "-"},
        CellCase{"EmptyParagraphIsEmptyText", typed("string", "", "<text:p/>"), "''"},
        CellCase{"SpansJoinedWithoutSeparator",
                 typed("string", "", "<text:p>a<text:span text:style-name=\"T1\">b</text:span>c</text:p>"), "'abc'"},
        CellCase{"LinkText",
                 typed("string", "", "<text:p><text:a xlink:href=\"http://x\">link</text:a> after</text:p>"),
                 "'link after'"},
        CellCase{"WhiteSpaceBetweenSpansKept",
                 typed("string", "", "<text:p><text:span>a</text:span> <text:span>b</text:span></text:p>"), "'a b'"},
        CellCase{"MarkersContributeNothing", typed("string", "", "<text:p>a<text:s/><text:tab/><text:line-break/>b</text:p>"),
                 "'ab'"},
        CellCase{"OnlyDirectParagraphs",
                 typed("string", "", "<text:list><text:list-item><text:p>deep</text:p></text:list-item></text:list>"),
                 "-"},
        CellCase{"EntitiesResolved", typed("string", "", "<text:p>&lt;&amp;&gt;&quot;&apos;&#65;&#x42;</text:p>"),
                 "'<&>\"'AB'"},
        CellCase{"CommentsAndCdataContributeNothing",
                 typed("string", "", "<text:p>a<!-- note -->b<![CDATA[c]]><?pi x?>d</text:p>"), "'abd'"},
        // Raw CR LF and CR are LF before parsing (XML 1.0); referenced ones meet the CR LF rule.
        CellCase{"CarriageReturnLineFeedBecomesLineFeed",
                 typed("string", "", "<text:p>a\r\nb&#13;&#10;c\rd&#13;e</text:p>"), "'a\nb\nc\nd\re'"},
        // Each level of nesting normalises its contributions once more.
        CellCase{"NestedTextNormalisedPerLevel",
                 typed("string", "", "<text:p><text:span><text:span>a&#13;&#13;&#13;\n</text:span></text:span>b&#13;&#13;\n</text:p>"),
                 "'a\nb\r\n'"},
        CellCase{"CarriageReturnAndLineFeedInSeparateContributions",
                 typed("string", "", "<text:p><text:span>a&#13;</text:span>\nb</text:p>"), "'a\r\nb'"},
        CellCase{"CarriageReturnAndLineFeedMeetOneLevelUp",
                 typed("string", "", "<text:p><text:span><text:span>a&#13;</text:span>\nb</text:span></text:p>"),
                 "'a\nb'"},
        CellCase{"CoveredCell",
                 "<table:covered-table-cell office:value-type=\"float\" office:value=\"5\"/>", "i5"}),
    [](const testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

// A reader that called itself for each nested span would need 200,000 stack frames here. The same
// goes for anything that frees the parsed elements recursively, so the test covers cleaning up as
// well.
TEST(OdsDecoder, DeepNestingDoesNotExhaustTheStack) {
    constexpr int kDepth = 200000;
    std::string inner;
    // One level takes 23 characters, 11 for the opening tag and 12 for the closing one, so 32 per
    // level holds the whole string without growing it again.
    inner.reserve(kDepth * 32);
    for (int i = 0; i < kDepth; ++i) inner += "<text:span>";
    // This raw line ending is already a single line feed once the XML parser has read it, which is
    // why the expected text has no carriage return.
    inner += "x\r\n";
    for (int i = 0; i < kDepth; ++i) inner += "</text:span>";
    const Grid grid = decodeOne(row(typed("string", "", "<text:p>" + inner + "</text:p>")));
    EXPECT_EQ(grid, (Grid{{"'x\n'"}}));
}

TEST(OdsDecoder, CarriageReturnsInDeepNestingTakeOnePassPerLevel) {
    // 20,000 spans around a run of 30,000 carriage returns before a line feed, followed by a long
    // text: the text node's own pass and one per span take 20,001 of them. Also a guard against
    // work that grows with depth times text length.
    constexpr int kDepth = 20000;
    constexpr int kReturns = 30000;
    // Copying this text once per level would move 20,000 times 200,000 characters, four billion in
    // all, so such an implementation shows up as a very slow test.
    const std::string tail(200000, 'y');
    std::string inner;
    for (int i = 0; i < kDepth; ++i) inner += "<text:span>";
    for (int i = 0; i < kReturns; ++i) inner += "&#13;";
    inner += "\n" + tail;
    for (int i = 0; i < kDepth; ++i) inner += "</text:span>";
    const std::string cell = typed("string", "", "<text:p>a&#13;" + inner + "\nb</text:p><text:p>&#13;\n</text:p>");
    const Grid grid = decodeOne(row(cell));
    ASSERT_EQ(grid.size(), 1u);
    // The carriage return before the spans meets the line feed only at the paragraph, which is
    // not normalised as a whole; the second paragraph's own text loses its carriage return.
    EXPECT_EQ(grid[0][0], "'a\r" + std::string(kReturns - kDepth - 1, '\r') + "\n" + tail + "\nb\n\n'");
}

// Random paragraphs of nested spans over the letters a, CR and LF, against a plain recursive
// reading that normalises every contribution.
TEST(OdsDecoder, ParagraphTextMatchesARecursiveReading) {
    // The fixed seed makes each run build the same documents, because the standard prescribes the
    // numbers this generator yields. A failure can therefore be repeated.
    std::mt19937 random(7);
    // Both members grow side by side: the markup given to the decoder and the text expected from
    // it.
    struct Built {
        std::string xml;
        std::string text;  // the recursive reading
    };
    // One pass takes one carriage return from a run before a line feed. The text CR CR LF becomes
    // CR LF, and only a second pass, one level further out, makes it LF. So the depth of nesting
    // shows in the result, and the passes cannot be merged into one.
    const auto normalise = [](const std::string& text) { return core::replaceAll(text, "\r\n", "\n"); };
    // A std::function is needed because the lambda calls itself through the captured variable. The
    // depth falls by one per call and ends the recursion at zero.
    std::function<Built(int)> build = [&](int depth) {
        Built built;
        std::string run;  // adjacent text is one text node
        // Must run before a child is added and once more at the end. Letters drawn in separate
        // turns still form one text node in the XML, so they have to be normalised together: a CR
        // from one turn and an LF from the next become one LF.
        const auto flush = [&] {
            built.xml += core::replaceAll(run, "\r", "&#13;");  // raw CRs would be LFs before parsing
            built.text += normalise(run);
            run.clear();
        };
        const int parts = static_cast<int>(random() % 4);
        for (int i = 0; i < parts; ++i) {
            // At depth zero no number is drawn for this choice, as the first condition already
            // decides it. Changing the order of the two conditions would change the documents that
            // the seed yields.
            if (depth > 0 && random() % 2 == 0) {
                flush();
                const Built child = build(depth - 1);
                built.xml += "<text:span>" + child.xml + "</text:span>";
                // The child's text is normalised once more here, for the span around it. The text
                // returned by the outermost call gets no such pass, which matches a paragraph that
                // is not normalised as a whole.
                built.text += normalise(child.text);
            } else {
                // Adds one to four characters, since the loop also runs for zero. The index stays
                // between 0 and 2, so the literal's closing null is not picked.
                for (int n = static_cast<int>(random() % 4); n >= 0; --n) run += "a\r\n"[random() % 3];
            }
        }
        flush();
        return built;
    };
    std::string rows;
    Grid expected;
    for (int i = 0; i < 300; ++i) {
        const Built built = build(5);
        // The second cell gives each row the same width, so no padding appears in the expected
        // grid, and an empty paragraph is seen to stay as empty text before it.
        rows += row(typed("string", "", "<text:p>" + built.xml + "</text:p>") + textCell("end"));
        expected.push_back({"'" + built.text + "'", "'end'"});
    }
    EXPECT_EQ(decodeOne(rows), expected);
}

// ---- errors ------------------------------------------------------------------------------

struct ErrorCase {
    // Shown as the last part of the test name, so it must be unique in the suite and made of
    // letters, digits or underscores.
    const char* name;
    std::string content;
    ErrorKind kind;
    std::string contains;  // part of the message
};

class OdsDecoderError : public testing::TestWithParam<ErrorCase> {};

// Catching the common base class lets one body serve each kind of error, and kindOf then tells
// them apart. An empty contains is found at position 0 of any message, so those cases check the
// kind alone.
TEST_P(OdsDecoderError, FailsTheDecoding) {
    try {
        decode(GetParam().content);
        FAIL() << "no error";
    } catch (const core::Error& error) {
        EXPECT_EQ(testsupport::kindOf(error), GetParam().kind) << error.what();
        EXPECT_NE(error.message().find(GetParam().contains), std::string::npos) << error.message();
    }
}

// Wraps a cell in the smallest complete document, one sheet with one row.
std::string oneCell(const std::string& cell) { return content(sheet("S", row(cell))); }

// An absent attribute is reported as a missing value that names the attribute, while an attribute
// that cannot be read is a format error. A time that is too short is a range error, since PT has
// fewer than three characters. In the UTF-8 case the byte C3 announces a two-byte character, but
// 28 cannot be its second byte. The repeat 1.0 fails because a count has to be written as an
// integer.
INSTANTIATE_TEST_SUITE_P(
    BadInput, OdsDecoderError,
    testing::Values(
        ErrorCase{"EmptyContent", "", ErrorKind::Format, std::string(spreadsheet::messages::kNoRootElement)},
        ErrorCase{"NotXml", "<office:document-content>", ErrorKind::Format, ""},
        ErrorCase{"NotUtf8", content(sheet("S", row(textCell("\xC3\x28")))), ErrorKind::Format, "UTF-8"},
        ErrorCase{"TableWithoutName", content("<table:table>" + row(textCell("a")) + "</table:table>"),
                  ErrorKind::MissingValue, "table:name"},
        ErrorCase{"StyleWithoutName", content("", "<style:style style:family=\"table-cell\"/>"),
                  ErrorKind::MissingValue, "style:name"},
        ErrorCase{"StyleWithoutFamily", content("", "<style:style style:name=\"ce1\"/>"), ErrorKind::MissingValue,
                  "style:family"},
        ErrorCase{"FloatWithoutValue", oneCell(typed("float", "")), ErrorKind::MissingValue, "office:value"},
        ErrorCase{"FloatNotANumber", oneCell(typed("currency", "office:value=\"12 EUR\"")), ErrorKind::Format, ""},
        ErrorCase{"BooleanWithoutValue", oneCell(typed("boolean", "")), ErrorKind::MissingValue,
                  "office:boolean-value"},
        ErrorCase{"DateWithoutValue", oneCell(typed("date", "")), ErrorKind::MissingValue, "office:date-value"},
        ErrorCase{"TimeWithoutValue", oneCell(typed("time", "")), ErrorKind::MissingValue, "office:time-value"},
        ErrorCase{"BadDate", oneCell(typed("date", "office:date-value=\"01-03-2024\"")), ErrorKind::Format,
                  std::string(spreadsheet::messages::kInvalidDateFormat)},
        ErrorCase{"DateOutOfRange", oneCell(typed("date", "office:date-value=\"+999999-01-01\"")),
                  ErrorKind::Format, std::string(spreadsheet::messages::kTimeOutOfRange)},
        ErrorCase{"ShortTime", oneCell(typed("time", "office:time-value=\"PT\"")), ErrorKind::Range, ""},
        ErrorCase{"BadCellRepeat", oneCell(textCell("a", " table:number-columns-repeated=\"2x\"")), ErrorKind::Format,
                  ""},
        ErrorCase{"BadRowRepeat", content(sheet("S", row(textCell("a"), " table:number-rows-repeated=\"1.0\""))),
                  ErrorKind::Format, ""},
        // Cells are read while looking for trailing empties, so a bad one fails even there.
        ErrorCase{"BadCellInTrailingEmptyRow",
                  content(sheet("S", row(textCell("a")) + row(emptyCell() + typed("float", "")))),
                  ErrorKind::MissingValue, "office:value"},
        ErrorCase{"BadCellAtTrailingPosition", oneCell(textCell("a") + typed("date", "office:date-value=\"x\"")),
                  ErrorKind::Format, std::string(spreadsheet::messages::kInvalidDateFormat)}),
    [](const testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

// The package is built by hand because package() always adds a content.xml. An absent entry must
// give the same message as one with no text in it.
TEST(OdsDecoder, MissingContentEntryFailsLikeEmptyText) {
    const std::string bytes = testsupport::buildZip({{"mimetype", std::string(spreadsheet::kOdsMediaType), false}});
    try {
        spreadsheet::DecodedTables::decodeBytes(bytes);
        FAIL() << "no error";
    } catch (const core::FormatError& error) {
        EXPECT_EQ(error.message(), spreadsheet::messages::kNoRootElement);
    }
}

// The error cases above show that an unreadable count fails on a cell or row that is kept. Here
// the same kind of text passes, which proves that trailing empties go before their counts are
// looked at.
TEST(OdsDecoder, RepeatCountsOfLeftOutCellsAndRowsAreNeverRead) {
    const Grid grid = decodeOne(row(textCell("a") + emptyCell(" table:number-columns-repeated=\"junk\"")) +
                                row(emptyCell(), " table:number-rows-repeated=\"junk\""));
    EXPECT_EQ(grid, (Grid{{"'a'"}}));
}

// ---- rows, cells and repeats -----------------------------------------------------------------

TEST(OdsDecoder, RepeatsAndTrailingEmpties) {
    // Empty cells and rows at the end are dropped, those before a filled one are kept and
    // expanded. In EmptyRowsBetweenFilledRowsExpanded the single empty cell, repeated over three
    // rows, gives three rows that are widened to two columns to match the first. Counts of zero or
    // below add nothing, and hexadecimal ones are accepted. Empty text counts as filled, so it
    // holds on to its row and column. Rows inside header rows, groups or another row's cell are
    // taken in document order.
    struct Case {
        const char* name;
        std::string rows;
        Grid expected;
    } cases[] = {
        {"CellRepeatedThreeTimes", row(textCell("a", " table:number-columns-repeated=\"3\"")),
         {{"'a'", "'a'", "'a'"}}},
        {"CellRepeatZeroAppendsNothing",
         row(textCell("a", " table:number-columns-repeated=\"0\"") + textCell("b")), {{"'b'"}}},
        {"CellRepeatNegativeAppendsNothing",
         row(textCell("a", " table:number-columns-repeated=\"-2\"") + textCell("b")), {{"'b'"}}},
        {"HexRepeat", row(textCell("a", " table:number-columns-repeated=\"0x2\"")), {{"'a'", "'a'"}}},
        {"RowRepeatedTwice", row(textCell("a"), " table:number-rows-repeated=\"2\""), {{"'a'"}, {"'a'"}}},
        {"RowRepeatZero", row(textCell("a"), " table:number-rows-repeated=\"0\"") + row(textCell("b")), {{"'b'"}}},
        {"EmptyRowsBetweenFilledRowsExpanded",
         row(textCell("a") + textCell("b")) + row(emptyCell(), " table:number-rows-repeated=\"3\"") +
             row(textCell("c")),
         {{"'a'", "'b'"}, {"-", "-"}, {"-", "-"}, {"-", "-"}, {"'c'", "-"}}},
        {"LeadingEmptyRowsKeptTrailingGone",
         row(emptyCell(), " table:number-rows-repeated=\"2\"") + row(textCell("a")) +
             row(emptyCell(), " table:number-rows-repeated=\"5\""),
         {{"-"}, {"-"}, {"'a'"}}},
        {"EmptyMiddleCellKept", row(textCell("a") + emptyCell(" table:number-columns-repeated=\"2\"") + textCell("b")),
         {{"'a'", "-", "-", "'b'"}}},
        {"ShorterRowsLengthened", row(textCell("a")) + row(textCell("b") + textCell("c")),
         {{"'a'", "-"}, {"'b'", "'c'"}}},
        {"EmptyTextKeepsRowAndColumn", row(textCell("a")) + row(emptyCell() + textCell("")),
         {{"'a'", "-"}, {"-", "''"}}},
        {"OtherRowChildrenIgnored",
         row("<text:p>stray</text:p>" + textCell("a") + "<table:table-column/>" + textCell("b")),
         {{"'a'", "'b'"}}},
        {"NoRows", "<table:table-column table:number-columns-repeated=\"1024\"/>", {}},
        {"OnlyEmptyRows", row(emptyCell(" table:number-columns-repeated=\"1024\""), " table:number-rows-repeated=\"9\""),
         {}},
        {"RowInsideRowWithoutTable",
         row("<table:table-cell office:value-type=\"string\"><text:p>o</text:p>" + row(textCell("i")) +
             "</table:table-cell>") +
             row(textCell("last")),
         {{"'o'"}, {"'i'"}, {"'last'"}}},
        {"RowGroupsAndHeaderRows",
         "<table:table-header-rows>" + row(textCell("h")) + "</table:table-header-rows><table:table-row-group>" +
             row(textCell("g1")) + "<table:table-row-group>" + row(textCell("g2")) +
             "</table:table-row-group></table:table-row-group>" + row(textCell("r")),
         {{"'h'"}, {"'g1'"}, {"'g2'"}, {"'r'"}}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure message, as the loop runs them all within one test.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeOne(c.rows), c.expected);
    }
}

// Spreadsheet programs describe the unused rest of a sheet in this way. Expanding the second row
// alone would mean 1,048,575 times 16,384 cells, about 17 billion.
TEST(OdsDecoder, TrailingEmptyRowRepeatedAMillionTimesCostsNothing) {
    // A repeat far beyond any limit shows that the count is never read, let alone expanded.
    const Grid grid = decodeOne(row(textCell("only") + emptyCell(" table:number-columns-repeated=\"16383\"")) +
                                row(emptyCell(" table:number-columns-repeated=\"16384\""),
                                    " table:number-rows-repeated=\"1048575\"") +
                                row(emptyCell(), " table:number-rows-repeated=\"9223372036854775807\""));
    EXPECT_EQ(grid, (Grid{{"'only'"}}));
}

TEST(OdsDecoder, RepeatedCellsShareOneText) {
    // A few hundred bytes may repeat one cell into millions; each copy must stay a small
    // reference to the same text, not a copy of it.
    auto decoder = decode(content(sheet(
        "S", row(textCell("same", " table:number-columns-repeated=\"300\""), " table:number-rows-repeated=\"200\""))));
    // The sheet has 200 rows of 300 cells, 60,000 in all, from a single cell element.
    const SpreadsheetTable& table = only(decoder);
    ASSERT_EQ(table.rows.size(), 200u);
    const char* text = std::get<spreadsheet::KeptText>(table.rows[0][0]).record;
    EXPECT_EQ(std::get<spreadsheet::KeptText>(table.rows[0][0]).str(), "same");
    for (const auto& valueRow : table.rows) {
        ASSERT_EQ(valueRow.size(), 300u);
        // Both sides are pointers, so this compares addresses. Equal text stored in another place
        // would fail, which is the point of the test.
        for (const CellValue& value : valueRow) ASSERT_EQ(std::get<spreadsheet::KeptText>(value).record, text);
    }
}

// The rows are 3, 1 and 1 cells wide. The third holds nothing and is dropped, the second is padded
// to three columns, and the styles must follow the same shape as the values.
TEST(OdsDecoder, NormalisedTableIsRectangular) {
    auto decoder = decode(content(sheet("S", row(textCell("a") + textCell("b") + textCell("c")) + row(textCell("d")) +
                                                row(emptyCell()))));
    const SpreadsheetTable& table = only(decoder);
    EXPECT_EQ(table.maxRows, 2);
    EXPECT_EQ(table.maxCols, 3);
    ASSERT_EQ(table.styles.size(), 2u);
    for (const auto& styleRow : table.styles) EXPECT_EQ(styleRow.size(), 3u);
}

// ---- styles ------------------------------------------------------------------------------

std::string cellStyle(const std::string& name, const std::string& properties) {
    // The family is fixed here; the properties element decides whether the style gives the cells a
    // colour.
    return "<style:style style:name=\"" + name + "\" style:family=\"table-cell\">" + properties + "</style:style>";
}

TEST(OdsDecoder, CellStylesByName) {
    // The first hash is removed, the rest is put in capitals and FF goes in front: a#b#c becomes
    // FFAB#C, and the word transparent is treated the same way. Cell properties without a colour
    // give white. A style with no cell properties makes no entry, so text-only is absent and the
    // second kept leaves the first one standing, while the second replaced wins. In deep the first
    // properties element in document order counts, however far down it stands.
    const std::string styles =
        cellStyle("yellow", "<style:table-cell-properties fo:background-color=\"#ffcc00\"/>") +
        cellStyle("clear", "<style:table-cell-properties fo:background-color=\"transparent\"/>") +
        cellStyle("plain", "<style:table-cell-properties style:vertical-align=\"top\"/>") +
        cellStyle("text-only", "<style:text-properties fo:color=\"#ff0000\"/>") +
        cellStyle("deep", "<style:x><style:table-cell-properties fo:background-color=\"#0000ff\"/></style:x>"
                          "<style:table-cell-properties fo:background-color=\"#00ff00\"/>") +
        cellStyle("hashes", "<style:table-cell-properties fo:background-color=\"a#b#c\"/>") +
        cellStyle("replaced", "<style:table-cell-properties fo:background-color=\"#111111\"/>") +
        cellStyle("replaced", "<style:table-cell-properties fo:background-color=\"#222222\"/>") +
        cellStyle("kept", "<style:table-cell-properties fo:background-color=\"#333333\"/>") +
        cellStyle("kept", "<style:paragraph-properties/>");
    // Styles count wherever they stand in the document.
    auto decoder = decode(content(cellStyle("in-body", "<style:table-cell-properties fo:background-color=\"#abcdef\"/>"),
                                  styles));
    const auto& map = decoder->cellStylesByName();
    const auto background = [&map](const std::string& name) {
        const auto found = map.find(name);
        // The word none stands for a style that has no entry, which differs from an entry with the
        // default colour.
        return found == map.end() ? std::string("none") : found->second.background;
    };
    EXPECT_EQ(background("yellow"), "FFFFCC00");
    EXPECT_EQ(background("clear"), "FFTRANSPARENT");
    EXPECT_EQ(background("plain"), "FFFFFFFF");
    EXPECT_EQ(background("text-only"), "none");
    EXPECT_EQ(background("deep"), "FF0000FF");
    EXPECT_EQ(background("hashes"), "FFAB#C");
    EXPECT_EQ(background("replaced"), "FF222222");
    EXPECT_EQ(background("kept"), "FF333333");
    EXPECT_EQ(background("in-body"), "FFABCDEF");
    for (const auto& [name, style] : map) EXPECT_EQ(style.foreground, "FF000000") << name;
    // A document without a sheet is no error: it decodes to an empty set of tables.
    EXPECT_TRUE(decoder.tables().empty());
}

TEST(OdsDecoder, CellStylesOfCells) {
    const std::string styles = cellStyle("yellow", "<style:table-cell-properties fo:background-color=\"#ffcc00\"/>") +
                               cellStyle("text-only", "<style:text-properties fo:color=\"#ff0000\"/>");
    // The empty third cell keeps its colour because filled cells follow it. Style names that are
    // unknown or carry no cell properties fall back to the default, shown as FFFFFFFF. In the
    // second row the nine coloured empties are trailing and go. The dashes there are padding,
    // added to reach the six columns of the first row, and have no style at all.
    const std::string rows =
        row(textCell("a", " table:style-name=\"yellow\" table:number-columns-repeated=\"2\"") +
            emptyCell(" table:style-name=\"yellow\"") + textCell("b", " table:style-name=\"text-only\"") +
            textCell("c", " table:style-name=\"unknown\"") + textCell("d") +
            // A coloured empty cell at the end is left out with its colour.
            emptyCell(" table:style-name=\"yellow\"")) +
        row(textCell("e") + emptyCell(" table:style-name=\"yellow\" table:number-columns-repeated=\"9\""));
    auto decoder = decode(content(sheet("S", rows), styles));
    const SpreadsheetTable& table = only(decoder);
    EXPECT_EQ(values(table), (Grid{{"'a'", "'a'", "-", "'b'", "'c'", "'d'"}, {"'e'", "-", "-", "-", "-", "-"}}));
    EXPECT_EQ(backgrounds(table), (Grid{{"FFFFCC00", "FFFFCC00", "FFFFCC00", "FFFFFFFF", "FFFFFFFF", "FFFFFFFF"},
                                        {"FFFFFFFF", "-", "-", "-", "-", "-"}}));
    // Compares addresses: an unstyled cell points at the one shared default rather than at an
    // equal copy.
    EXPECT_EQ(table.styles[0][5], &CellStyle::defaultStyle());
}

// ---- sheets, names and nesting -------------------------------------------------------------------

TEST(OdsDecoder, SheetsInDocumentOrderWithTrimmedNames) {
    // After trimming, the first and third sheet have the same name. The later one replaces the
    // content but keeps the earlier one's place, so First still comes before Second. A sheet
    // without rows is listed all the same, with a height of zero.
    auto decoder = decode(content(sheet(" First\t", row(textCell("1"))) + sheet("Second", "") +
                                  sheet("First", row(textCell("again")))));
    EXPECT_EQ(names(decoder), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(values(*decoder.tables().find("First")), (Grid{{"'again'"}}));
    EXPECT_EQ(decoder.tables().find("Second")->maxRows, 0);
}

TEST(OdsDecoder, NamesAreMatchedByNamespaceWhateverThePrefix) {
    // The same namespace under another prefix reads as under the usual one; a name without a
    // prefix, in no namespace, is not recognised.
    const std::string other =
        "<t:table xmlns:t=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" t:name=\"T\"><t:table-row>"
        "<t:table-cell office:value-type=\"string\"><text:p>x</text:p></t:table-cell></t:table-row></t:table>"
        "<table name=\"U\"/>";
    auto decoder = decode(content(other + sheet("S", "<table:table-row><t:table-cell xmlns:t=\"urn:oasis:names:tc:"
                                                     "opendocument:xmlns:table:1.0\"><text:p>y</text:p></t:table-cell>"
                                                     "</table:table-row>" +
                                                     row(textCell("z")))));
    // The unprefixed table named U is in no namespace and so does not appear.
    EXPECT_EQ(names(decoder), (std::vector<std::string>{"T", "S"}));
    EXPECT_EQ(values(*decoder.tables().find("T")), (Grid{{"'x'"}}));
    // This is the same sheet written with the usual prefix throughout, decoded as the standard to
    // compare with.
    const auto same = decode(content(sheet("S", row("<table:table-cell><text:p>y</text:p></table:table-cell>") +
                                                    row(textCell("z")))));
    EXPECT_EQ(values(*decoder.tables().find("S")), values(only(same)));
}

// Rows of a nested table are added to the outer sheet right after the row that holds them, and to
// the inner sheet as well. The cell around the nested table has no paragraph of its own, so it is
// a trailing empty cell and the row with o1 stays one column wide.
TEST(OdsDecoder, NestedTableRowsCountForBothSheets) {
    const std::string nested = sheet("Inner", row(textCell("i1")) + row(textCell("i2")));
    auto decoder = decode(content(
        sheet("Outer", row(textCell("o1") + "<table:table-cell>" + nested + "</table:table-cell>") + row(textCell("o2")))));
    EXPECT_EQ(names(decoder), (std::vector<std::string>{"Outer", "Inner"}));
    EXPECT_EQ(values(*decoder.tables().find("Outer")), (Grid{{"'o1'"}, {"'i1'"}, {"'i2'"}, {"'o2'"}}));
    EXPECT_EQ(values(*decoder.tables().find("Inner")), (Grid{{"'i1'"}, {"'i2'"}}));
}

// The row c belongs to three sheets at once: its own and both around it. Sheet D shows that after
// leaving the nested tables, rows no longer go to them.
TEST(OdsDecoder, TablesNestedTwoLevelsDeep) {
    const std::string innermost = sheet("C", row(textCell("c")));
    const std::string inner = sheet("B", row(textCell("b") + "<table:table-cell>" + innermost + "</table:table-cell>"));
    auto decoder = decode(content(sheet("A", row(textCell("a") + "<table:table-cell>" + inner + "</table:table-cell>")) +
                                  sheet("D", row(textCell("d")))));
    EXPECT_EQ(names(decoder), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(values(*decoder.tables().find("A")), (Grid{{"'a'"}, {"'b'"}, {"'c'"}}));
    EXPECT_EQ(values(*decoder.tables().find("B")), (Grid{{"'b'"}, {"'c'"}}));
    EXPECT_EQ(values(*decoder.tables().find("C")), (Grid{{"'c'"}}));
    EXPECT_EQ(values(*decoder.tables().find("D")), (Grid{{"'d'"}}));
}

TEST(OdsDecoder, TableInsideLeftOutRowIsListedWithoutRows) {
    const std::string nested = sheet("Inner", row(emptyCell()) + row(emptyCell()));
    // Neither this row nor the rows of the table inside it hold a value, so the outer sheet treats
    // all of them as trailing and leaves them out.
    const std::string removedRow = row("<table:table-cell>" + nested + "</table:table-cell>");
    // A direct child of the sheet: taken in with the sheet's children before the rows went.
    {
        auto decoder = decode(content(sheet("Outer", row(textCell("a")) + removedRow)));
        EXPECT_EQ(names(decoder), (std::vector<std::string>{"Outer", "Inner"}));
        EXPECT_EQ(values(*decoder.tables().find("Outer")), (Grid{{"'a'"}}));
        EXPECT_EQ(decoder.tables().find("Inner")->rows.size(), 0u);
    }
    // Inside a row group, which the sheet's reading reaches only after its trailing rows went:
    // the table is not listed, nor one nested in it.
    {
        auto decoder = decode(content(sheet(
            "Outer", row(textCell("a")) + "<table:table-row-group>" + removedRow + "</table:table-row-group>")));
        EXPECT_EQ(names(decoder), (std::vector<std::string>{"Outer"}));
        EXPECT_EQ(values(*decoder.tables().find("Outer")), (Grid{{"'a'"}}));
        const std::string deeper = sheet("Deeper", row(emptyCell()));
        const std::string inner = sheet("Inner", row("<table:table-cell>" + deeper + "</table:table-cell>"));
        decoder = decode(content(sheet("Outer", row(textCell("a")) + "<table:table-header-rows>" +
                                                    row("<table:table-cell>" + inner + "</table:table-cell>") +
                                                    "</table:table-header-rows>")));
        EXPECT_EQ(names(decoder), (std::vector<std::string>{"Outer"}));
    }
    // A row group with a filled row after it keeps its rows, and the table in them is listed.
    {
        auto decoder = decode(content(sheet("Outer", "<table:table-row-group>" + removedRow +
                                                         "</table:table-row-group>" + row(textCell("b")))));
        EXPECT_EQ(names(decoder), (std::vector<std::string>{"Outer", "Inner"}));
    }
    // A nested table whose own rows were trailing in the outer sheet keeps no rows either.
    {
        // The count of a million would pass unnoticed only if the rows are left out before they
        // are expanded. The inner table is still listed, because the row holding it has a filled
        // cell and stays.
        const std::string inner = sheet("Inner", row(emptyCell(), " table:number-rows-repeated=\"1000000\""));
        auto decoder = decode(content(sheet("Outer", row(textCell("a") + "<table:table-cell>" + inner +
                                                         "</table:table-cell>"))));
        EXPECT_EQ(names(decoder), (std::vector<std::string>{"Outer", "Inner"}));
        EXPECT_EQ(values(*decoder.tables().find("Outer")), (Grid{{"'a'"}}));
        EXPECT_EQ(decoder.tables().find("Inner")->rows.size(), 0u);
    }
}

// Writers may bind the OpenDocument namespaces to other prefixes, or one as the default: the
// same document reads the same.
TEST(OdsDecoder, OtherPrefixesForTheSameNamespacesReadTheSame) {
    // The sample mixes text, a number, a colour, repeated cells and repeated rows, so that names
    // from the table, office, text, style and fo namespaces all affect the result.
    const std::string usual = content(
        sheet("Blad1", row(textCell("a") + typed("float", " office:value=\"2.5\"") +
                           textCell("c", " table:style-name=\"geel\"")) +
                           row(emptyCell(" table:number-columns-repeated=\"2\"") + textCell("d"),
                               " table:number-rows-repeated=\"2\"")),
        cellStyle("geel", "<style:table-cell-properties fo:background-color=\"#ffcc00\"/>"));
    // Puts names, values and colours into one string, so that two decoded documents can be
    // compared in a single step.
    const auto describe = [](const DecodedOds& decoder) {
        std::string out;
        for (const auto& [name, table] : decoder.tables()) {
            out += name + ":";
            for (const auto& r : values(*table))
                for (const auto& v : r) out += v + ",";
            for (const auto& r : table->styles)
                for (const auto* style : r) out += style == nullptr ? "-," : style->background + ",";
        }
        return out;
    };
    const std::string expected = describe(decode(usual));
    // Guards the comparisons below: if the colour were lost in the usual form too, equal results
    // would prove little.
    ASSERT_NE(expected.find("FFFFCC00"), std::string::npos) << expected;
    const auto replaced = [](std::string text, const std::string& from, const std::string& to) {
        // The search goes on after the inserted text. That is needed because a replacement may
        // contain what is being looked for, as the default namespace declaration below does, and
        // the loop would then never end.
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
            text.replace(at, from.size(), to);
        return text;
    };
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"table", "t"}, {"office", "o"}, {"text", "x"}, {"style", "s"}, {"fo", "f"}}) {
        // Each round starts again from the usual document, so just one prefix differs at a time.
        std::string other = usual;
        // Element and attribute names, and the declaration; the namespace names stay as they are.
        for (const std::string form : {"<", "</", " "}) other = replaced(other, form + from + ":", form + to + ":");
        other = replaced(other, "xmlns:" + from + "=", "xmlns:" + to + "=");
        SCOPED_TRACE(other);
        EXPECT_EQ(describe(decode(other)), expected);
    }
    // The table namespace as the default one, its elements unprefixed.
    std::string unprefixed = replaced(replaced(usual, "<table:", "<"), "</table:", "</");
    // The prefixed declaration stays beside the default one. A default namespace does not apply to
    // attributes, so table:name and the repeat counts still need their prefix.
    unprefixed = replaced(unprefixed, " xmlns:table=", " xmlns=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" xmlns:table=");
    SCOPED_TRACE(unprefixed);
    EXPECT_EQ(describe(decode(unprefixed)), expected);
}

// Goes through DecodedTables, which has to pick the decoder from the package itself. The cast
// gives null for any other decoder, and the check then stops the test.
TEST(OdsDecoder, DecodedThroughTheFrame) {
    auto decoder = spreadsheet::DecodedTables::decodeBytes(package(content(sheet("S", row(textCell("x"))))));
    ASSERT_NE(dynamic_cast<const OdsDecoder*>(&decoder->decoder()), nullptr);
    ASSERT_EQ(decoder->tables().size(), 1u);
    EXPECT_EQ(values(*decoder->tables().begin()->second), (Grid{{"'x'"}}));
}

// ---- limits ------------------------------------------------------------------------------

TEST(OdsDecoder, SizeLimitsFailBeforeExpanding) {
    using namespace spreadsheet::limits;
    // The largest 64-bit count, which is what an amount too big to be held is reported as.
    constexpr std::int64_t kMostAmount = std::numeric_limits<std::int64_t>::max();
    // The amounts follow from the rows: 16,384 columns and one more make 16,385, and 100 columns
    // by 600,000 rows make 60 million cells, although neither side alone passes its own limit. In
    // the last case just two rows are filled, but the million empty ones between them would be
    // widened to 16,384 columns, giving 1,000,002 times 16,384 or 16,384,032,768 cells.
    struct Case {
        const char* name;
        std::string rows;
        std::string contains;
        // The limit the error names as data, its value, and the amount that would pass it.
        std::string limit;
        std::int64_t value;
        std::int64_t amount;
    } cases[] = {
        {"TooWide", row(textCell("a", " table:number-columns-repeated=\"16384\"") + textCell("b")), "16384",
         "kMaxColumns", kMaxColumns.value, 16'385},
        {"TooWideHugeRepeat", row(textCell("a", " table:number-columns-repeated=\"9223372036854775807\"")),
         "9223372036854775807", "kMaxColumns", kMaxColumns.value, kMostAmount},
        // A width that no 64-bit count holds stands as the largest one.
        {"TooWideHugeRepeatAfterACell",
         row(textCell("a") + textCell("b", " table:number-columns-repeated=\"9223372036854775807\"")),
         "9223372036854775807", "kMaxColumns", kMaxColumns.value, kMostAmount},
        {"TooLong",
         row(textCell("a"), " table:number-rows-repeated=\"1048576\"") + row(textCell("b")), "1048576",
         "kMaxRows", kMaxRows.value, 1'048'577},
        {"TooManyCells",
         row(textCell("a", " table:number-columns-repeated=\"100\""), " table:number-rows-repeated=\"600000\""),
         "50000000", "kMaxCells", kMaxCells.value, 60'000'000},
        // Empty rows cost nothing while read, but normalisation would widen each of them.
        {"TooManyCellsAfterNormalising",
         row(textCell("a", " table:number-columns-repeated=\"16384\"")) +
             row(emptyCell(), " table:number-rows-repeated=\"1000000\"") + row(textCell("b")),
         "1000002 rows by 16384 columns", "kMaxCells", kMaxCells.value, 1'000'002LL * 16'384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            decode(content(sheet("Big", c.rows)));
            // FAIL would return from the test here and skip the remaining cases; this records the
            // failure and lets the loop go on.
            ADD_FAILURE() << "no error";
        } catch (const core::GeneralException& error) {
            // The message must name the sheet, so that a user can tell which one is too large. The
            // checks on limit, value and amount cover the same facts as data, for callers that do
            // not read the text.
            EXPECT_NE(error.message().find("\"Big\""), std::string::npos) << error.message();
            EXPECT_NE(error.message().find(c.contains), std::string::npos) << error.message();
            EXPECT_EQ(error.reason(), core::Reason::LimitExceeded);
            EXPECT_EQ(error.limit(), c.limit);
            EXPECT_EQ(error.limitValue(), c.value);
            EXPECT_EQ(error.amount(), c.amount);
        }
    }
}

TEST(OdsDecoder, LimitsThemselvesAreAllowed) {
    // The counts add up to 16,383 plus 1, exactly the widest sheet allowed. One column more fails
    // in the test above, so together they fix the limit as inclusive.
    const Grid grid = decodeOne(row(textCell("a", " table:number-columns-repeated=\"16383\"") + textCell("b")));
    ASSERT_EQ(grid.size(), 1u);
    EXPECT_EQ(grid[0].size(), static_cast<std::size_t>(spreadsheet::limits::kMaxColumns.value));
    EXPECT_EQ(grid[0].back(), "'b'");
}

}  // namespace

namespace {

// ---- a workbook saved by an office suite ---------------------------------------------------------
// fixtures/ods/briefing_libreoffice.ods is LibreOffice Calc 7.4's own conversion of the CSV beside it:
//   soffice --headless --infilter="CSV:44,34,76,1" --convert-to ods briefing_libreoffice.csv

TEST(OdsDecoder, WorkbookSavedByLibreOffice) {
    // The file is opened in binary mode, as newline translation on some platforms would damage the
    // zip data. A file that cannot be opened yields an empty string, which the check below turns
    // into a clear failure.
    const std::string bytes = [] {
        std::ifstream in(std::string(FIXTURES_DIR) + "/ods/briefing_libreoffice.ods", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_FALSE(bytes.empty());
    auto decoder = spreadsheet::DecodedTables::decodeBytes(bytes);
    ASSERT_EQ(decoder->tables().size(), 1u);
    EXPECT_EQ(decoder->tables().begin()->first, "briefing");
    const SpreadsheetTable& table = *decoder->tables().begin()->second;
    // The grid shows what a real writer stores: dates as full timestamps, times without their
    // frame, percentages as plain fractions such as 0.15, and yes or no as booleans. Whole numbers
    // are integers even in a column that elsewhere holds fractions. The dashes are an empty last
    // cell padded to the header's width and an empty cell in the middle of a row.
    EXPECT_EQ(values(table),
              (Grid{{"'Titel'", "'Klant'", "'Datum'", "'Tijd'", "'Aantal'", "'Prijs'", "'Korting'", "'Akkoord'",
                     "'Omschrijving'", "'Contact'", "'Telefoon'", "'Plaats'", "'Status'", "'Opmerking'"},
                    {"'Voorjaarscampagne'", "'Bakkerij de Vries'", "'2024-03-01T00:00:00.000'", "'12:30:00'", "i42",
                     "d12.5", "d0.15", "true", "'Twee regels\ntekst'", "'Jan Jansen'", "i612345678", "'Utrecht'",
                     "'open'", "-"},
                    {"'Zomeractie'", "'Fietsenwinkel Smit'", "'2024-06-15T00:00:00.000'", "'09:05:00'", "i7", "i1250",
                     "i0", "false", "'Korte omschrijving'", "'Piet Smit'", "i201234567", "'Amsterdam'", "'klaar'",
                     "'met \"aanhalingstekens\"'"},
                    {"'Najaarsbrief'", "'Caf\xC3\xA9 Zeezicht'", "'2024-10-31T00:00:00.000'", "'17:45:00'", "i0",
                     "d-3.75", "i1", "true", "'spaties rondom '", "'Anna de Boer'", "-", "'Den Haag'", "'open'",
                     "'\xE2\x82\xAC teken'"}}));
    for (const auto& styleRow : table.styles)
        for (const CellStyle* style : styleRow)
            if (style != nullptr) {
                // Compared by value, not by address, so a style entry of the file's own passes as
                // long as its colours are the default ones.
                EXPECT_EQ(*style, CellStyle::defaultStyle());
            }
}

// The whole library path: file to sheets, colours included (the decoder's styles must still be
// readable when the tables become sheets).
TEST(OdsDecoder, ColouredWorkbookReadThroughSpreadsheet) {
    const std::string styles =
        cellStyle("head", "<style:table-cell-properties fo:background-color=\"#ffcc00\"/>");
    // The last row element fills the sheet up to its full height, 2 plus 1,048,574 being
    // 1,048,576. It holds nothing, so the result has just two rows.
    const std::string rows = row(textCell("Titel", " table:style-name=\"head\"") + textCell("Klant")) +
                             row(textCell("a") + textCell("b")) +
                             row(emptyCell(" table:number-columns-repeated=\"1024\""),
                                 " table:number-rows-repeated=\"1048574\"");
    const std::string path = testsupport::makeTempFolder("ods_colours") + "/colours.ods";
    testsupport::writeFile(path, package(content(sheet("Blad1", rows), styles)));
    spreadsheet::Spreadsheet spreadsheet(path);
    // The file is read here; the sheets are asked for afterwards.
    spreadsheet.readSync();
    ASSERT_EQ(spreadsheet.getSheets(), (std::vector<std::string>{"Blad1"}));
    const spreadsheet::Sheet& result = spreadsheet.getSheet("Blad1");
    EXPECT_TABLE_EQ(result.data(), (spreadsheet::TextGrid{{"Titel", "Klant"}, {"a", "b"}}));
    const spreadsheet::Style plain = spreadsheet::Style::defaultStyle();
    // The first colour is the foreground, black by default, and the second the background, where
    // #ffcc00 has become FFFFCC00. The other three cells have no style name and get the default
    // style.
    EXPECT_TABLE_EQ(result.style(), (std::vector<std::vector<spreadsheet::Style>>{
                                        {spreadsheet::Style::fromColors("FF000000", "FFFFCC00"), plain},
                                        {plain, plain}}));
}

}  // namespace
