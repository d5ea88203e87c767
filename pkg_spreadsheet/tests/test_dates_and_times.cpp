// Dates and times as the sheet shows them: number-format codes read by their grammar, the same
// sheet saved by several writers as XLSX and as ODS, and every minute of a day.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "decoder/ods/ods_date_time.hpp"
#include "decoder/spreadsheet_decoder.hpp"
#include "workbook/raw_tables.hpp"
#include "decoder/xlsx/xlsx_cell_values.hpp"
#include "decoder/xlsx/xlsx_format_code.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "sheet/cell_converter.hpp"
#include "workbook/sheets_while_read.hpp"
#include "support/workbooks.hpp"
#include "support/zip_builder.hpp"

using spreadsheet::DateSystem;
using spreadsheet::FormatCodeKind;
using spreadsheet::XlsxCellValues;

namespace {

// ---- Format codes ------------------------------------------------------------------------------

struct CodeCase {
    // Codes may be empty or carry non-ASCII text in quotes and brackets, and such text must pass
    // through without being taken for a token.
    const char* code;
    // The kind that the first section gives. Later sections have no say: 0;[Red]dd/mm is a number
    // although its second section is a date.
    FormatCodeKind kind;
};

// Short names keep a code and its kind on one line of the tables below. Elapsed is kept apart from
// Time because a serial such as 1.1041666666666667 means 26:30:00 as a duration, while a time of
// day drops the whole day and leaves 02:30:00.
constexpr FormatCodeKind D = FormatCodeKind::Date;
constexpr FormatCodeKind T = FormatCodeKind::Time;
constexpr FormatCodeKind E = FormatCodeKind::Elapsed;
constexpr FormatCodeKind N = FormatCodeKind::Number;

// Gives the kind as a word, so that a failed comparison prints "date" or "elapsed" rather than the
// raw value of an enum. The switch has no default, which lets a compiler that warns about
// unhandled enumerators point here when a kind is added.
const char* kindName(FormatCodeKind kind) {
    switch (kind) {
    case FormatCodeKind::Date: return "date";
    case FormatCodeKind::Time: return "time";
    case FormatCodeKind::Elapsed: return "elapsed";
    case FormatCodeKind::Number: return "number";
    }
    return "?";
}

// The table fixes how a letter gets its meaning from its surroundings. An m alone is a month, so
// "m" is a date, but in mm:ss it stands before a second and is a minute, so the code is a time. In
// h "h" mm "m" the quoted h between hour and minute does not break that link. Once a real date
// token is present the code is a date even with a time beside it, as in m/d/yyyy h:mm.
TEST(FormatCodes, ReadByTheirGrammar) {
    // Several entries hold date letters that must not count. The E of 0.00E+00 is an exponent
    // while a lone e is a date, General is a word of its own, and the kr in [$kr-41D] belongs to a
    // currency. Brackets need the same care: [h] is an elapsed hour, [Red] a colour, [<100] a
    // condition and [$-413] a locale, and the last three leave the kind to what follows them.
    const std::vector<CodeCase> cases = {
        // As LibreOffice writes them into XLSX.
        {R"(yyyy\-mm\-dd)", D},
        {R"(hh:mm:ss\ AM/PM)", T},
        {"DD-MM-YYYY", D},
        {"HH:MM", T},
        {"YYYY-MM-DD HH:MM:SS", D},
        {"MM/DD/YY", D},
        {"[HH]:MM:SS", E},
        {"NNNNDD MMMM YYYY", D},
        {R"([$-413]DD\-MM\-YYYY)", D},
        // As Excel and spreadsheet services write them, locale prefixes and long dates included.
        {"dd-mm-yyyy", D},
        {"d mmmm yyyy", D},
        {"dd-mm-yyyy hh:mm", D},
        {"[$-413]d/mm/yyyy", D},
        {"[$-413]d-mmm-yy;@", D},
        {R"([$-F800]dddd\,\ mmmm\ dd\,\ yyyy)", D},
        {"[$-409]h:mm AM/PM", T},
        {R"([$-F400]h:mm:ss\ AM/PM)", T},
        {"h:mm AM/PM", T},
        {"h:mm a/p", T},
        {"m/d/yyyy h:mm", D},
        {"mmm-yy", D},
        {"mmmm", D},
        {"m", D},
        {"ddd", D},
        {"yyyy\"年\"m\"月\"d\"日\"", D},
        {"[DBNum1][$-804]yyyy\"年\"m\"月\"d\"日\"", D},
        {"ge.m.d", D},
        {"e", D},
        {"bbbb-mm-dd", D},
        // A minute is an m after an hour or before a second.
        {"mm:ss", T},
        {"mm:ss.0", T},
        {"hh:mm:ss.000", T},
        {"h", T},
        {"h \"h\" mm \"m\"", T},
        // Elapsed times.
        {"[h]:mm", E},
        {"[mm]:ss", E},
        {"[ss]", E},
        {"[h]:mm:ss;@", E},
        {"[hh]:mm:ss.000", E},
        // Quoted, escaped, padded and filled letters are no tokens.
        {"\"d\"0", N},
        {"0\" h\"", N},
        {R"(0\d)", N},
        {"0 \"days\"", N},
        {"0.00 \"hrs\"", N},
        {"\"Date: \"0", N},
        {"0_h", N},
        {"*d0", N},
        // Numbers of every kind.
        {"0.00", N},
        {"0%", N},
        {"0.00%", N},
        {"0.00E+00", N},
        {"##0.0E+0", N},
        {"0.0e-0", N},
        {"# ?/?", N},
        {"General", N},
        {"[Red]General", N},
        {"general;-general", N},
        {"@", N},
        {"0;-0;;@", N},
        {";;;", N},
        {"", N},
        {"null", N},
        {"[$€-413]\\ 0.00", N},
        {"[$$-409]0.00", N},
        {"[$kr-41D]\\ 0.00", N},
        {"_(* 0_);_(* (0);_(* \"-\"??_);_(@_)", N},
        // Colours and conditions: the first section decides.
        {"[Red]0.00", N},
        {"[Red][<0]0;[Blue]0", N},
        {"[<100]0;\"big\"", N},
        {"[Red]dd-mm-yyyy", D},
        {"[Blue]hh:mm", T},
        {"[>=1]d;0", D},
        {"0;[Red]dd/mm", N},
        {"[Color10]mm:ss;[Red]0", T},
        // An unclosed quote or bracket ends the tokens.
        {"0\"d", N},
        {"0[d", N},
    };
    for (const CodeCase& c : cases) {
        // The trace puts the code itself into a failure message, since the comparison below shows
        // just the two kinds.
        SCOPED_TRACE(c.code);
        EXPECT_STREQ(kindName(spreadsheet::formatCodeKind(c.code)), kindName(c.kind));
    }
}

// A code longer than any office program writes is read no further than the bound: its first
// section decides when it ends within it, else the code is a number.
TEST(FormatCodeKind, CodesPastTheBoundAreReadOnlyAsFarAsIt) {
    // Taken from the decoder's own constant, so the cases move with the bound when it changes.
    const std::size_t bound = spreadsheet::kFormatCodeReadBytes;
    const std::string filler(bound, '0');
    // The pairs differ by one byte around the bound. With bound - 2 zeros, "d;" fills the last two
    // bytes that are read, so the section is seen to end and is a date. With bound - 1 zeros the
    // semicolon falls one byte outside, the section has no end within reach, and the code is a
    // number although its d was read. A whole code of exactly bound bytes needs no semicolon.
    const struct {
        const char* name;
        std::string code;
        FormatCodeKind kind;
    } cases[] = {
        {"DateSectionThenFiller", "dd/mm/yyyy;" + filler, D},
        {"TimeSectionThenFiller", "[Red]hh:mm;" + filler, T},
        {"SectionEndingAtTheBound", std::string(bound - 2, '0') + "d;" + filler, D},
        {"SectionEndingJustPastTheBound", std::string(bound - 1, '0') + "d;" + filler, N},
        {"DayThenLongFirstSection", "d" + filler, N},
        {"DayInAQuoteLongerThanTheBound", "\"" + filler + "\"d;0", N},
        // At the bound itself the code is read whole.
        {"DayAtTheBound", "d" + std::string(bound - 1, '0'), D},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(kindName(spreadsheet::formatCodeKind(c.code)), kindName(c.kind));
    }
}

// ---- Conversions -------------------------------------------------------------------------------

std::string twoDigits(int n) {
    // Eight bytes are ample for the hours and minutes passed here, which have two digits at most.
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%02d", n);
    return buffer;
}

// The precision counts significant digits, not decimals, because of %g. At 15 digits a serial such
// as 45000.3 therefore keeps ten decimals, as five digits go to the day number.
std::string digits(double value, int precision) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
    return buffer;
}

