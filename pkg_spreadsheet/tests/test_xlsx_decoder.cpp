// XLSX decoding: package parts, style tables, shared strings, rows, cells, values and failures,
// on small workbooks built in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "decoder/xlsx/xlsx_decoder.hpp"
#include "zip/zip_archive.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "support/decoded.hpp"
#include "support/kept_text.hpp"
#include "support/printers.hpp"
#include "support/table_eq.hpp"
#include "support/zip_builder.hpp"

using spreadsheet::CellStyle;
using spreadsheet::CellValue;
using spreadsheet::SpreadsheetDecoder;
using spreadsheet::SpreadsheetTable;
using spreadsheet::XlsxDecoder;
using spreadsheet::XlsxCellValues;
using spreadsheet::XlsxStyles;

namespace {

// The relationship targets are relative to the xl folder: "styles.xml" is found at xl/styles.xml,
// where Workbook::bytes puts it. Tests edit this text by searching for Target="styles.xml" and for
// the opening of the rId2 and rId3 elements, so a change of spelling, attribute order or spacing
// here breaks their find calls.
const std::string kRels =
    R"(<?xml version="1.0" encoding="UTF-8"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
    R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
    R"(</Relationships>)";

// The sheet reaches its part through r:id, which must equal the Id of a worksheet relationship in
// kRels. The r prefix has to be bound to this relationships namespace. With another namespace the
// id counts as missing, which the SheetIdInOtherNamespace failure case checks.
const std::string kWorkbook =
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Blad1" sheetId="1" r:id="rId1"/></sheets></workbook>)";

// A styles part whose cell formats 0..n-1 carry the given number-format ids, with custom codes.
std::string stylesWith(const std::vector<int>& numFmtIds, const std::string& numFmts = "",
                       const std::string& fills = "", const std::string& xfExtra = "") {
    // A cell picks its format by position, not by id: stylesWith({14, 21}) makes s="0" a cell with
    // number format 14 and s="1" one with 21. The custom codes come as bare numFmt elements and
    // are wrapped here, while the fills must bring their own fills element. xfExtra goes into
    // every xf and needs its own leading space.
    std::string xml = "<styleSheet>";
    if (!numFmts.empty()) xml += "<numFmts>" + numFmts + "</numFmts>";
    // The cellStyleXfs element must be present even though its one xf is empty: without it the
    // decoder gives no cell colours, and tests that look at a background would see the default
    // style. NumberFormatTables checks that behaviour.
    xml += fills + "<cellStyleXfs count=\"1\"><xf/></cellStyleXfs><cellXfs>";
    for (int id : numFmtIds) xml += "<xf numFmtId=\"" + std::to_string(id) + "\"" + xfExtra + "/>";
    return xml + "</cellXfs></styleSheet>";
}

// The decoder wants a worksheet root with sheetData as its direct child, and fails with a state
// error otherwise. Callers therefore pass rows only, and a test that needs a broken frame writes
// the whole sheet itself.
std::string sheetWith(const std::string& sheetData) {
    return R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           sheetData + "</sheetData></worksheet>";
}

// A package described part by part. A test changes the fields it cares about and leaves the rest
// at defaults that decode, so a failure points at the changed part. Nothing is built until bytes()
// is called, so fields may be edited between two decodes of the same object, as the large-part
// test does.
struct Workbook {
    std::string sheet = sheetWith("");
    // Left empty, the part is not written at all, although the default relationships still name
    // it. The same holds for sharedStrings. An empty string would be different: a part that exists
    // with no content.
    std::optional<std::string> styles;
    std::optional<std::string> sharedStrings;
    std::string rels = kRels;
    std::string workbook = kWorkbook;
    // Parts beyond the fixed five, appended after them with their full package path. They carry
    // their own deflate setting, so the flag below does not reach them.
    std::vector<testsupport::ZipEntry> extra;
    bool deflate = true;  // the parts; stored parts are never inflated ahead on another thread

