// XLSX decoding: package parts, style tables, shared strings, rows, cells, values and failures,
// on small workbooks built in memory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "decoder/impl/xlsx_decoder.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "support/zip_builder.hpp"

using spreadsheet::CellStyle;
using spreadsheet::CellValue;
using spreadsheet::SpreadsheetDecoder;
using spreadsheet::SpreadsheetTable;
using spreadsheet::XlsxDecoder;

namespace {

const std::string kRels =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(</Relationships>)";

const std::string kWorkbook =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Blad1" sheetId="1" r:id="rId1"/></sheets></workbook>)";

// A styles part whose cell formats 0..n-1 carry the given number-format ids, with custom codes.
std::string stylesWith(const std::vector<int>& numFmtIds, const std::string& numFmts = "",
                       const std::string& fills = "", const std::string& xfExtra = "") {
    std::string xml = "<styleSheet>";
    if (!numFmts.empty()) xml += "<numFmts>" + numFmts + "</numFmts>";
    xml += fills + "<cellStyleXfs count=\"1\"><xf/></cellStyleXfs><cellXfs>";
    for (int id : numFmtIds) xml += "<xf numFmtId=\"" + std::to_string(id) + "\"" + xfExtra + "/>";
    return xml + "</cellXfs></styleSheet>";
}

std::string sheetWith(const std::string& sheetData) {
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           sheetData + "</sheetData></worksheet>";
}

struct Workbook {
    std::string sheet = sheetWith("");
    std::optional<std::string> styles;
    std::optional<std::string> sharedStrings;
    std::string rels = kRels;
    std::string workbook = kWorkbook;
    std::vector<testsupport::ZipEntry> extra;