// Writers store a minute of the day as the nearest double (17 digits) or, as LibreOffice does,
// with 15 digits; either must show the minute itself, never the second before it.
TEST(SerialConversions, EveryMinuteOfADayGivesItsExactText) {
    // Runs through all 1440 minutes, since the error of a stored fraction differs from one to the
    // next. With ten decimals left beside the day 45000, a written date-time is off by at most
    // 5e-11 of a day, about 4 microseconds. That is far below half a millisecond, so rounding to
    // the millisecond restores the minute, whereas cutting off could give the second before it.
    for (int minute = 0; minute < 24 * 60; ++minute) {
        const std::string clock = twoDigits(minute / 60) + ":" + twoDigits(minute % 60) + ":00";
        for (int precision : {15, 17}) {
            const std::string time = digits(minute / 1440.0, precision);
            const std::string dateTime = digits(45000 + minute / 1440.0, precision);
            SCOPED_TRACE(time + " / " + dateTime);
            // These are ASSERTs so that a broken conversion stops at its first minute instead of
            // reporting thousands of failures.
            ASSERT_EQ(XlsxCellValues::timeText(time), clock);
            ASSERT_EQ(XlsxCellValues::dateText(dateTime), "2023-03-15T" + clock + ".000");
            // The same moment has a serial 1462 days lower in the 1904 system, so 45000 becomes
            // 43538 and the expected text stays the same.
            ASSERT_EQ(XlsxCellValues::dateText(digits(45000 - 1462 + minute / 1440.0, precision), DateSystem::From1904),
                      "2023-03-15T" + clock + ".000");
        }
    }
}