    // Builds a new archive from the present field values on each call. The relationships, the
    // workbook and the first sheet are written unconditionally, and the two optional parts only
    // when they hold a value.
    std::string bytes() const {
        std::vector<testsupport::ZipEntry> entries{{"xl/_rels/workbook.xml.rels", rels, deflate},
                                                   {"xl/workbook.xml", workbook, deflate},
                                                   {"xl/worksheets/sheet1.xml", sheet, deflate}};
        if (styles) entries.push_back({"xl/styles.xml", *styles, deflate});
        if (sharedStrings) entries.push_back({"xl/sharedStrings.xml", *sharedStrings, deflate});
        entries.insert(entries.end(), extra.begin(), extra.end());
        return testsupport::buildZip(entries);
    }
    // Every call zips and decodes afresh, so two results share no tables and can be compared with
    // each other.
    testsupport::Decoded<XlsxDecoder> decode() const { return testsupport::Decoded<XlsxDecoder>::fromBytes(bytes()); }
};

// The returned reference leads into what the decoder holds, so callers keep the decoder in a local
// variable for as long as they use the table. With several sheets this is the first in the
// decoder's order.
const SpreadsheetTable& firstTable(const testsupport::Decoded<XlsxDecoder>& decoder) {
    EXPECT_FALSE(decoder.tables().empty());
    return *decoder.tables().begin()->second;
}

// Makes an expected text cell of the same kind the decoder produces, so that expected and decoded
// values can be compared directly. Two test bodies below declare a local named text, which hides
// this helper there.
CellValue text(const char* value) { return testsupport::keptText(value); }
// A default CellValue holds the first alternative of the variant, which valueText prints as
// "nothing". It stands for an empty cell and differs from an empty text.
const CellValue kNothing{};

// The single value of a one-cell sheet; a text is copied out of the decoder, which goes here.
CellValue onlyValue(const Workbook& workbook) {
    // The decoder is a local, so the value taken from its table has to be made independent of it
    // before the return.
    const auto decoder = workbook.decode();
    const SpreadsheetTable& table = firstTable(decoder);
    EXPECT_EQ(table.rows.size(), 1u);
    // The expectation above records a failure but lets the function run on, so the sizes are
    // tested again before the indexing. A wrong shape then gives one more failure and an empty
    // value instead of a read outside the table.
    if (table.rows.size() != 1 || table.rows[0].size() != 1) {
        ADD_FAILURE() << "expected one cell";
        return {};
    }
    const CellValue& value = table.rows[0][0];
    // A text refers to storage that goes with the decoder, so its characters are copied into a
    // text of the test's own. Integers, doubles and booleans sit in the variant itself and can be
    // returned as they are.
    if (const auto* t = std::get_if<spreadsheet::KeptText>(&value)) return testsupport::keptText(t->str());
    return value;
}

// Writes the kind in front of the value, so a comparison of two results also compares their types:
// the integer 7 gives "int:7" and the double 7.5 gives "double:7.500000", std::to_string printing
// six decimals. The case numbers follow the order of the alternatives in CellValue; a new or moved
// alternative needs this switch changed with it.
std::string valueText(const CellValue& value) {
    switch (value.index()) {
    case 0: return "nothing";
    case 1: return "text:" + std::string(std::get<spreadsheet::KeptText>(value).str());
    case 2: return "int:" + std::to_string(std::get<std::int64_t>(value));
    case 3: return "double:" + std::to_string(std::get<double>(value));
    default: return std::get<bool>(value) ? "bool:true" : "bool:false";
    }
}

// Runs fn and checks that it throws exactly the error kind E; returns its message.
template <class E, class Fn>
std::string expectThrowKind(Fn&& fn) {
    // Handlers are tried in order, so the one for E must stand before the one for std::exception,
    // which would otherwise take an E derived from it. Both failing paths record a test failure
    // and return an empty message instead of stopping, so a loop over several inputs still reaches
    // the rest. An exception outside std::exception passes through to the test framework.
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
    // Becomes the last part of the test's name through the lambda at the end of the instantiation.
    // The framework accepts only letters, digits and underscores there, and a name may not occur
    // twice in one list.
    const char* name;
    std::vector<int> numFmtIds;  // cell formats; the cell uses s="0" when non-empty
    // Bare numFmt elements that give custom codes to ids in numFmtIds. They are used only when
    // numFmtIds is non-empty, since otherwise no styles part is written.
    std::string numFmts;
    // Starts inside the open tag, right after r="A1", so a case without attributes must begin with
    // ">" and one with attributes with a space. The closing c tag is added by the test.
    std::string cell;  // attributes and content of <c r="A1" ...>
    CellValue expected;
};

// Holds no state; it only ties the parameter type to the test below and to the list of cases.
class CellValues : public testing::TestWithParam<ValueCase> {};

// Turns one case into a workbook with the single cell A1 and compares the printed forms, so an
// integer where a double was expected fails and shows both kinds.
TEST_P(CellValues, DecodeAsTheFormatSays) {
    const ValueCase& c = GetParam();
    Workbook workbook;
    // Without format ids the styles part is left out, which makes the NoStyle cases test a cell
    // with no format tables behind it at all.
    if (!c.numFmtIds.empty()) workbook.styles = stylesWith(c.numFmtIds, c.numFmts);
    // Present in every case so that t="s" cells have something to point at: index 0 is "first",
    // and index 1 is "Hello World", joined from two runs. The second entry also serves the
    // hexadecimal index " 0x1 ".
    workbook.sharedStrings = R"(<sst><si><t>first</t></si><si><r><t>Hello </t></r><r><t>World</t></r></si></sst>)";
    workbook.sheet = sheetWith("<row r=\"1\"><c r=\"A1\"" + c.cell + "</c></row>");
    EXPECT_EQ(valueText(onlyValue(workbook)), valueText(c.expected));
}

// Number format ids from 164 upward are the ones files use for their own codes, so only the code
// text can tell the decoder that these two are dates.
const std::string kDdMmYyyy = R"(<numFmt numFmtId="164" formatCode="dd/mm/yyyy"/>)";
const std::string kYmd = R"(<numFmt numFmtId="164" formatCode="yyyy-mm-dd"/>)";
// Gives the built-in date id 14 a code of its own. With this thousands code the number 45000 stays
// an integer, while the case NumberCodeUnderDateIdKeepsTheId gives the same id the code "0.000"
// and still expects a date. The exception is therefore narrower than "any number code wins over
// the id".
const std::string kThousands = R"(<numFmt numFmtId="14" formatCode="#,##0"/>)";

// Serials count days from 1899-12-30, so 0 is that day, 1 the next and -1.5 is noon on 28 December
// 1899. The fraction is the part of a day: 0.59375 times 24 is 14.25 hours, so 14:15:00. A time of
// day drops whole days, so 1.25 gives 06:00:00 and -0.25 counts back to 18:00:00. An elapsed
// format, id 46 or a code with [h], keeps them, so 1.25 gives 30:00:00.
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
        ValueCase{"InlineRunsJoined", {}, "", " t=\"inlineStr\"><is><r><t>Year</t></r><r><rPr><b/></rPr><t> (range: 3 yrs)</t></r></is>", text("Year (range: 3 yrs)")},
        // A phonetic run (furigana) is a reading aid above the text, no part of it.
        ValueCase{"InlinePhoneticRunLeftOut", {}, "", " t=\"inlineStr\"><is><t>a</t><rPh sb=\"0\" eb=\"1\"><t>b</t></rPh></is>", text("a")},
        ValueCase{"InlinePhoneticRunsBetweenRuns", {}, "",
                  " t=\"inlineStr\"><is><r><t>日本</t></r><rPh sb=\"0\" eb=\"2\"><r><t>ニホン</t></r></rPh><r><t>語</t></r>"
                  "<rPh sb=\"2\" eb=\"3\"><t>ゴ</t></rPh><phoneticPr fontId=\"1\" type=\"noConversion\"/></is>",
                  text("日本語")},
        ValueCase{"InlineWithVOnly", {}, "", " t=\"inlineStr\"><v>from v</v>", text("from v")},
        ValueCase{"InlineRunsAfterV", {}, "", " t=\"inlineStr\"><v>v</v><is><t>is</t></is>", text("is")},
        ValueCase{"InlineRunsBeforeV", {}, "", " t=\"inlineStr\"><is><t>i</t><t>s</t></is><v>v</v>", text("is")},
        ValueCase{"InlineEmptyRun", {}, "", " t=\"inlineStr\"><is><t/></is>", text("")},
        // Raw CR LF and CR are LF before parsing (XML 1.0); referenced ones meet the CR LF rule.
        ValueCase{"ValueLineEnds", {}, "", " t=\"str\"><v>a\r\nb\rc&#13;&#10;d&#13;e</v>", text("a\nb\nc\nd\re")},
        ValueCase{"ValueEntities", {}, "", " t=\"str\"><v>&lt;&amp;&#x41;&#66;&foo;</v>", text("<&AB&foo;")},
        ValueCase{"ValueTextNodesJoined", {}, "", " t=\"str\"><v>a<!--x-->b<x>no</x>c<![CDATA[no]]></v>", text("abc")},
        ValueCase{"LineEndSplitByCommentStays", {}, "", " t=\"str\"><v>a&#13;<!---->\nb</v>", text("a\r\nb")},
        ValueCase{"SecondVIgnored", {}, "", " t=\"str\"><v>one</v><v>two</v>", text("one")},
        ValueCase{"OneDecimalIntegral", {164}, R"(<numFmt numFmtId="164" formatCode="0.0"/>)", " s=\"0\"><v>5</v>", text("5")},
        ValueCase{"OneDecimalFraction", {164}, R"(<numFmt numFmtId="164" formatCode="0.0"/>)", " s=\"0\"><v>5.25</v>", 5.25},
        // Decided on the number as it is shown, fifteen digits: the 5 of the integer 5.
        ValueCase{"OneDecimalNoiseBelowIntegral", {164}, R"(<numFmt numFmtId="164" formatCode="0.0"/>)",
                  " s=\"0\"><v>4.9999999999999991</v>", text("5")},
        ValueCase{"OneDecimalNoiseKeepsTheDouble", {164}, R"(<numFmt numFmtId="164" formatCode="0.0"/>)",
                  " s=\"0\"><v>5.2500000000000009</v>", 5.2500000000000009},
        ValueCase{"TextFormat", {49}, R"(<numFmt numFmtId="49" formatCode="@"/>)", " s=\"0\"><v> 0012 </v>", text(" 0012 ")},
        ValueCase{"GeneralCode", {164}, R"(<numFmt numFmtId="164" formatCode="General"/>)", " s=\"0\"><v>3</v>", std::int64_t{3}},
        ValueCase{"DateId14", {14}, "", " s=\"0\"><v>45000</v>", text("2023-03-15T00:00:00.000")},
        ValueCase{"DateId14SerialOne", {14}, "", " s=\"0\"><v>1</v>", text("1899-12-31T00:00:00.000")},
        ValueCase{"DateId14HalfDay", {14}, "", " s=\"0\"><v>45000.5</v>", text("2023-03-15T12:00:00.000")},
        ValueCase{"DateId22", {22}, "", " s=\"0\"><v>45100</v>", text("2023-06-23T00:00:00.000")},
        ValueCase{"DateSerialZero", {15}, "", " s=\"0\"><v>0</v>", text("1899-12-30T00:00:00.000")},
        ValueCase{"DateNegative", {16}, "", " s=\"0\"><v>-1.5</v>", text("1899-12-28T12:00:00.000")},
        ValueCase{"DateCustomCode", {164}, kDdMmYyyy, " s=\"0\"><v>45000</v>", text("2023-03-15T00:00:00.000")},
        ValueCase{"DateCustomYmd", {164}, kYmd, " s=\"0\"><v>45000</v>", text("2023-03-15T00:00:00.000")},
        ValueCase{"DateTimeCustomCode", {164}, R"(<numFmt numFmtId="164" formatCode="dd-mm-yyyy hh:mm"/>)", " s=\"0\"><v>45000.75</v>", text("2023-03-15T18:00:00.000")},
        ValueCase{"TimeLibreOfficeCode", {164}, R"(<numFmt numFmtId="164" formatCode="HH:MM"/>)", " s=\"0\"><v>0.59375</v>", text("14:15:00")},
        ValueCase{"ElapsedCustomCode", {164}, R"(<numFmt numFmtId="164" formatCode="[h]:mm"/>)", " s=\"0\"><v>1.25</v>", text("30:00:00")},
        ValueCase{"QuotedLettersStayNumber", {164}, R"(<numFmt numFmtId="164" formatCode="0&quot; d&quot;"/>)", " s=\"0\"><v>3</v>", std::int64_t{3}},
        ValueCase{"PercentStaysNumber", {164}, R"(<numFmt numFmtId="164" formatCode="0.0%"/>)", " s=\"0\"><v>0.25</v>", 0.25},
        ValueCase{"ScientificStaysNumber", {164}, R"(<numFmt numFmtId="164" formatCode="0.00E+00"/>)", " s=\"0\"><v>12345</v>", std::int64_t{12345}},
        ValueCase{"NumberCodeUnderDateIdKeepsTheId", {14}, R"(<numFmt numFmtId="14" formatCode="0.000"/>)", " s=\"0\"><v>45000</v>", text("2023-03-15T00:00:00.000")},
        ValueCase{"LongDateId", {31}, "", " s=\"0\"><v>45000</v>", text("2023-03-15T00:00:00.000")},
        ValueCase{"LongDateId58", {58}, "", " s=\"0\"><v>45000</v>", text("2023-03-15T00:00:00.000")},
        ValueCase{"IdBetweenLongDatesIsNumber", {37}, "", " s=\"0\"><v>45000</v>", std::int64_t{45000}},
        ValueCase{"ThousandsUnderDateId", {14}, kThousands, " s=\"0\"><v>45000</v>", std::int64_t{45000}},
        ValueCase{"TimeHalf", {20}, "", " s=\"0\"><v>0.5</v>", text("12:00:00")},
        ValueCase{"TimeThreeQuarters", {21}, "", " s=\"0\"><v>0.75</v>", text("18:00:00")},
        ValueCase{"TimeDropsDays", {21}, "", " s=\"0\"><v>1.25</v>", text("06:00:00")},
        ValueCase{"ElapsedId46KeepsDays", {46}, "", " s=\"0\"><v>1.25</v>", text("30:00:00")},
        ValueCase{"TimeRounds07", {18}, "", " s=\"0\"><v>0.7</v>", text("16:48:00")},
        ValueCase{"TimeRounds03", {19}, "", " s=\"0\"><v>0.3</v>", text("07:12:00")},
        ValueCase{"DateCellTime", {}, "", " t=\"d\"><v>12:00:00</v>", text("12:00:00")},
        ValueCase{"DateCellDuration", {}, "", " t=\"d\"><v>PT26H30M</v>", text("26:30:00")},
        // The fraction of a Strict moment rounds to the millisecond, as a serial's does.
        ValueCase{"DateCellFractionAHairBelowTheSecond", {}, "", " t=\"d\"><v>2014-01-16T15:59:59.99999979045242400</v>",
                  text("2014-01-16T16:00:00.000")},
        ValueCase{"DateCellTimeAHairBelowTheSecond", {}, "", " t=\"d\"><v>10:59:59.9999999999984025</v>", text("11:00:00")},
        ValueCase{"DateCellNumber", {14}, "", " t=\"d\" s=\"0\"><v>45000</v>", text("2023-03-15T00:00:00.000")},
        // Neither a date, a time nor a number: the text as it stands.
        ValueCase{"DateCellOtherText", {}, "", " t=\"d\"><v>invalid::date</v>", text("invalid::date")},
        ValueCase{"DateCellNotIso", {}, "", " t=\"d\"><v>23-06-2023</v>", text("23-06-2023")},
        ValueCase{"DateCellDate", {}, "", " t=\"d\"><v>2023-03-15T18:00:00</v>", text("2023-03-15T18:00:00.000")},
        ValueCase{"TimeCustomCode", {164}, R"(<numFmt numFmtId="164" formatCode="hh:mm:ss"/>)", " s=\"0\"><v>0.5</v>", text("12:00:00")},
        ValueCase{"TimeNegative", {45}, "", " s=\"0\"><v>-0.25</v>", text("18:00:00")},
        ValueCase{"UnknownTypeIsNumber", {}, "", " t=\"n\"><v>2</v>", std::int64_t{2}}),
    [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

// Dates do not depend on the machine's time zone.
TEST(XlsxDates, SameInEveryTimeZone) {
    // The zone belongs to the whole process, so the old setting is noted first and put back after
    // the loop. The pointer afterwards serves only to tell whether the variable was set.
    const char* saved = std::getenv("TZ");
    // The text is copied at once, because the setenv calls below may change or release the memory
    // that getenv pointed to.
    const std::string savedZone = saved ? saved : "";
    // The zones lie on both sides of UTC, so a conversion that went through local time would move
    // midnight to the day before in one and the day after in another. Lord Howe adds an offset of
    // half an hour and a summer-time step of half an hour.
    for (const char* zone : {"UTC", "Europe/Amsterdam", "America/New_York", "Australia/Lord_Howe"}) {
        SCOPED_TRACE(zone);
        // Changing the variable does not by itself guarantee that the C library's local-time
        // functions see the new zone; the tzset call after it makes them read it again.
        setenv("TZ", zone, 1);
        tzset();
        EXPECT_EQ(XlsxCellValues::dateText("45100"), "2023-06-23T00:00:00.000");
        EXPECT_EQ(XlsxCellValues::dateText("45000"), "2023-03-15T00:00:00.000");
        EXPECT_EQ(XlsxCellValues::dateText("45000.5"), "2023-03-15T12:00:00.000");
        EXPECT_EQ(XlsxCellValues::timeText("0.7"), "16:48:00");
        // 26 March 2023, 02:30: a wall-clock time that Amsterdam skips.
        EXPECT_EQ(XlsxCellValues::dateText("45011.6041666667"), "2023-03-26T14:30:00.000");
        // The fraction 0.1041666667 is a rounded 2.5 / 24: times 86,400 it gives 9000.00000288
        // seconds, which becomes exactly 02:30:00.000 only because the result is rounded to the
        // millisecond.
        EXPECT_EQ(XlsxCellValues::dateText("45011.1041666667"), "2023-03-26T02:30:00.000");
        // The same serials go through a whole decode too, inside the loop, so that the path from
        // cell to text runs under each zone and not only the two static functions. Format 0 is the
        // date id 14 and format 1 the time id 21.
        Workbook workbook;
        workbook.styles = stylesWith({14, 21});
        workbook.sheet = sheetWith(R"(<row r="1"><c r="A1" s="0"><v>45100</v></c><c r="B1" s="1"><v>0.7</v></c></row>)");
        const auto decoder = workbook.decode();
        EXPECT_TABLE_EQ(firstTable(decoder).rows,
                        (std::vector<spreadsheet::ValueRow>{{text("2023-06-23T00:00:00.000"), text("16:48:00")}}));
    }
    // A variable that was not set is removed rather than set to an empty text, since those two are
    // different settings. Without this step and the tzset after it, later tests in the same
    // process would run in the last zone of the loop.
    if (saved) setenv("TZ", savedZone.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

TEST(XlsxDates, OutOfRangeAndNonNumbersFail) {
    // These count as numbers, NaN and the infinities included, so the error is about range and not
    // about format. The last one is the closest: 100,000,000,000 days times 86,400,000
    // milliseconds is 8.64e18, still below the 64-bit maximum of about 9.22e18, so a check for
    // overflow of milliseconds alone would let it through.
    for (const char* x : {"1e300", "NaN", "Infinity", "-Infinity", "9223372036854775807", "100000000000"}) {
        SCOPED_TRACE(x);
        expectThrowKind<core::RangeError>([&] { XlsxCellValues::dateText(x); });
        expectThrowKind<core::RangeError>([&] { XlsxCellValues::timeText(x); });
    }
    // A date already written as text is not a serial, and dateText does not try to read it as a
    // date. Accepting ISO text is left to cells of type "d", which the DateCell cases cover.
    expectThrowKind<core::FormatError>([] { XlsxCellValues::dateText("2023-01-01"); });
    // Largest serials that still fit: far in the future, but a date.
    EXPECT_EQ(XlsxCellValues::dateText("2958465"), "9999-12-31T00:00:00.000");
    // A year past 9999 no longer fits four digits and is written with a sign and six digits, here
    // +010113. Code that takes the first four characters as the year would misread it.
    EXPECT_EQ(XlsxCellValues::dateText("3000000"), "+010113-09-19T00:00:00.000");
}

// ---- Rows and cells ---------------------------------------------------------------------------

std::string describe(const SpreadsheetTable& table) {
    // Prints a table in the short notation of GridCase::expected. An empty cell is "-", a text
    // stands bare and other kinds keep the tag of valueText, so an empty text prints as nothing at
    // all: "[a,]" ends in an empty text and "[a,-]" in an empty cell.
    std::string out;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        out += "[";
        for (std::size_t c = 0; c < table.rows[r].size(); ++c) {
            if (c) out += ",";
            // The style is read at the same row and column as the value, which relies on
            // table.styles having the same shape as table.rows after padding.
            const CellValue& v = table.rows[r][c];
            out += v.index() == 0 ? "-" : v.index() == 1 ? std::string(std::get<spreadsheet::KeptText>(v).str()) : valueText(v);
            const auto* style = table.styles[r][c];
            // The default style is recognised by its address, not by its colours. A cell that
            // points at an entry of the style table is printed with its background even if that
            // entry has the same colours as the default, so the test sees which of the two the
            // decoder chose.
            out += style == nullptr ? "" : style == &CellStyle::defaultStyle() ? "" : "/" + style->background;
        }
        out += "]";
    }
    // The recorded sizes are printed beside the rows, so a table whose rows are right but whose
    // maxRows or maxCols is not also fails.
    return out + " " + std::to_string(table.maxRows) + "x" + std::to_string(table.maxCols);
}

// One sheet and its expected printout. The rows in sheetData may use s="1" for the red style;
// other non-zero indexes lie beyond the two cell formats that the test defines.
struct GridCase {
    const char* name;
    std::string sheetData;
    std::string expected;  // rows as [a,b], "-" for nothing, "/colour" for a non-default style
};

class RowsAndCells : public testing::TestWithParam<GridCase> {};

// Decodes the rows with a fixed style table and compares one string, which covers values, padding,
// style choice and sizes together.
TEST_P(RowsAndCells, PadGapsAndKeepReadingOrder) {
    Workbook workbook;
    // The first fill has no colour and the second is red. stylesWith would give the same extra
    // attributes to both formats, so the fillId is patched in afterwards. The search runs from the
    // end to hit the last xf, and the 18 characters replaced are exactly the length of that
    // element.
    workbook.styles = stylesWith({0, 0}, "",
                                 R"(<fills><fill><patternFill patternType="none"/></fill>)"
                                 R"(<fill><patternFill patternType="solid"><bgColor rgb="FFFF0000"/></patternFill></fill></fills>)",
                                 "");
    // Cell format 1 takes the red fill.
    workbook.styles->replace(workbook.styles->rfind("<xf numFmtId=\"0\"/>"), 18, R"(<xf numFmtId="0" fillId="1"/>)");
    workbook.sheet = sheetWith(GetParam().sheetData);
    const auto decoder = workbook.decode();
    EXPECT_EQ(describe(firstTable(decoder)), GetParam().expected);
}

// Gaps before a row or cell are filled, but an element whose number lies at or before the current
// position is appended: row 2 followed by row 1 gives [-][two][one], and C1 followed by A1 gives
// [-,-,c,a]. Missing numbers continue from the last one, so an unnumbered cell after B2 is C2.
// Shorter rows are filled up to the widest, and empty rows at the end are cut.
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
        // Value elements that hold no value: empty cells, as office programs read them.
        GridCase{"EmptyNumberIsEmptyCell",
                 R"(<row r="1"><c r="A1" s="1"><v/></c><c r="B1" s="1"><v> </v></c><c r="C1" t="n"><v></v></c><c r="D1" t="str"><v>d</v></c></row>)",
                 "[-,-,-,d] 1x4"},
        GridCase{"StringWithoutValueIsEmptyCell",
                 R"(<row r="1"><c r="A1" t="s"> </c><c r="B1" t="s"><v/></c><c r="C1" t="inlineStr"><is/></c><c r="D1" t="str"><v/></c></row>)",
                 "[-,-,-,] 1x4"},
        // A formula's text result that was never stored, whatever else the cell holds.
        GridCase{"StringResultWithoutValueIsEmptyCell",
                 R"(<row r="1"><c r="A1" t="str"> </c><c r="B1" t="str"><is><t>x</t></is></c><c r="C1" t="str"><v>c</v></c></row>)",
                 "[-,-,c] 1x3"},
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
        // What writers other than the office suites leave out or get wrong, read as they mean it.
        GridCase{"RowsAndCellsWithoutR",
                 R"(<row><c t="str"><v>a</v></c></row><row><c t="str"><v>b</v></c><c t="str"><v>c</v></c></row>)", "[a,-][b,c] 2x2"},
        GridCase{"WithoutRAfterNumbered",
                 R"(<row r="2"><c r="B2" t="str"><v>a</v></c><c t="str"><v>b</v></c></row><row><c r="B3" t="str"><v>c</v></c></row>)",
                 "[-,-,-][-,a,b][-,c,-] 3x3"},
        GridCase{"FormulaWithoutValueIsEmpty",
                 R"(<row r="1"><c r="A1" t="str"><v>a</v></c><c r="B1"><f>1+1</f></c><c r="C1" t="s"><f>A1</f></c><c r="D1" t="str"><v>d</v></c></row>)",
                 "[a,-,-,d] 1x4"},
        GridCase{"StyleBeyondTablesOrBlankIsGeneralAndDefault",
                 R"(<row r="1"><c r="A1" s="9"><v>1</v></c><c r="B1" s=""><v>2</v></c><c r="C1" s=" " t="str"><v>c</v></c></row>)",
                 "[int:1,int:2,c] 1x3"},
        GridCase{"StrictDates", R"(<row r="1"><c r="A1" t="d"><v>2023-06-23T14:05:30.250</v></c><c r="B1" t="d"><v>1899-12-30</v></c></row>)",
                 "[2023-06-23T14:05:30.250,1899-12-30T00:00:00.000] 1x2"},
        GridCase{"NonRowChildrenIgnored", R"(<foo><row r="1"><c r="A1" t="str"><v>a</v></c></row></foo><row r="2"><c r="B2"><f>SUM()</f><v>4</v></c><d><c r="A2"><v>9</v></c></d></row>)",
                 "[-,-][-,int:4] 2x2"}),
    [](const testing::TestParamInfo<GridCase>& info) { return std::string(info.param.name); });

}  // namespace