    std::string bytes() const {
        std::vector<testsupport::ZipEntry> entries{{"xl/_rels/workbook.xml.rels", rels},
                                                   {"xl/workbook.xml", workbook},
                                                   {"xl/worksheets/sheet1.xml", sheet}};
        if (styles) entries.push_back({"xl/styles.xml", *styles});
        if (sharedStrings) entries.push_back({"xl/sharedStrings.xml", *sharedStrings});
        entries.insert(entries.end(), extra.begin(), extra.end());
        return testsupport::buildZip(entries);
    }
    std::unique_ptr<XlsxDecoder> decode() const {
        auto decoder = SpreadsheetDecoder::decodeBytes(bytes());
        auto* xlsx = dynamic_cast<XlsxDecoder*>(decoder.get());
        EXPECT_NE(xlsx, nullptr);
        decoder.release();
        return std::unique_ptr<XlsxDecoder>(xlsx);
    }
};

const SpreadsheetTable& firstTable(const XlsxDecoder& decoder) {
    EXPECT_FALSE(decoder.tables().empty());
    return *decoder.tables().begin()->second;
}

CellValue text(const char* value) { return std::string(value); }
const CellValue kNothing{};

// The single value of a one-cell sheet.
CellValue onlyValue(const Workbook& workbook) {
    const auto decoder = workbook.decode();
    const SpreadsheetTable& table = firstTable(*decoder);
    EXPECT_EQ(table.rows.size(), 1u);
    if (table.rows.size() != 1 || table.rows[0].size() != 1) {
        ADD_FAILURE() << "expected one cell";
        return {};
    }
    return table.rows[0][0];
}

std::string valueText(const CellValue& value) {
    switch (value.index()) {
    case 0: return "nothing";
    case 1: return "text:" + std::get<std::string>(value);
    case 2: return "int:" + std::to_string(std::get<std::int64_t>(value));
    case 3: return "double:" + std::to_string(std::get<double>(value));
    default: return std::get<bool>(value) ? "bool:true" : "bool:false";
    }
}

// Runs fn and checks that it throws exactly the error kind E; returns its message.
template <class E, class Fn>
std::string expectThrowKind(Fn&& fn) {
    try {
        fn();
    } catch (const E& error) {
        return error.what();
    } catch (const std::exception& other) {
        ADD_FAILURE() << "wrong error: " << other.what();
        return {};
    }
    ADD_FAILURE() << "no error";
    return {};
}

// ---- Number formats, dates and times ---------------------------------------------------------

struct ValueCase {
    const char* name;
    std::vector<int> numFmtIds;  // cell formats; the cell uses s="0" when non-empty
    std::string numFmts;
    std::string cell;  // attributes and content of <c r="A1" ...>
    CellValue expected;
};

class CellValues : public testing::TestWithParam<ValueCase> {};

TEST_P(CellValues, DecodeAsTheFormatSays) {
    const ValueCase& c = GetParam();
    Workbook workbook;
    if (!c.numFmtIds.empty()) workbook.styles = stylesWith(c.numFmtIds, c.numFmts);
    workbook.sharedStrings = R"(<sst><si><t>first</t></si><si><r><t>Hello </t></r><r><t>World</t></r></si></sst>)";
    workbook.sheet = sheetWith("<row r=\"1\"><c r=\"A1\"" + c.cell + "</c></row>");
    EXPECT_EQ(valueText(onlyValue(workbook)), valueText(c.expected));
}

const std::string kDdMmYyyy = R"(<numFmt numFmtId="164" formatCode="dd/mm/yyyy"/>)";
const std::string kYmd = R"(<numFmt numFmtId="164" formatCode="yyyy-mm-dd"/>)";
const std::string kThousands = R"(<numFmt numFmtId="14" formatCode="#,##0"/>)";

INSTANTIATE_TEST_SUITE_P(
    Values, CellValues,
    testing::Values(
        ValueCase{"NoStyleInteger", {}, "", "><v>7</v>", std::int64_t{7}},
        ValueCase{"NoStyleDouble", {}, "", "><v>7.5</v>", 7.5},
        ValueCase{"GeneralId", {0}, "", " s=\"0\"><v>12</v>", std::int64_t{12}},
        ValueCase{"SharedString", {}, "", " t=\"s\"><v>0</v>", text("first")},
        ValueCase{"SharedStringRunsJoined", {}, "", " t=\"s\"><v>1</v>", text("Hello World")},
        ValueCase{"SharedStringHexIndex", {}, "", " t=\"s\"><v> 0x1 </v>", text("Hello World")},
        ValueCase{"BooleanOne", {}, "", " t=\"b\"><v>1</v>", true},
        ValueCase{"BooleanZero", {}, "", " t=\"b\"><v>0</v>", false},
        ValueCase{"BooleanTrueWord", {}, "", " t=\"b\"><v>true</v>", false},
        ValueCase{"ErrorText", {}, "", " t=\"e\"><v>#DIV/0!</v>", text("#DIV/0!")},
        ValueCase{"FormulaString", {}, "", " t=\"str\"><f>A2</f><v>x</v>", text("x")},
        ValueCase{"InlineFirstRunOnly", {}, "", " t=\"inlineStr\"><is><r><t>a</t></r><r><t>b</t></r></is>", text("a")},
        ValueCase{"ValueLineEnds", {}, "", " t=\"str\"><v>a\r\nb\rc&#13;&#10;d</v>", text("a\nb\rc\nd")},
        ValueCase{"ValueEntities", {}, "", " t=\"str\"><v>&lt;&amp;&#x41;&#66;&foo;</v>", text("<&AB&foo;")},
        ValueCase{"ValueTextNodesJoined", {}, "", " t=\"str\"><v>a<!--x-->b<x>no</x>c<![CDATA[no]]></v>", text("abc")},
        ValueCase{"SecondVIgnored", {}, "", " t=\"str\"><v>one</v><v>two</v>", text("one")},
        ValueCase{"OneDecimalIntegral", {164}, R"(<numFmt numFmtId="164" formatCode="0.0"/>)", " s=\"0\"><v>5</v>", text("5")},
        ValueCase{"OneDecimalFraction", {164}, R"(<numFmt numFmtId="164" formatCode="0.0"/>)", " s=\"0\"><v>5.25</v>", 5.25},
        ValueCase{"TextFormat", {49}, R"(<numFmt numFmtId="49" formatCode="@"/>)", " s=\"0\"><v> 0012 </v>", text(" 0012 ")},
        ValueCase{"GeneralCode", {164}, R"(<numFmt numFmtId="164" formatCode="General"/>)", " s=\"0\"><v>3</v>", std::int64_t{3}},
        ValueCase{"DateId14", {14}, "", " s=\"0\"><v>45000</v>", text("2023-03-15T00:00:00.000")},
        ValueCase{"DateId14SerialOne", {14}, "", " s=\"0\"><v>1</v>", text("1899-12-31T00:00:00.000")},
        ValueCase{"DateId14HalfDay", {14}, "", " s=\"0\"><v>45000.5</v>", text("2023-03-15T12:00:00.000")},
        ValueCase{"DateId22", {22}, "", " s=\"0\"><v>45100</v>", text("2023-06-23T00:00:00.000")},
        ValueCase{"DateSerialZero", {15}, "", " s=\"0\"><v>0</v>", text("1899-12-30T00:00:00.000")},
        ValueCase{"DateNegative", {16}, "", " s=\"0\"><v>-1.5</v>", text("1899-12-28T12:00:00.000")},
        ValueCase{"DateCustomCode", {164}, kDdMmYyyy, " s=\"0\"><v>45000</v>", text("2023-03-15T00:00:00.000")},
        ValueCase{"DateCustomYmdStaysSerial", {164}, kYmd, " s=\"0\"><v>45000</v>", std::int64_t{45000}},
        ValueCase{"ThousandsUnderDateId", {14}, kThousands, " s=\"0\"><v>45000</v>", std::int64_t{45000}},
        ValueCase{"TimeHalf", {20}, "", " s=\"0\"><v>0.5</v>", text("12:00:00")},
        ValueCase{"TimeThreeQuarters", {21}, "", " s=\"0\"><v>0.75</v>", text("18:00:00")},
        ValueCase{"TimeDropsDays", {46}, "", " s=\"0\"><v>1.25</v>", text("06:00:00")},
        ValueCase{"TimeTruncates07", {18}, "", " s=\"0\"><v>0.7</v>", text("16:47:59")},
        ValueCase{"TimeTruncates03", {19}, "", " s=\"0\"><v>0.3</v>", text("07:11:59")},
        ValueCase{"TimeCustomCode", {164}, R"(<numFmt numFmtId="164" formatCode="hh:mm:ss"/>)", " s=\"0\"><v>0.5</v>", text("12:00:00")},
        ValueCase{"TimeNegative", {45}, "", " s=\"0\"><v>-0.25</v>", text("18:00:00")},
        ValueCase{"UnknownTypeIsNumber", {}, "", " t=\"n\"><v>2</v>", std::int64_t{2}}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Dates do not depend on the machine's time zone.
TEST(XlsxDates, SameInEveryTimeZone) {
    const char* saved = std::getenv("TZ");
    const std::string savedZone = saved ? saved : "";
    for (const char* zone : {"UTC", "Europe/Amsterdam", "America/New_York", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(zone);
        setenv("TZ", zone, 1);
        tzset();
        EXPECT_EQ(XlsxDecoder::_dateText("45100"), "2023-06-23T00:00:00.000");
        EXPECT_EQ(XlsxDecoder::_dateText("45000"), "2023-03-15T00:00:00.000");
        EXPECT_EQ(XlsxDecoder::_dateText("45000.5"), "2023-03-15T12:00:00.000");
        EXPECT_EQ(XlsxDecoder::_timeText("0.7"), "16:47:59");
        // 26 March 2023, 02:30: a wall-clock time that Amsterdam skips.
        EXPECT_EQ(XlsxDecoder::_dateText("45011.6041666667"), "2023-03-26T14:30:00.000");
        EXPECT_EQ(XlsxDecoder::_dateText("45011.1041666667"), "2023-03-26T02:30:00.000");
    }
    if (saved) setenv("TZ", savedZone.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(XlsxDates, OutOfRangeAndNonNumbersFail) {
    for (const char* x : {"1e300", "NaN", "Infinity", "-Infinity", "9223372036854775807", "100000000000"}) {
        SCOPED_TRACE(x);
        expectThrowKind<core::RangeError>([&] { XlsxDecoder::_dateText(x); });
        expectThrowKind<core::RangeError>([&] { XlsxDecoder::_timeText(x); });
    }
    expectThrowKind<core::FormatError>([] { XlsxDecoder::_dateText("2023-01-01"); });
    // Largest serials that still fit: far in the future, but a date.
    EXPECT_EQ(XlsxDecoder::_dateText("2958465"), "9999-12-31T00:00:00.000");
    EXPECT_EQ(XlsxDecoder::_dateText("3000000"), "+010113-09-19T00:00:00.000");
}

// ---- Rows and cells ---------------------------------------------------------------------------

std::string describe(const SpreadsheetTable& table) {
    std::string out;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        out += "[";
        for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
            if (c) out += ",";
            const CellValue& v = table.rows[r][c];
            out += v.index() == 0 ? "-" : v.index() == 1 ? std::get<std::string>(v) : valueText(v);
            const auto* style = table.styles[r][c];
            out += style == nullptr ? "" : style == &CellStyle::defaultStyle() ? "" : "/" + style->background;
        }
        out += "]";
    }
    return out + " " + std::to_string(table.maxRows) + "x" + std::to_string(table.maxCols);
}

struct GridCase {
    const char* name;
    std::string sheetData;
    std::string expected;  // rows as [a,b], "-" for nothing, "/colour" for a non-default style
};

class RowsAndCells : public testing::TestWithParam<GridCase> {};

TEST_P(RowsAndCells, LandWhereTheRulesPutThem) {
    Workbook workbook;
    workbook.styles = stylesWith({0, 0}, "",
                                 R"(<fills><fill><patternFill patternType="none"/></fill>)"
                                 R"(<fill><patternFill patternType="solid"><bgColor rgb="FFFF0000"/></patternFill></fill></fills>)",
                                 "");
    // Cell format 1 takes the red fill.
    workbook.styles->replace(workbook.styles->rfind("<xf numFmtId=\"0\"/>"), 18, R"(<xf numFmtId="0" fillId="1"/>)");
    workbook.sheet = sheetWith(GetParam().sheetData);
    const auto decoder = workbook.decode();
    EXPECT_EQ(describe(firstTable(*decoder)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, RowsAndCells,
    testing::Values(
        GridCase{"GapBeforeFirstRow", R"(<row r="3"><c r="A3" t="str"><v>a</v></c></row>)", "[-][-][a] 3x1"},
        GridCase{"EmptyFirstRowTakesOnePlace",
                 R"(<row r="3"><c r="A3"/></row><row r="5"><c r="A5" t="str"><v>x</v></c></row>)", "[-][-][-][-][x] 5x1"},
        GridCase{"OnlyEmptyCellsGiveEmptyTable", R"(<row r="3"><c r="A3" s="1"/></row>)", " 0x0"},
        GridCase{"CellGapPadsNothing", R"(<row r="1"><c r="A1" t="str" s="1"><v>a</v></c><c r="C1" t="str"><v>c</v></c></row>)",
                 "[a/FFFF0000,-,c] 1x3"},
        GridCase{"EmptyLastCellShortensRow",
                 R"(<row r="1"><c r="A1" t="str"><v>a</v></c><c r="B1" s="1"/></row><row r="2"><c r="A2" t="str"><v>b</v></c><c r="B2" t="str"><v>c</v></c></row>)",
                 "[a,-][b,c] 2x2"},
        GridCase{"WhiteSpaceCellIsNoEmptyCell", R"(<row r="1"><c r="A1" t="str"> <v>a</v></c><c r="B1" t="inlineStr"> <is><t></t></is></c></row>)",
                 "[a,] 1x2"},
        GridCase{"RowsOutOfOrderAppended",
                 R"(<row r="2"><c r="A2" t="str"><v>two</v></c></row><row r="1"><c r="A1" t="str"><v>one</v></c></row>)",
                 "[-][two][one] 3x1"},
        GridCase{"SameRowNumberTwice",
                 R"(<row r="1"><c r="A1" t="str"><v>a</v></c></row><row r="1"><c r="A1" t="str"><v>b</v></c></row>)",
                 "[a][b] 2x1"},
        GridCase{"CellsOutOfOrderAppended",
                 R"(<row r="1"><c r="C1" t="str"><v>c</v></c><c r="A1" t="str"><v>a</v></c></row>)", "[-,-,c,a] 1x4"},
        GridCase{"TrailingEmptyRowsCut", R"(<row r="1"><c r="B1" t="str"><v>b</v></c></row><row r="2"/><row r="3"><c r="A3"/></row>)",
                 "[-,b] 1x2"},
        GridCase{"LowerCaseAndSpacedReferences", R"(<row r=" 2 "><c r="b 2" t="str"><v>x</v></c></row>)", "[-,-][-,x] 2x2"},
        GridCase{"RowZeroAndNegativeAppend", R"(<row r="0"><c r="A1" t="str"><v>a</v></c></row><row r="-4"><c r="A1" t="str"><v>b</v></c></row>)",
                 "[a][b] 2x1"},
        GridCase{"StyleBeyondTableIsDefault", R"(<row r="1"><c r="A1" s="7" t="str"><v>x</v></c><c r="B1" s="1" t="str"><v>y</v></c></row>)", "[x,y/FFFF0000] 1x2"},
        GridCase{"EmptyTextKeepsRow", R"(<row r="1"><c r="A1" t="str"><v></v></c></row>)", "[] 1x1"},
        GridCase{"PrefixedElementsIgnored", R"(<x:row r="1"><c r="A1" t="str"><v>a</v></c></x:row><row r="2"><x:c r="A2"><v>1</v></x:c></row>)",
                 " 0x0"},
        GridCase{"NonRowChildrenIgnored", R"(<foo><row r="1"><c r="A1" t="str"><v>a</v></c></row></foo><row r="2"><c r="B2"><f>SUM()</f><v>4</v></c><d><c r="A2"><v>9</v></c></d></row>)",
                 "[-,-][-,int:4] 2x2"}),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

}  // namespace