// A day has 86,400,000 ms, so 5.8e-9 of a day is 0.501 ms and rounds up, while 5.7e-9 is 0.492 ms
// and rounds down. Rounding comes before the split into day and time: 0.99999999999 lands on
// midnight of the next day. The time text then drops the milliseconds without rounding again, so
// 0.9999999 is 23:59:59.991 as a date and 23:59:59 as a time.
TEST(SerialConversions, RoundToTheNearestMillisecond) {
    struct Case {
        const char* serial;
        const char* date;
        const char* time;
    };
    // For a negative serial the day is rounded down and the time still runs forward from midnight:
    // -0.3 is the day before day 0 plus 0.7 of a day, 1899-12-29 at 16:48.
    const std::vector<Case> cases = {
        {"0.3", "1899-12-30T07:12:00.000", "07:12:00"},
        {"0.7", "1899-12-30T16:48:00.000", "16:48:00"},
        {"45000.0000000058", "2023-03-15T00:00:00.001", "00:00:00"},  // 0.5 ms and a little: up
        {"45000.0000000057", "2023-03-15T00:00:00.000", "00:00:00"},  // below 0.5 ms: down
        {"0.9999999", "1899-12-30T23:59:59.991", "23:59:59"},
        {"0.99999999999", "1899-12-31T00:00:00.000", "00:00:00"},  // rounds into the next day
        {"-0.3", "1899-12-29T16:48:00.000", "16:48:00"},
        {"45000", "2023-03-15T00:00:00.000", "00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.serial);
        EXPECT_EQ(XlsxCellValues::dateText(c.serial), c.date);
        EXPECT_EQ(XlsxCellValues::timeText(c.serial), c.time);
    }
    // Day 0 of the 1904 system; times do not depend on it.
    EXPECT_EQ(XlsxCellValues::dateText("0", DateSystem::From1904), "1904-01-01T00:00:00.000");
    // The fraction 0.59375 is 14.25 hours, so 14:15, and 43586 is the 1904 number of the day that
    // is 45048 in the 1900 system.
    EXPECT_EQ(XlsxCellValues::dateText("43586.59375", DateSystem::From1904), "2023-05-02T14:15:00.000");
}

// A date-time with a fraction of a second reads as the same moment written as ODS does.
TEST(SerialConversions, FractionsOfASecondAsOdsWritesThem) {
    // The serials are cut to ten or eleven decimals. The first lies 0.0000028935 of a day past
    // 14:15, which is 0.2499984 s and must round to .250. The ODS side writes .25 and .250 in
    // turn, and both must come out as the same three-digit text.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"45048.5937528935", "2023-05-02T14:15:00.25"},
        {"45048.59375289352", "2023-05-02T14:15:00.250"},
        {"45048.5937557870", "2023-05-02T14:15:00.5"},
        {"45048.99999998843", "2023-05-02T23:59:59.999"},
    };
    for (const auto& [serial, odsValue] : cases) {
        SCOPED_TRACE(serial);
        EXPECT_EQ(XlsxCellValues::dateText(serial), spreadsheet::ods::dateValueText(odsValue));
    }
}