// ---- Style tables: number formats, palette, fills, cell colours ------------------------------

TEST(XlsxStyles, UsualThreeFills) {
    // Follows three ordinary fills from the part to the cell colours, checking the tables in
    // between: first the backgrounds as collected, then the styles made from them.
    Workbook workbook;
    workbook.styles = R"(<styleSheet><fills count="3">)"
                      R"(<fill><patternFill patternType="none"/></fill>)"
                      R"(<fill><patternFill patternType="gray125"/></fill>)"
                      R"(<fill><patternFill patternType="solid"><fgColor rgb="FFFFFF00"/><bgColor indexed="64"/></patternFill></fill>)"
                      R"(</fills><cellStyleXfs><xf/></cellStyleXfs>)"
                      R"(<cellXfs><xf fillId="0"/><xf fillId="1"/><xf fillId="2"/></cellXfs></styleSheet>)";
    const auto decoder = workbook.decode();
    // A fill without colour children is represented by its pattern type. The third one has a
    // bgColor with index 64, one past the default palette of 0 to 63, so the index itself stays
    // behind as the text "64".
    EXPECT_EQ(decoder->patternFillBackgrounds(), (std::vector<std::string>{"none", "gray125", "64"}));
    ASSERT_EQ(decoder->cellStyles().size(), 3u);
    // "none" turns into white on the way from the background list to the cell style, and so does
    // the integer text "64" two lines down, while "gray125" is passed on as it is. The yellow
    // fgColor of the third fill has no influence on its background.
    EXPECT_EQ(decoder->cellStyles()[0], (CellStyle{"FF000000", "FFFFFFFF"}));
    EXPECT_EQ(decoder->cellStyles()[1], (CellStyle{"FF000000", "gray125"}));
    EXPECT_EQ(decoder->cellStyles()[2], (CellStyle{"FF000000", "FFFFFFFF"}));
    // An xf without numFmtId counts as format 0 and still takes its place in the list, which keeps
    // the positions that cells refer to.
    EXPECT_EQ(decoder->numFormats(), (std::vector<std::int64_t>{0, 0, 0}));
    // A part without indexedColors keeps the default palette unchanged.
    EXPECT_EQ(decoder->colors(), XlsxStyles::defaultPalette());
}

