// The two ways of building a workbook's tables from the rows its decoder hands on, converting
// every sheet while it is read and keeping the raw tables, give the same sheets under the same
// names, whatever the workbook does with its names: replacing, showing a worksheet twice,
// tables inside tables.
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/spreadsheet_decoder.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/sheet.hpp"
#include "support/kept_text.hpp"
#include "support/workbooks.hpp"
#include "workbook/raw_tables.hpp"
#include "workbook/sheets_while_read.hpp"

namespace {

using spreadsheet::SpreadsheetDecoder;
using spreadsheet::TableRows;

// Both indexes count from zero: s="1" on a cell picks the second xf, whose fillId 2 picks the
// third fill, the red one. The two empty fills hold places 0 and 1, so taking one out would shift
// the red fill away from its index.
const std::string kRedFill =
    "<styleSheet><fills count=\"3\"><fill/><fill/><fill><patternFill patternType=\"solid\">"
    "<fgColor rgb=\"FFFF0000\"/></patternFill></fill></fills>"
    "<cellXfs count=\"2\"><xf/><xf fillId=\"2\" applyFill=\"1\"/></cellXfs></styleSheet>";
// Cells refer to this style by its name, through the table:style-name="red" attribute that the
// tests below add, so the name here and in that attribute must change together.
const std::string kRedStyle =
    "<style:style style:name=\"red\" style:family=\"table-cell\">"
    "<style:table-cell-properties fo:background-color=\"#ff0000\"/></style:style>";

// A workbook of `sheets` ("name:worksheet number" each) over numbered worksheets (their rows),
// with a red fill as cell format 1.
std::string xlsx(const std::vector<std::pair<std::string, int>>& sheets, const std::vector<std::string>& worksheets) {
    testsupport::Xlsx workbook{.styles = kRedFill};
    for (const auto& [name, number] : sheets) workbook.sheets += testsupport::xlsxSheet(name, number);
    // The order counts: worksheet number 1 is the first entry. A number past the end of the list
    // gives a sheet whose worksheet is not in the workbook, which the failing cases use on
    // purpose.
    for (const std::string& rows : worksheets) workbook.worksheets.push_back(testsupport::worksheetOf(rows));
    return workbook.bytes();
}

// Tables with the cell style "red".
std::string ods(const std::string& body) { return testsupport::odsOf(body, kRedStyle); }

using testsupport::odsRow;
using testsupport::odsTable;
using testsupport::odsText;

// A copy of a sheet in plain strings, which stays valid after the sheet and its decoder have gone
// and which gtest can compare and print.
struct SheetSeen {
    std::string name;
    std::vector<std::vector<std::string>> texts;
    std::vector<std::vector<std::string>> styles;
    // The size of the style table rather than of the grid, so the two ways must also agree on how
    // many styles they store, not just on what the cells show.
    std::size_t distinctStyles = 0;

    // Compares the fields one by one, so a field added to the struct joins the comparison of the
    // two ways by itself.
    bool operator==(const SheetSeen&) const = default;
};

// The sheets stand in the order they were handed over, and the vector comparison makes that order
// part of the result.
struct Outcome {
    std::vector<SheetSeen> sheets;
    std::string error;  // the message, when decoding or converting failed