// Elapsed hours are not folded into days and may take more than two digits: 4.5 days is 108 hours
// and 100 days is 2400. The sign goes in front of the whole text, so -0.25 is -06:00:00 and not a
// time on the previous day.
TEST(SerialConversions, ElapsedTimesAsDurations) {
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"0", "00:00:00"},
        {"0.59375", "14:15:00"},
        {"1.1041666666666667", "26:30:00"},
        {"1.10416666666667", "26:30:00"},
        {"4.5", "108:00:00"},
        {"100", "2400:00:00"},
        {"0.0000115740740740741", "00:00:01"},
        {"0.00001", "00:00:00"},  // 864 ms: whole seconds only, as for times
        {"-0.25", "-06:00:00"},
        {"7", "168:00:00"},
    };
    for (const auto& [serial, text] : cases) {
        SCOPED_TRACE(serial);
        EXPECT_EQ(XlsxCellValues::elapsedText(serial), text);
    }
}

// Two notations share one reader. A clock time must lie within a day and have two digits in each
// field, while a duration may pass 24 hours, adds its days as hours (P1DT2H is 26:00:00) and may
// carry a sign. A fraction may stand in a unit other than seconds: the 30.5M of PT1H30.5M gives 30
// minutes and 30 seconds. Rounding a clock time past 23:59:59 wraps to 00:00:00.
TEST(SerialConversions, DateCellTimesAndDurations) {
    // An empty optional expects a refusal, which differs from any text. Units out of order
    // (PT1M1H), an hour without its T (P1H), a bare P or PT and an hour count as large as
    // 9999999999 are all refused rather than read in part.
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"12:00:00", "12:00:00"},
        {"08:30", "08:30:00"},
        {"T08:30:15", "08:30:15"},
        {"23:59:59.999", "23:59:59"},
        {"07:12:00.5", "07:12:00"},
        {"PT26H30M", "26:30:00"},
        {"PT26H30M00S", "26:30:00"},
        {"PT0.5S", "00:00:00"},
        {"P1DT2H", "26:00:00"},
        {"P2D", "48:00:00"},
        {"-PT1H", "-01:00:00"},
        {"PT1H30.5M", "01:30:30"},
        // A fraction of any length rounds to the millisecond, and up into the next second.
        {"10:59:59.9999999999984025", "11:00:00"},
        {"10:59:59.9994999", "10:59:59"},
        {"10:59:59.9995", "11:00:00"},
        {"23:59:59.9999", "00:00:00"},
        // Anything else is no time: the cell stays refused.
        {"24:00:00", std::nullopt},
        {"12:60", std::nullopt},
        {"12:00:60", std::nullopt},
        {"1:00", std::nullopt},
        {"12:00:0", std::nullopt},
        {"12:00:000", std::nullopt},
        {"12:00 ", std::nullopt},
        {"P", std::nullopt},
        {"PT", std::nullopt},
        {"PT1X", std::nullopt},
        {"PT1M1H", std::nullopt},
        {"P1H", std::nullopt},
        {"PT1.H", std::nullopt},
        {"PT9999999999H", std::nullopt},
        {"noon", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(XlsxCellValues::timeOrDurationText(text), expected);
    }
}