// One styles part with a single cell format. Colours, fills and the reference to a fill vary
// separately, so a case can put the fault line in any of the three lookups: format to fill, fill
// to colour, or index to palette.
struct FillCase {
    const char* name;
    std::string indexedColors;  // content of <colors><indexedColors>, or empty for none
    std::string fills;          // <fill> elements
    std::string fillId;         // the one cell format's fillId attribute text, or "absent"
    std::string background;     // expected background of that cell format
};

class Fills : public testing::TestWithParam<FillCase> {};

// Builds the part by hand instead of through stylesWith, because the cases need control over the
// palette and over the exact text of fillId. No cell is needed: the test reads the decoder's style
// table directly.
TEST_P(Fills, GiveTheCellBackground) {
    const FillCase& c = GetParam();
    Workbook workbook;
    std::string styles = "<styleSheet>";
    if (!c.indexedColors.empty()) styles += "<colors><indexedColors>" + c.indexedColors + "</indexedColors></colors>";
    styles += "<fills>" + c.fills + "</fills><cellStyleXfs><xf/></cellStyleXfs><cellXfs><xf";
    // The word "absent" leaves the attribute out, which an empty string could not express, as that
    // would write fillId="".
    if (c.fillId != "absent") styles += " fillId=\"" + c.fillId + "\"";
    styles += "/></cellXfs></styleSheet>";
    workbook.styles = styles;
    const auto decoder = workbook.decode();
    // Stops here if the count is wrong, since the next lines index the first style.
    ASSERT_EQ(decoder->cellStyles().size(), 1u);
    EXPECT_EQ(decoder->cellStyles()[0].background, c.background);
    EXPECT_EQ(decoder->cellStyles()[0].foreground, "FF000000");
}

// The green fgColor gives the decoder a second colour to choose from: with a red bgColor the
// expected background is red. Called with an empty text, the fill has a child but no bgColor, and
// then adds no background at all, so the fills after it move down one position.
std::string solid(const std::string& bgColor) {
    return R"(<fill><patternFill patternType="solid"><fgColor rgb="FF00FF00"/>)" + bgColor + "</patternFill></fill>";
}
// A patternFill without children, which adds its pattern type "none" as one background. Most cases
// put it first so that the fill under test is at position 1.
const std::string kNoneFill = R"(<fill><patternFill patternType="none"/></fill>)";
// Makes colours that show their own index: number 10 is FF000010, in decimal digits. Up to 100
// colours keep the eight-digit form; the cases use 3 and 64.
std::string rgbColors(int count) {
    std::string xml;
    for (int i = 0; i < count; ++i) xml += "<rgbColor rgb=\"FF0000" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\"/>";
    return xml;
}