    bool operator==(const Outcome&) const = default;
};

void see(Outcome& outcome, const std::string& name, const spreadsheet::Sheet& sheet) {
    SheetSeen seen{name, {}, {}, sheet.style().table().size()};
    for (const spreadsheet::Row row : sheet.data()) {
        auto& texts = seen.texts.emplace_back();
        // The view is copied into a string of its own, since the sheet that is being read does not
        // outlive the conversion.
        for (const spreadsheet::CellText cell : row) texts.emplace_back(cell.view());
    }
    // Styles are walked apart from the texts, so a style grid with another number of rows or cells
    // than the data shows up as a difference instead of being hidden by a shared loop.
    for (const spreadsheet::StyleRow row : sheet.style()) {
        auto& styles = seen.styles.emplace_back();
        for (const spreadsheet::Style& style : row) styles.push_back(style.toString());
    }
    outcome.sheets.push_back(std::move(seen));
}

enum class Way { WhileReading, Raw };

// The sheets of a workbook the way readWorkbookSheets makes them, or from its raw tables, each
// converted on its own.
Outcome convert(const std::string& bytes, Way way) {
    Outcome outcome;
    try {
        if (way == Way::WhileReading) {
            spreadsheet::SheetsWhileRead sheets(true);
            // The rows share the decoder's texts and styles: the sheets are made once it has gone,
            // as the tool makes them.
            SpreadsheetDecoder::decodeBytes(bytes, sheets.rows()).reset();
            sheets.handSheets([&](const std::string& name, spreadsheet::Sheet sheet) { see(outcome, name, sheet); });
        } else {
            // Here the decoded workbook stays alive while its tables are converted, unlike in the
            // branch above, where the decoder is gone before the sheets are made.
            const auto decoded = spreadsheet::DecodedTables::decodeBytes(bytes);
            for (const auto& [name, table] : decoded->tables()) see(outcome, name, spreadsheet::tableToSheet(*table));
        }
    } catch (const core::Error& error) {
        // Both ways decode the whole workbook before the first sheet is seen, so a decoding error
        // leaves no sheets, just the message, and the messages of the two ways can be compared.
        outcome.error = error.what();
    }
    return outcome;
}

// A short label for each sheet: a first cell of forty x's in the sheet "First" gives
// "First=xxxxx", and a 7 in "A" gives "A=7".
std::vector<std::string> namesOf(const Outcome& outcome) {
    std::vector<std::string> names;
    for (const SheetSeen& sheet : outcome.sheets) {
        // Both tests are needed before texts[0][0] is read: a table may have no rows, and a row
        // may have no cells. Such a sheet gets the same label as one whose first cell is empty,
        // "A=".
        const bool firstCell = !sheet.texts.empty() && !sheet.texts[0].empty();
        names.push_back(sheet.name + "=" + (firstCell ? sheet.texts[0][0].substr(0, 5) : ""));
    }
    return names;
}

// 81 characters with a tab in the middle, too long for the common std::string implementations to
// hold inside the object itself.
std::string longText(char c) { return std::string(40, c) + "\t" + std::string(40, c); }

TEST(TableRows, BothWaysGiveTheSameSheetsUnderTheSameNames) {
    // The leading space is part of the value, because the attribute is joined directly to what
    // stands before it in the tag, as in "<table:table-cell" + red.
    const std::string red = " table:style-name=\"red\"";
    // A row of three cells, of which the long middle one is red. It starts with "a", so a sheet
    // that begins with this row is labelled "=a" below.
    const std::string filled = odsRow(odsText("a") + odsText(longText('x'), red) + odsText("3"));
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> sheets;  // name=the start of its first cell; none for an error
    };
    // In the case that replaces the first sheet, A takes worksheet 1, B takes 2 and then A takes
    // 2: A keeps its first place but shows the 7, giving "A=7", "B=7". In the cover case, the
    // value stands in A700, so the first row is empty and the labels are "Cover=" and "Data=".
    // Where a table is nested under the name of a table that is still open, the inner one wins.
    const std::vector<Case> cases = {
        {"xlsx: styled cells, gaps, and empty rows past the last value",
         xlsx({{"First", 1}, {"Second", 2}},
              {"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText('x') +
                   "</t></is></c><c r=\"C1\" s=\"1\"><v>2.5</v></c></row>"
                   "<row r=\"3\"><c r=\"B3\" s=\"1\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
                   "<row r=\"4\"/><row r=\"9\"/>",
               "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText('x') + "</t></is></c></row>"}),
         {"First=xxxxx", "Second=xxxxx"}},
        {"xlsx: the first sheet's name again replaces it",
         xlsx({{"A", 1}, {"B", 2}, {"A", 2}},
              {"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText('y') + "</t></is></c></row>",
               "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>7</v></c></row>"}),
         {"A=7", "B=7"}},
        {"xlsx: one worksheet shown by the first sheet and a later one",
         xlsx({{"A", 1}, {"B", 1}, {"C", 2}},
              {"<row r=\"2\"><c r=\"B2\" s=\"1\" t=\"inlineStr\"><is><t>" + longText('z') + "</t></is></c></row>",
               "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText('z') + "</t></is></c></row>"}),
         {"A=", "B=", "C=zzzzz"}},
        {"xlsx: a copy of the first sheet under its own name",
         xlsx({{"A", 1}, {"A", 1}}, {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}), {"A=1"}},
        {"xlsx: a large sheet behind a cover sheet, shown again first under the cover's name",
         xlsx({{"Cover", 1}, {"Data", 2}, {"Cover", 2}},
              {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", "<row r=\"700\"><c r=\"A700\"><v>2</v></c></row>"}),
         {"Cover=", "Data="}},
        {"xlsx: a later worksheet that is missing",
         xlsx({{"A", 1}, {"B", 2}}, {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}), {}},
        {"ods: repeated rows and cells, a style, a second sheet",
         ods(odsTable("First", filled + odsRow(odsText("r") + "<table:table-cell table:number-columns-repeated=\"3\"/>" +
                                                   odsText("far", red),
                                               " table:number-rows-repeated=\"3\"") +
                                   odsRow("<table:table-cell" + red + "/>", " table:number-rows-repeated=\"5\"")) +
             odsTable("Second", filled)),
         {"First=a", "Second=a"}},
        {"ods: a later table under the first one's name",
         ods(odsTable("A", filled) + odsTable("B", filled) + odsTable("A", odsRow(odsText("again", red)))),
         {"A=again", "B=a"}},
        {"ods: a table nested in the first one under its name",
         ods(odsTable("A", filled +
                               odsRow("<table:table-cell>" + odsTable("A", odsRow(odsText("inner"))) +
                                      "</table:table-cell>" + odsText("outer", red)) +
                               filled)),
         {"A=inner"}},
        {"ods: a table nested in a row group's last row of the first one, whose rows fill that row",
         ods(odsTable("A", filled + "<table:table-row-group>" +
                               odsRow("<table:table-cell>" + odsTable("Hosted", odsRow(odsText("h"))) +
                                      "</table:table-cell>") +
                               "</table:table-row-group>") +
             odsTable("B", filled)),
         {"A=a", "Hosted=h", "B=a"}},
        {"ods: a table nested in the second one under the first one's name",
         ods(odsTable("A", filled) +
             odsTable("B", filled + odsRow("<table:table-cell>" + odsTable("A", odsRow(odsText("inner"))) +
                                           "</table:table-cell>" + odsText("outer", red)))),
         {"A=inner", "B=a"}},
        {"ods: a bad repeat count after rows were converted",
         ods(odsTable("A", filled + filled + odsRow(odsText("x"), " table:number-rows-repeated=\"many\""))), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome raw = convert(c.bytes, Way::Raw);
        const Outcome whileReading = convert(c.bytes, Way::WhileReading);
        // Compares texts, styles, style counts, order and error message in one go.
        EXPECT_EQ(whileReading, raw);
        // The expected labels are checked too, since two ways that go wrong alike would still
        // equal each other.
        EXPECT_EQ(namesOf(whileReading), c.sheets);
        // An empty list stands for an expected error. Without this check, a workbook that loaded
        // without any sheets would pass as a failing one.
        EXPECT_EQ(whileReading.error.empty(), !c.sheets.empty()) << whileReading.error;
    }
}

// Thousands of rows go to the converting thread in batches (on a machine of more than one
// core), while the decoder keeps appending texts and rows.
TEST(TableRows, ManyRowsOfAnySheetGiveTheSameSheetsBothWays) {
    std::string rows;
    for (int r = 1; r <= 3000; ++r) {
        const std::string n = std::to_string(r);
        // Row 15, for example, gets a text of b's (15 % 7 is 1) ending in 15, a red 15.5 in column
        // B because 15 divides by 3, and "far" in column D because it divides by 5, with column C
        // left out.
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + longText('a' + r % 7) + n +
                "</t></is></c><c r=\"B" + n + "\"" + (r % 3 == 0 ? " s=\"1\"" : "") + "><v>" + n + ".5</v></c>" +
                (r % 5 == 0 ? "<c r=\"D" + n + "\" t=\"inlineStr\"><is><t>far</t></is></c>" : "") + "</row>";
    }
    // An empty row well past the last value: rows 3001 to 3999 are not mentioned at all, and both
    // ways must treat this tail alike.
    rows += "<row r=\"4000\"/>";
    const std::string red = " table:style-name=\"red\"";
    std::string odsRows;
    // Every fiftieth row is repeated three times, so the 14 such rows add 28 and the table has 728
    // rows. Even rows are red in their first cell.
    for (int r = 1; r <= 700; ++r)
        odsRows += odsRow(odsText(longText('o') + std::to_string(r), r % 2 == 0 ? red : "") +
                              "<table:table-cell table:number-columns-repeated=\"2\"/>" + odsText(std::to_string(r)),
                          r % 50 == 0 ? " table:number-rows-repeated=\"3\"" : "");
    // The large table comes first, then behind a small cover, in both formats. The xlsx books show
    // it under two names, and the last ods book also nests it in a cell of B, whose own rows go on
    // afterwards.
    for (const std::string& bytes :
         {xlsx({{"A", 1}, {"B", 1}, {"C", 2}}, {rows, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}),
          xlsx({{"Cover", 2}, {"A", 1}, {"B", 1}}, {rows, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}),
          ods(odsTable("A", odsRows) + odsTable("B", odsRow(odsText(longText('o') + "1")))),
          ods(odsTable("Cover", odsRow(odsText("c"))) + odsTable("A", odsRows) +
              odsTable("B", odsRow("<table:table-cell>" + odsTable("C", odsRows) + "</table:table-cell>") +
                                odsRows))}) {
        const Outcome raw = convert(bytes, Way::Raw);
        // Without this stop, two equal failures would count as two equal results.
        ASSERT_TRUE(raw.error.empty()) << raw.error;
        std::size_t longest = 0;
        for (const SheetSeen& sheet : raw.sheets) longest = std::max(longest, sheet.texts.size());
        // Guards the input itself: the large sheets must come out with their 3,000 or 728 rows, or
        // the comparison would no longer cover a long table.
        ASSERT_GT(longest, 700u);
        EXPECT_EQ(convert(bytes, Way::WhileReading), raw);
    }
    // The decoder fails, and its texts go, while the thread may still convert the rows before.
    for (const std::string& bytes :
         {xlsx({{"A", 1}, {"B", 9}}, {rows}),
          ods(odsTable("A", odsRows + odsRow(odsText("x"), " table:number-rows-repeated=\"many\"")))}) {
        // The first book gives B worksheet 9 while it holds one worksheet; the second ends in a
        // repeat count that is not a number. In both, thousands or hundreds of good rows precede
        // the failure, and none of them may show in the outcome.
        const Outcome raw = convert(bytes, Way::Raw);
        ASSERT_FALSE(raw.error.empty());
        EXPECT_EQ(convert(bytes, Way::WhileReading), raw);
    }
}

// The rules of which table is which sheet, told straight through the row interface.
TEST(TableRows, BeginCopyDropAndEndPlaceTheTablesUnderTheirNames) {
    using Tell = std::function<void(TableRows&)>;
    // A one-row table of `text` under `name`, begun and ended at once.
    const auto table = [](TableRows& rows, const std::string& name, const char* text) {
        // The id, not the name, ties the row and the end to this table, which matters once two
        // open tables share a name.
        const TableRows::TableId id = rows.begin(name);
        rows.row(id, {testsupport::keptText(text)}, {});
        rows.end(id, 1, 1);
    };
    struct Case {
        const char* name;
        // Run twice, once for each receiver, so it must make the same calls both times and keep no
        // ids or other state between runs.
        Tell tell;
        std::vector<std::string> sheets;
    };
    // The comma operator runs the calls from left to right, and copy takes the new name first. In
    // the case that replaces the original, B is copied from A while A holds a1, so B keeps a1 when
    // A becomes a2. A dropped name loses its place, so A comes back behind B.
    const std::vector<Case> cases = {
        {"names in the order first met", [&](TableRows& r) { table(r, "B", "b"), table(r, "A", "a"); }, {"B=b", "A=a"}},
        {"a name met again keeps its place and takes the later table",
         [&](TableRows& r) { table(r, "A", "a1"), table(r, "B", "b"), table(r, "A", "a2"); }, {"A=a2", "B=b"}},
        {"a table shown again under another name, and under its own place",
         [&](TableRows& r) { table(r, "A", "a"), table(r, "B", "b"), r.copy("C", "A"), r.copy("B", "A"); },
         {"A=a", "B=a", "C=a"}},
        {"the original replaced after it was shown again",
         [&](TableRows& r) { table(r, "A", "a1"), r.copy("B", "A"), table(r, "A", "a2"); }, {"A=a2", "B=a1"}},
        {"a dropped name leaves, and comes back at the end",
         [&](TableRows& r) { table(r, "A", "a"), table(r, "B", "b"), r.drop("A"), table(r, "A", "a2"); },
         {"B=b", "A=a2"}},
        {"a table begun inside another under its name replaces it, the outer one goes when it ends",
         [&](TableRows& r) {
             const TableRows::TableId outer = r.begin("A");
             r.row(outer, {testsupport::keptText("outer")}, {});
             table(r, "A", "inner");
             // The outer table has lost its name by now, yet calls with its id must still be
             // accepted until it ends, and must not touch the inner table.
             r.emptyRows(outer, 2);
             r.end(outer, 1, 1);
         },
         {"A=inner"}},
        {"rows past the end's size are cut, short rows padded",
         [&](TableRows& r) {
             const TableRows::TableId id = r.begin("A");
             r.emptyRows(id, 1);
             r.row(id, {testsupport::keptText("x"), testsupport::keptText("y")}, {});
             r.row(id, {testsupport::keptText("cut")}, {});
             // The size given here decides, not the number of rows told: three were told, and the
             // last falls outside. The first row is the empty one, hence the label "A=".
             r.end(id, 2, 1);
         },
         {"A="}},
        {"a table without rows", [&](TableRows& r) { r.end(r.begin("A"), 0, 0); }, {"A="}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome whileReading;
        {
            // No decoder takes part, so the calls in tell are the whole input. The inner scope
            // ends the receiver before the comparison, which uses the copies that see made.
            spreadsheet::SheetsWhileRead sheets(false);
            c.tell(sheets.rows());
            sheets.handSheets([&](const std::string& name, spreadsheet::Sheet sheet) {
                see(whileReading, name, sheet);
            });
        }
        Outcome raw;
        spreadsheet::RawTables tables;
        c.tell(tables.rows());
        for (const auto& [name, kept] : tables.release()) see(raw, name, spreadsheet::tableToSheet(*kept));
        EXPECT_EQ(whileReading, raw);
        // Checking the raw labels is enough, as the line above has compared them with the other
        // way's sheets.
        EXPECT_EQ(namesOf(raw), c.sheets);
    }
}

}  // namespace