// ---- One sheet, saved by several writers ---------------------------------------------------------

// The sheet: a date, a time of day, a date-time, a time that truncation showed a second early, a
// duration over a day, a percentage, an amount, an integer, true, false and a text.
constexpr int kColumns = 11;

// Its cell texts, as the briefing holds them, from any workbook package.
std::vector<std::vector<std::string>> cellTexts(const std::string& bytes) {
    // Which decoder runs is chosen from the bytes, so the same helper serves the ODS and the XLSX
    // packages.
    const auto decoded = spreadsheet::DecodedTables::decodeBytes(bytes);
    std::vector<std::vector<std::string>> texts;
    for (const auto& entry : decoded->tables())
        for (const spreadsheet::ValueRow& row : entry.second->rows) {
            // Rows of all tables are put in one list. The packages here have a single table, so
            // its first row is element 0.
            texts.emplace_back();
            for (const spreadsheet::CellValue& value : row) texts.back().push_back(spreadsheet::cellText(value));
        }
    return texts;
}

std::string odsSheet() {
    const std::string ns =
        " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
        " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
        " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"";
    // One row of eleven cells in the order of the expected texts. True and false are written as
    // the numbers 1 and 0 with a TRUE() or FALSE() formula, and must still read as booleans. Those
    // two strings use the delimiter x because their text contains a parenthesis followed by a
    // quote, which would end a plain raw string. The last cell is the text "d mmmm", which looks
    // like a format code and must stay text.
    const std::string cells =
        R"(<table:table-cell office:value-type="date" office:date-value="2023-05-02"/>)"
        R"(<table:table-cell office:value-type="time" office:time-value="PT14H15M00S"/>)"
        R"(<table:table-cell office:value-type="date" office:date-value="2023-05-02T08:00:00"/>)"
        R"(<table:table-cell office:value-type="time" office:time-value="PT07H12M00S"/>)"
        R"(<table:table-cell office:value-type="time" office:time-value="PT26H30M00S"/>)"
        R"(<table:table-cell office:value-type="percentage" office:value="0.25"/>)"
        R"(<table:table-cell office:value-type="currency" office:currency="EUR" office:value="1234.5"/>)"
        R"(<table:table-cell office:value-type="float" office:value="42"/>)"
        R"x(<table:table-cell table:formula="of:=TRUE()" office:value-type="float" office:value="1"/>)x"
        R"x(<table:table-cell table:formula="of:=FALSE()" office:value-type="float" office:value="0"/>)x"
        R"(<table:table-cell office:value-type="string"><text:p>d mmmm</text:p></table:table-cell>)";
    const std::string content = "<office:document-content" + ns +
                                "><office:body><office:spreadsheet><table:table table:name=\"Blad1\"><table:table-row>" +
                                cells + "</table:table-row></table:table></office:spreadsheet></office:body></office:document-content>";
    // The false stores the mimetype entry without compression.
    return testsupport::buildZip(
        {{"mimetype", std::string(spreadsheet::kOdsMediaType), false}, {"content.xml", content}});
}

// How one writer saves the sheet as XLSX: a format for each of the first seven columns (a
// built-in id, or a custom code under 164 + column), the serials as it writes them, the date system.
struct XlsxWriter {
    const char* name;
    // Entry i formats column i. An empty code means that the id is used alone, without a numFmt
    // that defines it.
    std::vector<std::pair<int, std::string>> formats;
    // Must be as long as formats: each serial refers to the style at its own position, and serials
    // past the end of the formats would point at styles that are not written.
    std::vector<std::string> serials;
    bool date1904 = false;
    // Written just when date1904 is set. It is text and not a bool so that cases can try other
    // spellings, such as "true" or " 1 ".
    std::string date1904Text = "1";