// Fewer than 64 custom colours follow the defaults: with three of them, index 64 is the first
// custom one and index 10 is still the default red. A full set of 64 replaces the defaults, so
// index 10 becomes FF000010. A fillId beyond the backgrounds is looked up in the palette instead,
// so 5 gives FFFFFF00 with two fills, and 64 falls outside both and gives white.
INSTANTIATE_TEST_SUITE_P(
    Palette, Fills,
    testing::Values(
        FillCase{"Rgb", "", kNoneFill + solid(R"(<bgColor rgb="FFFF0000"/>)"), "1", "FFFF0000"},
        FillCase{"IndexedDefault", "", kNoneFill + solid(R"(<bgColor indexed="10"/>)"), "1", "FFFF0000"},
        FillCase{"RgbWinsOverIndexed", "", kNoneFill + solid(R"(<bgColor rgb="FF123456" indexed="10"/>)"), "1", "FF123456"},
        FillCase{"ThemeOnlyGivesNull", "", kNoneFill + solid(R"(<bgColor theme="4"/>)"), "1", "null"},
        FillCase{"IndexedBeyondPaletteIsIntegerText", "", kNoneFill + solid(R"(<bgColor indexed="64"/>)"), "1", "FFFFFFFF"},
        FillCase{"IndexedNotANumberPassesThrough", "", kNoneFill + solid(R"(<bgColor indexed="x"/>)"), "1", "x"},
        FillCase{"ThreeCustomColoursFollowDefaults", rgbColors(3), kNoneFill + solid(R"(<bgColor indexed="64"/>)"), "1", "FF000000"},
        FillCase{"ThreeCustomColoursKeepDefaults", rgbColors(3), kNoneFill + solid(R"(<bgColor indexed="10"/>)"), "1", "FFFF0000"},
        FillCase{"SixtyFourCustomColoursReplace", rgbColors(64), kNoneFill + solid(R"(<bgColor indexed="10"/>)"), "1", "FF000010"},
        FillCase{"CustomColourWithoutRgb", "<rgbColor/>", kNoneFill + solid(R"(<bgColor indexed="64"/>)"), "1", "null"},
        FillCase{"FillWithoutBgColorShiftsLaterFills", "", kNoneFill + solid("") + solid(R"(<bgColor rgb="FFABCDEF"/>)"), "1", "FFABCDEF"},
        FillCase{"FillIndexBeyondBackgroundsTakesPalette", "", kNoneFill + kNoneFill, "5", "FFFFFF00"},
        FillCase{"FillIndexBeyondPalette", "", kNoneFill, "64", "FFFFFFFF"},
        FillCase{"FillIdWithSpaces", "", kNoneFill + kNoneFill + solid(R"(<bgColor rgb="FF00FF00"/>)"), " 2 ", "FF00FF00"},
        FillCase{"FillIdTrueIsOne", "", kNoneFill + solid(R"(<bgColor rgb="FF00FF00"/>)"), "TrUe", "FF00FF00"},
        FillCase{"FillIdWordIsZero", "", solid(R"(<bgColor rgb="FF00FF00"/>)") + kNoneFill, "abc", "FF00FF00"},
        FillCase{"FillIdAbsentIsZero", "", solid(R"(<bgColor rgb="FF00FF00"/>)"), "absent", "FF00FF00"},
        FillCase{"EmptyRgbIsWhite", "", kNoneFill + solid(R"(<bgColor rgb=""/>)"), "1", "FFFFFFFF"},
        FillCase{"IntegerTextIsWhite", "", kNoneFill + solid(R"(<bgColor rgb="-12"/>)"), "1", "FFFFFFFF"},
        FillCase{"PatternWithoutTypeIsNull", "", "<fill><patternFill/></fill>", "0", "null"},
        FillCase{"WhiteSpaceFillHasChildren", "", "<fill><patternFill patternType=\"gray125\"> </patternFill></fill>" + kNoneFill, "0", "FFFFFFFF"}),
    [](const testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

// Covers the two tables behind number formats: the list of ids by cell format, and the map from id
// to code.
TEST(XlsxStyles, NumberFormatTables) {
    Workbook workbook;
    // The id 164 occurs twice, so the later code "@" has to replace "0.0". The entry without an id
    // can have no key and is skipped, and 165 without a code is kept with the text "null", which
    // leaves two entries.
    workbook.styles = R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="0.0"/><numFmt numFmtId="165"/>)"
                      R"(<numFmt formatCode="skipped"/><numFmt numFmtId="164" formatCode="@"/></numFmts>)"
                      R"(<cellXfs><xf numFmtId="14"/><xf/><foo numFmtId="3"/><xf numFmtId=" 0x10 "/></cellXfs></styleSheet>)";
    const auto decoder = workbook.decode();
    // The foo element between the formats takes no position, so the last xf is number 2 and not 3.
    // Its id " 0x10 " is read with spaces and as hexadecimal, giving 16.
    EXPECT_EQ(decoder->numFormats(), (std::vector<std::int64_t>{14, 0, 16}));
    EXPECT_EQ(decoder->numFormatCodes().size(), 2u);
    EXPECT_EQ(decoder->numFormatCodes().at(164), "@");
    EXPECT_EQ(decoder->numFormatCodes().at(165), "null");
    // No cellStyleXfs: no cell colours at all, so every cell takes the default style.
    EXPECT_TRUE(decoder->cellStyles().empty());
}

// The styles part is read in one pass, though its tables look at the part as a whole: fills
// nested in fills keep the order they begin in, a fill's own colours may follow a nested fill,
// the palette may come after the fills that index it, and only the first "cellXfs" and
// "numFmts" count, with their direct children only.
TEST(XlsxStyles, TablesOfThePartAsAWhole) {
    // The first pattern fill refers to colour 66, which exists only once the three custom colours
    // at the end of the part have been read. The last fill has a comment as its child, which is
    // enough to keep its pattern type out of the list.
    Workbook workbook;
    workbook.styles =
        R"(<styleSheet><fills><fill><patternFill><patternFill patternType="inner"/><bgColor indexed="66"/>)"
        R"(</patternFill></fill><fill><patternFill><bgColor rgb="FF123456"/><bgColor indexed="2"/></patternFill></fill>)"
        R"(<fill><patternFill patternType="comment"><!-- a comment is a child --></patternFill></fill></fills>)"
        R"(<cellStyleXfs/><cellXfs><xf fillId="0"><xf numFmtId="9"/></xf><xf fillId="1" numFmtId="14"/>)"
        R"(<xf fillId="3"/><xf fillId="70"/></cellXfs><cellXfs><xf numFmtId="15"/></cellXfs>)"
        R"(<numFmts><numFmt numFmtId="164" formatCode="0.0"/></numFmts><numFmts><numFmt numFmtId="165"/></numFmts>)"
        R"(<colors><indexedColors><rgbColor rgb="FFABCDEF"/><rgbColor rgb="FF0000AB"/><rgbColor rgb="FF0000CD"/>)"
        R"(</indexedColors></colors></styleSheet>)";
    const auto decoder = workbook.decode();
    // The first cellXfs has four direct xf children, so there are four formats. The nested one
    // with id 9 and the whole second cellXfs with id 15 are left out.
    EXPECT_EQ(decoder->numFormats(), (std::vector<std::int64_t>{0, 14, 0, 0}));
    EXPECT_EQ(decoder->numFormatCodes(), (std::unordered_map<std::int64_t, std::string>{{164, "0.0"}}));
    // The 64 defaults plus three custom colours, with indexes 64 to 66; index 66 is therefore
    // FF0000CD, the first background below.
    EXPECT_EQ(decoder->colors().size(), 67u);
    // The order is that of the opening tags, so the outer fill comes before "inner" although its
    // colour is read after it. The next fill has two bgColor children and gives two entries,
    // FF123456 and default colour 2, which is FFFF0000.
    EXPECT_EQ(decoder->patternFillBackgrounds(),
              (std::vector<std::string>{"FF0000CD", "inner", "FF123456", "FFFF0000"}));
    std::vector<std::string> backgrounds;
    for (const CellStyle& style : decoder->cellStyles()) backgrounds.push_back(style.background);
    // The formats ask for fills 0, 1, 3 and 70. The first three are positions in the list above.
    // 70 lies beyond its four entries and also beyond the 67 colours of the palette, so it ends as
    // white.
    EXPECT_EQ(backgrounds, (std::vector<std::string>{"FF0000CD", "inner", "FFFF0000", "FFFFFFFF"}));
}

// A relative target is resolved from the xl folder, and a leading slash starts at the root of the
// package instead. Both forms must end at the same entry name, without the slash, as archive
// entries have none.
TEST(XlsxStyles, AbsoluteTargetIsFromThePackageRoot) {
    Workbook workbook;
    workbook.styles = stylesWith({14});
    // 19 is the length of the attribute text being searched for, quotes included. The same pair of
    // text and length is used in the test for a missing styles part.
    workbook.rels.replace(workbook.rels.find("Target=\"styles.xml\""), 19, "Target=\"/xl/styles.xml\"");
    EXPECT_EQ(workbook.decode()->numFormats(), std::vector<std::int64_t>{14});
}

// A styles part without cell formats gives every cell the default ones.
TEST(XlsxStyles, NoCellXfsMeansDefaultFormats) {
    // The part defines a date code under 164, but no cell format refers to it, so 45000 stays an
    // integer. Both s="0" and s="3" point beyond the empty list and are accepted as the default
    // format.
    Workbook workbook;
    workbook.styles = R"(<styleSheet><numFmts><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts><cellStyleXfs><xf/></cellStyleXfs></styleSheet>)";
    workbook.sheet = sheetWith(R"(<row r="1"><c r="A1" s="0"><v>45000</v></c><c r="B1" s="3" t="str"><v>b</v></c></row>)");
    const auto decoder = workbook.decode();
    EXPECT_TRUE(decoder->numFormats().empty());
    EXPECT_TRUE(decoder->cellStyles().empty());
    EXPECT_EQ(describe(firstTable(decoder)), "[int:45000,b] 1x2");
}

TEST(XlsxStyles, NoStylesPartLeavesTablesEmpty) {
    // Two routes to the same result: with the empty text the relationship is removed, while the
    // part is still in the package; with "missing.xml" the relationship leads to an entry that
    // does not exist. Neither is an error, unlike a missing worksheet.
    for (const char* styleTarget : {"", "missing.xml"}) {
        SCOPED_TRACE(styleTarget);
        Workbook workbook;
        workbook.styles = stylesWith({14});
        if (std::string(styleTarget).empty()) {
            // Cuts from the start of the rId2 element to the start of rId3, which removes exactly
            // that one relationship and depends on their order in kRels.
            workbook.rels.erase(workbook.rels.find("<Relationship Id=\"rId2\""),
                                workbook.rels.find("<Relationship Id=\"rId3\"") - workbook.rels.find("<Relationship Id=\"rId2\""));
        } else {
            workbook.rels.replace(workbook.rels.find("Target=\"styles.xml\""), 19, "Target=\"" + std::string(styleTarget) + "\"");
        }
        workbook.sheet = sheetWith(R"(<row r="1"><c r="A1" t="str" s="0"><v>x</v></c></row>)");
        const auto decoder = workbook.decode();
        EXPECT_TRUE(decoder->numFormats().empty());
        EXPECT_TRUE(decoder->numFormatCodes().empty());
        EXPECT_TRUE(decoder->patternFillBackgrounds().empty());
        EXPECT_TRUE(decoder->cellStyles().empty());
        EXPECT_EQ(decoder->colors(), XlsxStyles::defaultPalette());
        // Compares addresses: a cell without a usable style points at the one default style
        // object, which describe also relies on.
        EXPECT_EQ(firstTable(decoder).styles[0][0], &CellStyle::defaultStyle());
    }
}

// The size matters beyond this test: 64 is the first index that a custom colour can take, and the
// first one that counts as beyond the palette when there are none.
TEST(XlsxStyles, DefaultPaletteHasSixtyFourOpaqueColours) {
    const auto& palette = XlsxStyles::defaultPalette();
    ASSERT_EQ(palette.size(), 64u);
    EXPECT_EQ(palette[0], "FF000000");
    EXPECT_EQ(palette[22], "FFC0C0C0");
    EXPECT_EQ(palette[40], "FF00CCFF");
    EXPECT_EQ(palette[63], "FF333333");
    // Eight digits starting with FF, the alpha part, so every default colour is opaque.
    for (const auto& colour : palette) EXPECT_TRUE(colour.size() == 8 && colour.starts_with("FF")) << colour;
}

// ---- Shared strings -----------------------------------------------------------------------------

struct StringsCase {
    // A shared strings part and the table expected from it, by position, since cells refer to
    // entries by index.
    const char* name;
    std::string sst;
    std::vector<std::string> expected;
};

class SharedStrings : public testing::TestWithParam<StringsCase> {};

// Checks the table itself without any cell, so empty entries and entries that no cell uses are
// visible too.
TEST_P(SharedStrings, JoinEveryTextBelowEachEntry) {
    Workbook workbook;
    workbook.sharedStrings = GetParam().sst;
    const auto decoder = workbook.decode();
    std::vector<std::string> strings;
    // The entries are copied into ordinary strings while the decoder is still alive, to compare
    // them by content with the expected list.
    for (const spreadsheet::KeptText text : decoder->sharedStrings()) strings.emplace_back(text.str());
    EXPECT_EQ(strings, GetParam().expected);
}

// Empty entries keep their place, because dropping one would shift the index of the rest. A nested
// si is an entry of its own and its text also belongs to the outer one, giving "abc" and then "b"
// in order of their opening tags. With a t inside a t, the outer element's own text is joined
// first and placed where it opens, so a, b, c becomes "acb".
INSTANTIATE_TEST_SUITE_P(
    Strings, SharedStrings,
    testing::Values(
        StringsCase{"Plain", "<sst><si><t>a</t></si><si><t>b</t></si></sst>", {"a", "b"}},
        StringsCase{"RichRuns", "<sst><si><r><rPr><b/></rPr><t>Hello </t></r><r><t>World</t></r></si></sst>", {"Hello World"}},
        // Phonetic runs (furigana) are a reading aid above the text, no part of it.
        StringsCase{"PhoneticRunsLeftOut", "<sst><si><t>漢字</t><rPh sb=\"0\" eb=\"2\"><t>かんじ</t></rPh><phoneticPr fontId=\"1\"/></si></sst>",
                    {"漢字"}},
        StringsCase{"PhoneticRunsBetweenRichRuns",
                    "<sst><si><r><t>日本</t></r><rPh sb=\"0\" eb=\"2\"><t>ニホン</t></rPh><r><rPr><b/></rPr><t>語</t></r>"
                    "<rPh sb=\"2\" eb=\"3\"><t>ゴ</t></rPh><phoneticPr fontId=\"1\"/></si><si><t>次</t></si></sst>",
                    {"日本語", "次"}},
        StringsCase{"EmptyEntries", "<sst><si/><si><t/></si><si><r><rPr/></r></si></sst>", {"", "", ""}},
        StringsCase{"EntitiesAndLineEnds", "<sst><si><t>a&amp;b&#x0D;&#10;c\r\nd&#x1F600;</t></si></sst>", {"a&b\nc\nd\U0001F600"}},
        StringsCase{"OnlyDirectTextOfT", "<sst><si><t>a<x>no</x>b<![CDATA[no]]><!--c-->c</t></si></sst>", {"abc"}},
        StringsCase{"NestedTInDocumentOrder", "<sst><si><t>a<t>b</t>c</t></si></sst>", {"acb"}},
        StringsCase{"NestedSiGivesTwoEntries", "<sst><si><t>a</t><si><t>b</t></si><t>c</t></si></sst>", {"abc", "b"}},
        StringsCase{"SiAnywhere", "<x><y><si><t>deep</t></si></y></x>", {"deep"}},
        StringsCase{"WhiteSpaceKept", "<sst><si><t xml:space=\"preserve\">  two  </t></si></sst>", {"  two  "}},
        StringsCase{"PrefixedNamesAreOtherNames", "<x:sst><x:si><x:t>a</x:t></x:si><si><x:t>b</x:t><t>c</t></si></x:sst>", {"c"}}),
    [](const testing::TestParamInfo<StringsCase>& info) { return std::string(info.param.name); });

TEST(XlsxSharedStrings, MissingPartLeavesTableEmpty) {
    Workbook workbook;  // the relationship names sharedStrings.xml, which the package lacks
    // A missing part is not an error by itself. It becomes a range error only when a cell refers
    // to an entry, as the case SharedStringWithoutPart shows.
    EXPECT_TRUE(workbook.decode()->sharedStrings().empty());
}

// ---- Workbook and sheets ------------------------------------------------------------------------

TEST(XlsxWorkbook, SheetsInOrderSameNameReplacesInPlace) {
    // Three sheets, of which the third repeats the first name apart from spaces around it. Names
    // are compared trimmed, so it replaces the table of "Een" and keeps that sheet's first place.
    Workbook workbook;
    // The second sheet uses the prefix q for the same namespace, so the id has to be found by
    // namespace and not by the letters "r:id". It is hidden as well, and still expected among the
    // tables.
    workbook.workbook =
        R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:q="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)"
        R"(<sheet name="Een" r:id="rId1"/><sheet name="Twee" q:id="rId4" state="hidden"/><sheet name=" Een " r:id="rId5"/></sheets></workbook>)";
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
    // The id rId5 is given twice and the later target counts. The earlier one names
    // worksheets/old.xml, which is not in the package, so the test would fail if that part were
    // opened.
    workbook.rels = "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel + "\" Target=\"worksheets/sheet1.xml\"/>" +
                    "<Relationship Id=\"rId4\" Type=\"" + rel + "\" Target=\"/xl/worksheets/two.xml\"/>" +
                    "<Relationship Id=\"rId5\" Type=\"" + rel + "\" Target=\"worksheets/old.xml\"/>" +
                    "<Relationship Id=\"rId5\" Type=\"" + rel + "\" Target=\"worksheets/three.xml\"/></Relationships>";
    workbook.sheet = sheetWith(R"(<row r="1"><c r="A1" t="str"><v>one</v></c></row>)");
    workbook.extra = {{"xl/worksheets/two.xml", sheetWith(R"(<row r="1"><c r="A1" t="str"><v>two</v></c></row>)")},
                      {"xl/worksheets/three.xml", sheetWith(R"(<row r="1"><c r="A1" t="str"><v>three</v></c></row>)")}};
    const auto decoder = workbook.decode();
    std::vector<std::string> seen;
    // Collects names and first cells in the order of iteration, so the position of a replaced
    // sheet is checked together with its content.
    for (const auto& [name, table] : decoder.tables()) seen.push_back(name + "=" + std::string(std::get<spreadsheet::KeptText>(table->rows[0][0]).str()));
    EXPECT_EQ(seen, (std::vector<std::string>{"Een=three", "Twee=two"}));
}

// A long text repeated cell by cell (no shared strings) is kept once, so it is converted once.
TEST(XlsxTexts, ARepeatedLongTextIsKeptOnce) {
    // The loop writes this text into two cells of every row, once as a formula string and once as
    // an inline string, so 200 cells of both kinds have to share one record.
    const std::string text(300, 'q');
    std::string rows;
    for (int r = 1; r <= 100; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\" t=\"str\"><v>" + text +
                "</v></c><c r=\"B" + std::to_string(r) + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c></row>";
    Workbook workbook;
    workbook.sheet = sheetWith(rows);
    const auto decoder = workbook.decode();
    // A set of record addresses, not of contents: equal texts kept twice would give two entries.
    // std::get throws if a cell is not a text, so a wrong kind cannot pass unnoticed.
    std::set<const char*> records;
    for (const auto& row : firstTable(decoder).rows)
        for (const CellValue& value : row) records.insert(std::get<spreadsheet::KeptText>(value).record);
    EXPECT_EQ(records.size(), 1u);
}

// ---- Failures -----------------------------------------------------------------------------------

enum class Kind { Format, Range, State, MissingValue, General };

// The fields are filled by position and those left out take their defaults, so a case names only
// what leads up to the part it breaks. Their order is part of every case in the list below, and a
// new field belongs at the end.
struct FailureCase {
    const char* name;
    Kind kind;
    std::string sheetData = {};  // used unless `sheet` is set
    std::string sheet = {};
    // Empty means the default part with formats 0 and 14, not a package without styles. A cell
    // with s="1" is therefore a date in the cases that do not set this.
    std::optional<std::string> styles = std::nullopt;
    std::string rels = kRels;
    std::string workbookXml = kWorkbook;
    // One entry, so index 0 is valid and index 1 is the first beyond the table. Here an empty
    // optional does leave the part out.
    std::optional<std::string> sharedStrings = "<sst><si><t>only</t></si></sst>";
};

class Failures : public testing::TestWithParam<FailureCase> {};

// Builds the workbook of one case and checks the class of the error that decoding ends with; two
// kinds also check the message.
TEST_P(Failures, StopDecodingWithTheirKind) {
    const FailureCase& c = GetParam();
    Workbook workbook;
    workbook.sheet = c.sheet.empty() ? sheetWith(c.sheetData) : c.sheet;
    workbook.styles = c.styles ? c.styles : stylesWith({0, 14});
    workbook.rels = c.rels;
    workbook.workbook = c.workbookXml;
    workbook.sharedStrings = c.sharedStrings;
    // The archive is built outside the lambda, so an exception from building it cannot be taken
    // for the decoding error the case expects.
    const std::string bytes = workbook.bytes();
    auto run = [&] { spreadsheet::DecodedTables::decodeBytes(bytes); };
    switch (c.kind) {
    case Kind::Format: expectThrowKind<core::FormatError>(run); break;
    case Kind::Range: expectThrowKind<core::RangeError>(run); break;
    // The state cases share one message, so the text is compared whole.
    case Kind::State: EXPECT_EQ(expectThrowKind<core::StateError>(run), "No element"); break;
    case Kind::MissingValue: expectThrowKind<core::MissingValueError>(run); break;
    // GeneralException says little by its class alone, so the message must also mention the limit.
    case Kind::General: EXPECT_NE(expectThrowKind<core::GeneralException>(run).find("limit"), std::string::npos); break;
    }
}

// Wraps cells in row 1, for cases in which the fault lies in a cell and the row is sound.
std::string row1(const std::string& cells) { return "<row r=\"1\">" + cells + "</row>"; }
const std::string kWorksheetType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";

// XFD is column 24 * 676 + 6 * 26 + 4 = 16,384, so XFE is the first column beyond the limit, as
// row 1,048,577 is the first such row. A reference without digits is a format error however many
// letters it has. In the two RuleError cases the index 9 alone would give a range error, but the
// sheet is also malformed further on, and the format error is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Decoding, Failures,
    testing::Values(
        FailureCase{"SheetWithoutName", Kind::MissingValue, "", "", std::nullopt, kRels,
                    R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet r:id="rId1"/></sheets></workbook>)"},
        FailureCase{"SheetWithoutId", Kind::MissingValue, "", "", std::nullopt, kRels, R"(<workbook><sheets><sheet name="a"/></sheets></workbook>)"},
        FailureCase{"SheetIdInOtherNamespace", Kind::MissingValue, "", "", std::nullopt, kRels,
                    R"(<workbook xmlns:r="http://example.com/relationships"><sheets><sheet name="a" r:id="rId1"/></sheets></workbook>)"},
        FailureCase{"SheetIdNotAWorksheet", Kind::MissingValue, "", "", std::nullopt, kRels,
                    R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="a" r:id="rId2"/></sheets></workbook>)"},
        FailureCase{"NoRelationshipsPart", Kind::MissingValue, "", "", std::nullopt, "<Relationships/>"},
        FailureCase{"WorksheetRelationshipWithoutId", Kind::MissingValue, "", "", std::nullopt,
                    "<Relationships><Relationship Type=\"" + kWorksheetType + "\" Target=\"x.xml\"/></Relationships>"},
        FailureCase{"WorksheetRelationshipWithoutTarget", Kind::MissingValue, "", "", std::nullopt,
                    "<Relationships><Relationship Id=\"rId1\" Type=\"" + kWorksheetType + "\"/></Relationships>"},
        FailureCase{"WorksheetEntryMissing", Kind::Format, "", "", std::nullopt,
                    "<Relationships><Relationship Id=\"rId1\" Type=\"" + kWorksheetType + "\" Target=\"nothere.xml\"/></Relationships>"},
        FailureCase{"NoWorksheetRoot", Kind::State, "", "<sheet><sheetData/></sheet>"},
        FailureCase{"NoSheetData", Kind::State, "", "<worksheet><cols/></worksheet>"},
        FailureCase{"SheetDataNotDirectChild", Kind::State, "", "<worksheet><x><sheetData/></x></worksheet>"},
        FailureCase{"RowRNotInteger", Kind::Format, "<row r=\"1.0\"/>"},
        FailureCase{"CellRWithoutDigits", Kind::Format, row1("<c r=\"A\"><v>1</v></c>")},
        FailureCase{"CellRDigitFirst", Kind::Format, row1("<c r=\"1A\"><v>1</v></c>")},
        FailureCase{"CellRAbsolute", Kind::Format, row1("<c r=\"$A$1\"><v>1</v></c>")},
        FailureCase{"CellRLettersBetweenDigits", Kind::Format, row1("<c r=\"A1B2\"><v>1</v></c>")},
        FailureCase{"BooleanWithoutV", Kind::State, row1("<c r=\"A1\" t=\"b\"><!--x--></c>")},
        FailureCase{"SharedStringBeyondTable", Kind::Range, row1("<c r=\"A1\" t=\"s\"><v>1</v></c>")},
        FailureCase{"SharedStringNegative", Kind::Range, row1("<c r=\"A1\" t=\"s\"><v>-1</v></c>")},
        FailureCase{"SharedStringWithoutPart", Kind::Range, row1("<c r=\"A1\" t=\"s\"><v>0</v></c>"), "", std::nullopt, kRels, kWorkbook, std::nullopt},
        FailureCase{"SharedStringTextNotInteger", Kind::Format, row1("<c r=\"A1\" t=\"s\"><v>0.0</v></c>")},
        FailureCase{"StyleNotInteger", Kind::Format, row1("<c r=\"A1\" t=\"str\" s=\"x\"><v>a</v></c>")},
        FailureCase{"NumberNotANumber", Kind::Format, row1("<c r=\"A1\"><v>2023-01-01T00:00:00</v></c>")},
        FailureCase{"DateNotANumber", Kind::Format, row1("<c r=\"A1\" s=\"1\"><v>x</v></c>")},
        FailureCase{"OneDecimalNotANumber", Kind::Format, row1("<c r=\"A1\" s=\"0\"><v>0x10</v></c>"), "",
                    stylesWith({164}, R"(<numFmt numFmtId="164" formatCode="0.0"/>)")},
        FailureCase{"DateOutOfRange", Kind::Range, row1("<c r=\"A1\" s=\"1\"><v>1e20</v></c>")},
        FailureCase{"CellFormatIdNotInteger", Kind::Format, "", "", "<styleSheet><cellXfs><xf numFmtId=\"x\"/></cellXfs></styleSheet>"},
        FailureCase{"CustomFormatIdNotInteger", Kind::Format, "", "",
                    "<styleSheet><numFmts><numFmt numFmtId=\"1.5\" formatCode=\"0\"/></numFmts><cellXfs/></styleSheet>"},
        FailureCase{"NegativeFillIndex", Kind::Range, "", "", "<styleSheet><cellStyleXfs/><cellXfs><xf fillId=\"-1\"/></cellXfs></styleSheet>"},
        FailureCase{"StylesNotUtf8", Kind::Format, "", "", "<styleSheet>\xff</styleSheet>"},
        FailureCase{"WorksheetNotUtf8", Kind::Format, row1("<c r=\"A1\" t=\"str\"><v>\xc3\x28</v></c>")},
        FailureCase{"WorksheetMismatchedEndTag", Kind::Format, row1("<c r=\"A1\"><v>1</v></x>")},
        FailureCase{"WorksheetBadAttribute", Kind::Format, "<row r=1/>"},
        FailureCase{"WorksheetUnclosed", Kind::Format, "", "<worksheet><sheetData>"},
        FailureCase{"WorksheetTwoRoots", Kind::Format, "", "<worksheet><sheetData/></worksheet><worksheet/>"},
        FailureCase{"WorksheetTextAfterRoot", Kind::Format, "", "<worksheet><sheetData/></worksheet>x"},
        FailureCase{"RuleErrorBeforeLaterSyntaxError", Kind::Format, "", sheetWith(row1("<c r=\"A1\" t=\"s\"><v>9</v></c>")) + "<a"},
        FailureCase{"RuleErrorBeforeLaterSecondRoot", Kind::Format, "", sheetWith(row1("<c r=\"A1\" t=\"s\"><v>9</v></c>")) + "<b/>"},
        FailureCase{"SharedStringsMalformed", Kind::Format, "", "", std::nullopt, kRels, kWorkbook, "<sst><si></sst>"},
        FailureCase{"RowBeyondLimit", Kind::General, "<row r=\"1048577\"/>"},
        FailureCase{"ColumnBeyondLimit", Kind::General, row1("<c r=\"XFE1\"/>")},
        FailureCase{"ManyLettersBeyondLimit", Kind::General, row1("<c r=\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1\"/>")},
        FailureCase{"ManyLettersWithoutDigits", Kind::Format, row1("<c r=\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\"/>")},
        FailureCase{"TooManyCellsToSquare", Kind::General,
                    R"(<row r="1"><c r="XFD1" t="str"><v>x</v></c></row><row r="4000"><c r="A4000" t="str"><v>y</v></c></row>)"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(XlsxLimits, StylesPartBeyondItsLimitFails) {
    // The styles' tables are kept whole, so the part is bounded, though it is streamed.
    Workbook workbook;
    // The filling is a comment, so the tables stay empty and only the size can be the reason to
    // fail. The spaces alone reach the limit and the tags around them take it past. They compress
    // to very little, so it is the unpacked size that has to be counted.
    workbook.styles = "<styleSheet><cellXfs/><!--" +
                      std::string(static_cast<std::size_t>(spreadsheet::limits::kMaxWholePartBytes.value), ' ') +
                      "--></styleSheet>";
    try {
        workbook.decode();
        ADD_FAILURE() << "an oversized styles part was read";
    } catch (const core::GeneralException& error) {
        EXPECT_EQ(error.reason(), core::Reason::LimitExceeded);
        EXPECT_NE(error.message().find("'xl/styles.xml'"), std::string::npos) << error.message();
        EXPECT_EQ(error.limit(), "kMaxWholePartBytes");
        EXPECT_EQ(error.limitValue(), spreadsheet::limits::kMaxWholePartBytes.value);
        // Only that the amount lies above the limit is checked, not the exact size of the part.
        EXPECT_GT(error.amount(), spreadsheet::limits::kMaxWholePartBytes.value);
        EXPECT_EQ(error.part(), "xl/styles.xml");
    }
}

// A worksheet beyond the sheet's size names the limit, the number that passed it and the part.
TEST(XlsxLimits, WorksheetBeyondTheSheetNamesTheLimitAndThePart) {
    using namespace spreadsheet::limits;
    // Each case passes one limit and gives the constant's name, its value and the number that
    // broke it, so a report can be checked in full and not just by its class.
    const struct {
        const char* name;
        std::string sheetData;
        std::string limit;
        std::int64_t value;
        std::int64_t amount;
    } cases[] = {
        {"RowNumber", "<row r=\"1048577\"/>", "kMaxRows", kMaxRows.value, 1'048'577},
        {"CellReference", row1("<c r=\"XFE1\"/>"), "kMaxColumns", kMaxColumns.value, 16'385},
        // Two cells far apart would make a square of 4,000 rows by 16,384 columns.
        {"CellsToSquare",
         R"(<row r="1"><c r="XFD1" t="str"><v>x</v></c></row><row r="4000"><c r="A4000" t="str"><v>y</v></c></row>)",
         "kMaxCells", kMaxCells.value, 4'000LL * 16'384},
    };
    // The parts other than the sheet stay at their defaults, without styles or shared strings, so
    // the worksheet is the only part that can be named in the error.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Workbook workbook;
        workbook.sheet = sheetWith(c.sheetData);
        try {
            workbook.decode();
            ADD_FAILURE() << "no error";
        } catch (const core::GeneralException& error) {
            EXPECT_EQ(error.reason(), core::Reason::LimitExceeded);
            EXPECT_EQ(error.limit(), c.limit) << error.message();
            EXPECT_EQ(error.limitValue(), c.value);
            // The amount is the offending number itself: the row, the column, or for the square
            // 4,000 * 16,384 = 65,536,000 cells, although only two cells are present in the sheet.
            EXPECT_EQ(error.amount(), c.amount);
            EXPECT_EQ(error.part(), "xl/worksheets/sheet1.xml");
            EXPECT_NE(error.message().find(std::to_string(c.value)), std::string::npos) << error.message();
        }
    }
}

// A worksheet large enough to be inflated on a second thread reads as the same worksheet stored,
// which is read on the decoder's own: the same tables, and the same error when it breaks at its end.
TEST(XlsxLargeParts, ReadTheSameInflatedAheadAsStored) {
    // Each row has a shared string, a decimal number, an inline text and a date, so the comparison
    // covers the main ways a value is read.
    std::string rows;
    for (int n = 1; n <= 60'000; ++n) {
        const std::string r = std::to_string(n);
        // The product wraps around at 32 bits, which scatters the values in the same way on every
        // run. Varied digits keep the sheet from compressing too well. For row 1 the product is
        // 2,654,435,761: the shared index is 1, so "two", and the date serial is 30,000 + 15,761 =
        // 45,761.
        const unsigned mixed = static_cast<unsigned>(n) * 2654435761u;
        rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(mixed % 3) + "</v></c><c r=\"B" + r +
                "\"><v>" + std::to_string(mixed % 1'000'003) + "." + std::to_string(mixed % 97) + "</v></c><c r=\"C" + r +
                "\" t=\"inlineStr\"><is><t>w" + std::to_string(mixed >> 7) + "</t></is></c><c r=\"D" + r +
                "\" s=\"1\"><v>" + std::to_string(30'000 + mixed % 20'000) + "</v></c></row>\n";
    }
    Workbook workbook;
    workbook.sheet = sheetWith(rows);
    workbook.styles = stylesWith({0, 14});
    workbook.sharedStrings = "<sst><si><t>one</t></si><si><t>two</t></si><si><t>three</t></si></sst>";
    const auto deflated = workbook.decode();
    // "method:compressed size:size:checksum": more compressed bytes than a second thread is used from.
    const std::string form = spreadsheet::ZipArchive(workbook.bytes()).storedForm("xl/worksheets/sheet1.xml").value();
    // Takes the second field, the compressed size; stoull stops at the next colon. If the
    // generated sheet ever compressed below this bound, both decodes could take the same route and
    // the comparison would prove nothing, so the test stops here.
    ASSERT_GT(std::stoull(form.substr(form.find(':') + 1)), 256u * 1024u) << form;
    // The parts are the same, only stored now, so a difference between the two results can come
    // only from how they were read.
    workbook.deflate = false;
    const auto stored = workbook.decode();
    const SpreadsheetTable& a = firstTable(deflated);
    const SpreadsheetTable& b = firstTable(stored);
    ASSERT_EQ(a.rows.size(), 60'000u);
    // Compared with == inside EXPECT_TRUE, so that a mismatch does not make the framework print
    // the contents of 60,000 rows.
    EXPECT_TRUE(a.rows == b.rows);
    // Styles are pointers, and two decoders have their own style tables, so equal styles may have
    // different addresses. The colours behind the pointers are compared, and a null pointer
    // matches only another null pointer.
    const auto sameStyles = [](const spreadsheet::StyleEntryRow& x, const spreadsheet::StyleEntryRow& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto* s, const auto* t) {
            return s == nullptr ? t == nullptr : t != nullptr && *s == *t;
        });
    };
    // The loop indexes both tables by the row numbers of the first, so equal sizes are required
    // before it starts.
    ASSERT_EQ(a.styles.size(), b.styles.size());
    for (std::size_t row = 0; row < a.styles.size(); ++row) ASSERT_TRUE(sameStyles(a.styles[row], b.styles[row])) << row;

    // Broken in its last line: both fail as malformed there.
    workbook.sheet = sheetWith(rows);
    // Both tags are 12 characters long. The sheetData element is already closed at this point, so
    // a second closing tag for it meets the open worksheet and does not match. The fault comes
    // after all rows, when the reader has already gone through the whole large part.
    workbook.sheet.replace(workbook.sheet.rfind("</worksheet>"), 12, "</sheetData>");
    std::vector<std::string> errors;
    for (const bool deflate : {true, false}) {
        workbook.deflate = deflate;
        try {
            workbook.decode();
            ADD_FAILURE() << "no error";
        } catch (const core::FormatError& error) {
            EXPECT_EQ(error.reason(), core::Reason::MalformedPart);
            // The line number has to be right in both ways of reading, so the count must carry on
            // correctly over the pieces in which an inflated part arrives.
            EXPECT_EQ(error.line(), 60'001);
            errors.push_back(error.message());
        }
    }
    ASSERT_EQ(errors.size(), 2u);
    // The whole messages are compared: a reader of the error cannot tell which route the part
    // took.
    EXPECT_EQ(errors[0], errors[1]);
}

// Both numbers lie exactly on their limits and must pass, where the failure cases use the next
// number up.
TEST(XlsxLimits, LargestRowAndColumnAreAccepted) {
    Workbook workbook;
    // The row with the largest number holds only an empty cell, so it does not stretch the table
    // to a million rows, and the filled row comes after it. The result is 2 rows by 16,384
    // columns, or 32,768 cells, far below the size at which a table fails for its number of cells.
    workbook.sheet = sheetWith(R"(<row r="1048576"><c r="XFD1048576"/></row><row r="2"><c r="XFD2" t="str"><v>x</v></c></row>)");
    const auto decoder = workbook.decode();
    const SpreadsheetTable& table = firstTable(decoder);
    EXPECT_EQ(table.maxRows, 2);
    EXPECT_EQ(table.maxCols, 16384);
    // Positions count from 0, so row 2 is index 1 and column XFD, number 16,384, is index 16,383.
    EXPECT_EQ(table.rows[1][16383], text("x"));
}

// An office suite's file: LibreOffice Calc saved this from the CSV beside it.
TEST(XlsxFixture, SavedByOfficeSuite) {
    // FIXTURES_DIR is not defined in this code; the build has to supply it as a string literal,
    // since it is handed to std::string.
    const std::string path = std::string(FIXTURES_DIR) + "/xlsx/libreoffice_briefing.xlsx";
    // Binary mode keeps the bytes of the archive as they are on platforms that would translate
    // line ends in text mode.
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "fixture missing: " << path;
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function named bytes.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto decoder = spreadsheet::DecodedTables::decodeBytes(bytes);
    ASSERT_EQ(decoder->tables().size(), 1u);
    const SpreadsheetTable& table = *decoder->tables().begin()->second;
    // One heading row and three data rows. The size is checked on its own, so that a wrong shape
    // shows before the comparison of the cells.
    EXPECT_EQ(table.maxCols, 14);
    EXPECT_EQ(table.maxRows, 4);
    using I = std::int64_t;
    // The dates carry the custom codes "mm/dd/yy" and "yyyy\-mm\-dd" (ids 165 and 167): dates
    // by their grammar. The times carry "hh:mm:ss"; 12:30:00 is stored as 0.520833333333333,
    // just below the whole second, and rounds to it. The suite kept the decimal numbers (1234.5,
    // 9.99, 0.1) as texts.
    const std::vector<spreadsheet::ValueRow> expected = {
        {text("Nummer"), text("Datum"), text("Klant"), text("Project"), text("Omschrijving"), text("Bedrag"),
         text("Aantal"), text("Status"), text("Opmerking"), text("Tijd"), text("Prijs"), text("Einddatum"),
         text("Regio"), text("Code")},
        {I{1}, text("2023-06-23T00:00:00.000"), text("Klant A"), text("Project 1"), text("Eerste regel\ntweede regel"), text("1234.5"), I{3},
         text("Open"), text("geen"), text("12:30:00"), text("9.99"), text("2023-06-30T00:00:00.000"), text("Noord"), text("X1")},
        {I{2}, text("2023-06-24T00:00:00.000"), text("Klant B"), text("Project 2"), text("Een & ander <tag>"), I{-5}, I{0},
         text("Gesloten"), kNothing, text("08:00:15"), I{10}, text("2023-07-01T00:00:00.000"), text("Zuid"), text("X2")},
        {I{3}, text("2023-06-25T00:00:00.000"), text("Klant C"), text("Project 3"), text("ëéü ☃"), text("0.1"),
         I{42}, text("Open"), text("met \"quotes\""), text("23:59:59"), I{0}, text("2023-07-02T00:00:00.000"), text("West"), text("X3")},
    };
    EXPECT_TABLE_EQ(table.rows, expected);
    // A null style and one that equals the default are both accepted. The comparison is by colours
    // and not by address, because a cell here may point at an entry in the file's own style table.
    for (const auto& row : table.styles)
        for (const auto* style : row) EXPECT_TRUE(style == nullptr || *style == CellStyle::defaultStyle());
}