    std::string bytes() const {
        std::string numFmts;
        // Style 0 is the plain one, used by the cells that name no style. The format of column i
        // therefore becomes style i + 1, and the s attribute of the cell below has to follow the
        // same shift.
        std::string xfs = "<xf numFmtId=\"0\"/>";
        for (std::size_t i = 0; i < formats.size(); ++i) {
            const auto& [id, code] = formats[i];
            std::string escaped;
            // Quotes are the one character escaped, as the codes go into a quoted attribute. A
            // code with an ampersand or a less-than sign would need more than this.
            for (char ch : code) escaped += ch == '"' ? std::string("&quot;") : std::string(1, ch);
            if (!code.empty())
                numFmts += "<numFmt numFmtId=\"" + std::to_string(id) + "\" formatCode=\"" + escaped + "\"/>";
            xfs += "<xf numFmtId=\"" + std::to_string(id) + "\"/>";
        }
        const std::string styles = "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>" +
                                   numFmts + "</numFmts><cellXfs>" + xfs + "</cellXfs></styleSheet>";
        std::string row;
        // The letter is 'A' plus the position, so seven serials fill A1 to G1. The fixed cells
        // that follow start at H1 and rely on that count.
        for (std::size_t i = 0; i < serials.size(); ++i)
            row += "<c r=\"" + std::string(1, static_cast<char>('A' + i)) + "1\" s=\"" + std::to_string(i + 1) + "\"><v>" +
                   serials[i] + "</v></c>";
        // The text in K1 is split into the runs "d " and "mmmm". They must be joined with the
        // trailing space of the first run kept, or the text would not match "d mmmm".
        row += R"(<c r="H1"><v>42</v></c><c r="I1" t="b"><v>1</v></c><c r="J1" t="b"><v>0</v></c>)"
               R"(<c r="K1" t="inlineStr"><is><r><t>d </t></r><r><t>mmmm</t></r></is></c>)";
        const std::string sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">" +
                                  row + "</row></sheetData></worksheet>";
        const std::string workbook =
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">" +
            std::string(date1904 ? "<workbookPr date1904=\"" + date1904Text + "\"/>" : "<workbookPr/>") +
            "<sheets><sheet name=\"Blad1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
        // The two relationship types share this prefix. The sheet is found through rId1, which the
        // workbook part names.
        const std::string type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
        const std::string rels =
            "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"" + type + "worksheet\" Target=\"worksheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"" + type + "styles\" Target=\"styles.xml\"/></Relationships>";
        return testsupport::buildZip({{"xl/workbook.xml", workbook},
                                      {"xl/_rels/workbook.xml.rels", rels},
                                      {"xl/styles.xml", styles},
                                      {"xl/worksheets/sheet1.xml", sheet}});
    }
};

// The serials of columns A to G. The literals 0.3 here and 0.29999999999999999 in the next list
// denote the same double, which lies just below 0.3. Both have to show 07:12:00, never a second
// less.
const std::vector<std::string> k15Digits = {"45048", "0.59375", "45048.3333333333", "0.3", "1.10416666666667", "0.25", "1234.5"};
const std::vector<std::string> k17Digits = {"45048", "0.59375", "45048.333333333336", "0.29999999999999999",
                                            "1.1041666666666667", "0.25", "1234.5"};
// Compared with the 17-digit list, the first and third serials alone change, each by 1462 days.
// Times, the duration, the percentage and the amount hold no calendar day and stay as they are.
const std::vector<std::string> k1904 = {"43586", "0.59375", "43586.333333333336", "0.29999999999999999",
                                        "1.1041666666666667", "0.25", "1234.5"};

// The codes differ widely from the next list in order, seconds and AM/PM, yet both must give the
// same texts: a code decides the kind of a cell, not the form of its text. The percentage likewise
// stays 0.25 and is not turned into 25.
const std::vector<std::pair<int, std::string>> kLibreOfficeCodes = {
    {164, "YYYY\\-MM\\-DD"}, {165, "HH:MM:SS\\ AM/PM"}, {166, "DD-MM-YYYY HH:MM"}, {167, "HH:MM"},
    {168, "[HH]:MM:SS"},     {169, "0.00%"},            {170, "[$€-413]\\ #,##0.00;[RED]\\-[$€-413]\\ #,##0.00"}};
const std::vector<std::pair<int, std::string>> kExcelCodes = {
    {164, "dd-mm-yyyy"}, {165, "h:mm AM/PM"}, {166, "[$-413]d/mm/yyyy\\ h:mm;@"}, {167, "[$-F400]h:mm:ss\\ AM/PM"},
    {168, "[h]:mm"},     {10, ""},            {169, "_-\"€\"\\ * #,##0.00_-;\\-\"€\"\\ * #,##0.00_-"}};
// Ids without codes in column order, so bytes() writes no numFmt and the decoder has to know their
// kinds by itself. Here 14 stands under the date, 21 and 20 under the two times, 22 under the
// date-time and 46 under the duration.
const std::vector<std::pair<int, std::string>> kBuiltInIds = {{14, ""}, {21, ""}, {22, ""}, {20, ""}, {46, ""}, {9, ""}, {4, ""}};
const std::vector<std::pair<int, std::string>> kLongDateIds = {{31, ""}, {19, ""}, {22, ""}, {18, ""}, {46, ""}, {10, ""}, {2, ""}};

class SameSheet : public testing::TestWithParam<XlsxWriter> {};

TEST_P(SameSheet, ReadsAsTheSameSheetSavedAsOds) {
    const std::vector<std::vector<std::string>> expected = {
        {"2023-05-02T00:00:00.000", "14:15:00", "2023-05-02T08:00:00.000", "07:12:00", "26:30:00", "0.25", "1234.5",
         "42", "true", "false", "d mmmm"}};
    // The ODS form is checked first and stops the test on a mismatch, so that an XLSX failure
    // after it always means a difference between the formats.
    ASSERT_EQ(cellTexts(odsSheet()), expected);
    ASSERT_EQ(expected[0].size(), static_cast<std::size_t>(kColumns));
    EXPECT_EQ(cellTexts(GetParam().bytes()), expected);
}

// Covers each list of codes or ids, both digit counts and three spellings of the 1904 switch,
// among them " 1 " with spaces around it. GoogleTest builds the test names from the name field, so
// it must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Writers, SameSheet,
    testing::Values(XlsxWriter{"LibreOfficeCodes15Digits", kLibreOfficeCodes, k15Digits},
                    XlsxWriter{"ExcelCodes17Digits", kExcelCodes, k17Digits},
                    XlsxWriter{"ExcelCodes15Digits", kExcelCodes, k15Digits},
                    XlsxWriter{"BuiltInIds", kBuiltInIds, k17Digits},
                    XlsxWriter{"LongDateIds", kLongDateIds, k15Digits},
                    XlsxWriter{"Date1904", kExcelCodes, k1904, true},
                    XlsxWriter{"Date1904True", kLibreOfficeCodes, k1904, true, "true"},
                    XlsxWriter{"Date1904BuiltInIds", kBuiltInIds, k1904, true, " 1 "}),
    [](const testing::TestParamInfo<XlsxWriter>& info) { return std::string(info.param.name); });

// Dates made from numbers are kept once per moment, and each counts against the converted-text
// limit with what keeping it costs: many distinct dates stop at the limit, one date repeated
// down a column does not.
TEST(MadeDates, CountAgainstTheConvertedTextLimit) {
    // Puts one serial in column A of each row. The cells use style 1, whose format id 14 makes
    // them dates; under style 0 they would stay numbers and no text would be made.
    auto xlsxDates = [](const std::vector<std::string>& serials) {
        std::string rows;
        for (std::size_t i = 0; i < serials.size(); ++i)
            rows += "<row r=\"" + std::to_string(i + 1) + "\"><c r=\"A" + std::to_string(i + 1) + "\" s=\"1\"><v>" +
                    serials[i] + "</v></c></row>";
        return testsupport::Xlsx{.sheets = testsupport::xlsxSheet("S", 1),
                                 .worksheets = {testsupport::worksheetOf(rows)},
                                 .styles = "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"}
            .bytes();
    };
    auto odsDates = [](const std::vector<std::string>& dates) {
        std::string rows;
        for (const std::string& date : dates)
            rows += testsupport::odsRow("<table:table-cell office:value-type=\"date\" office:date-value=\"" + date + "\"/>");
        return testsupport::odsOfRows(rows);
    };
    // A step of 1 gives distinct days, a step of 0 repeats the first one count times.
    auto serials = [](int count, int step) {
        std::vector<std::string> out;
        for (int i = 0; i < count; ++i) out.push_back(std::to_string(45000 + i * step));
        return out;
    };
    auto isoDates = [](int count, int step) {
        std::vector<std::string> out;
        // The day is 1 + i * step and gets a leading zero up to the ninth. All dates lie in one
        // month, so distinct days are limited to 31.
        for (int i = 0; i < count; ++i) out.push_back("2023-05-" + std::string(i * step < 9 ? "0" : "") + std::to_string(1 + i * step));
        return out;
    };
    // A date's text is 23 bytes; with its entry 87 in XLSX, and 97 in ODS, whose entry keeps the
    // 10-byte value it was made from.
    struct Case {
        const char* name;
        std::string bytes;
        std::string error;  // empty when it reads
    };
    const std::string refused = "The workbook's converted text size exceeds the limit of 1000 (bytes, with a text of 23 bytes made from a number)";
    // The counts sit on both sides of the limit of 1000. In XLSX eleven dates cost 11 * 87 = 957
    // and a twelfth brings 1044; in ODS ten cost 10 * 97 = 970 and an eleventh brings 1067. The
    // 500 repeated dates would pass the limit many times over if each cell counted.
    const std::vector<Case> cases = {
        {"eleven distinct XLSX dates fit", xlsxDates(serials(11, 1)), ""},
        {"the twelfth does not", xlsxDates(serials(12, 1)), refused},
        {"one XLSX date in 500 rows counts once", xlsxDates(serials(500, 0)), ""},
        {"ten distinct ODS dates fit", odsDates(isoDates(10, 1)), ""},
        {"the eleventh does not", odsDates(isoDates(11, 1)), refused},
        {"one ODS date in 500 rows counts once", odsDates(isoDates(500, 0)), ""},
    };
    // Just this one limit is lowered, so the refusal cannot come from another one.
    const spreadsheet::Limits limits{.convertedTextBytes = spreadsheet::limits::kMaxConvertedTextBytes.withValue(1000)};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        std::size_t rows = 0;
        try {
            spreadsheet::SheetsWhileRead sheets(true, limits);
            const auto decoder = spreadsheet::SpreadsheetDecoder::decodeBytes(c.bytes, sheets.rows(), {}, limits);
            // Handing over the sheets stays inside the try, so a refusal is caught whether it
            // comes while decoding or while the rows are turned into sheets.
            sheets.handSheets([&](const std::string&, spreadsheet::Sheet sheet) { rows += sheet.data().size(); });
        } catch (const core::GeneralException& e) {
            error = e.message();
            EXPECT_EQ(e.limit(), "kMaxConvertedTextBytes");
        }
        EXPECT_EQ(error, c.error);
        if (c.error.empty()) {
            // Ten is the smallest number of rows among the cases that read, so this rules out a
            // pass in which nothing was decoded.
            EXPECT_GT(rows, 9u);
        }
    }
}

// "false" and "0" leave the 1900 system in place.
TEST(DateSystems, OnlyOneOrTrueMeans1904) {
    for (const char* off : {"0", "false", "FALSE", "yes"}) {
        SCOPED_TRACE(off);
        // The switch is set so that the attribute is written with the odd text, while the serials
        // are those of the 1900 system. Were the text taken for 1904, the first cell would show
        // 2027-05-03, which is 1462 days later.
        XlsxWriter writer{"", kExcelCodes, k17Digits, true, off};
        EXPECT_EQ(cellTexts(writer.bytes())[0][0], "2023-05-02T00:00:00.000");
    }
}

}  // namespace
