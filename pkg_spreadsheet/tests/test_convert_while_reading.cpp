// The workbook's first table converted into its sheet while it is read gives the sheets that
// converting every table afterwards gives, whatever the workbook does with its first sheet.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "decoder/spreadsheet_decoder.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/sheet.hpp"
#include "sheet/table_to_sheet.hpp"
#include "support/zip_builder.hpp"

namespace {

using spreadsheet::SpreadsheetDecoder;

// Serves twice in the built workbook: as the stem of the relationship types and as the namespace
// bound to the r prefix, which makes r:id in a sheet element a relationship reference.
const std::string kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A workbook of `sheets` ("name:worksheet number" each) over numbered worksheets.
std::string xlsx(const std::vector<std::pair<std::string, int>>& sheets, const std::vector<std::string>& worksheets) {
    // Worksheet i of the vector gets the id rId(i+1) and the part sheet(i+1).xml, so the numbers
    // in sheets count from 1. Two sheets with the same number share one worksheet part, and a
    // number past the last worksheet gives an r:id that no relationship answers. Names and
    // contents are pasted in as they are, so callers must pass valid XML.
    std::string relationships = "<Relationships>";
    std::string list;
    for (std::size_t i = 0; i < worksheets.size(); ++i)
        relationships += "<Relationship Id=\"rId" + std::to_string(i + 1) + "\" Type=\"" + kRelationships +
                         "/worksheet\" Target=\"worksheets/sheet" + std::to_string(i + 1) + ".xml\"/>";
    relationships += "<Relationship Id=\"rIdS\" Type=\"" + kRelationships + "/styles\" Target=\"styles.xml\"/>";
    relationships += "</Relationships>";
    for (const auto& [name, number] : sheets)
        list += "<sheet name=\"" + name + "\" r:id=\"rId" + std::to_string(number) + "\"/>";
    // In styles.xml the second cellXfs entry applies fill 2, counted from 0, which is solid
    // FFFF0000. A cell with s="1" therefore has a red background.
    std::vector<testsupport::ZipEntry> entries{
        {"xl/_rels/workbook.xml.rels", relationships},
        {"xl/workbook.xml", "<workbook xmlns:r=\"" + kRelationships + "\"><sheets>" + list + "</sheets></workbook>"},
        {"xl/styles.xml",
         "<styleSheet><fills count=\"3\"><fill/><fill/><fill><patternFill patternType=\"solid\">"
         "<fgColor rgb=\"FFFF0000\"/></patternFill></fill></fills>"
         "<cellXfs count=\"2\"><xf/><xf fillId=\"2\" applyFill=\"1\"/></cellXfs></styleSheet>"},
    };
    for (std::size_t i = 0; i < worksheets.size(); ++i)
        entries.push_back({"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml",
                           "<worksheet><sheetData>" + worksheets[i] + "</sheetData></worksheet>"});
    return testsupport::buildZip(entries);
}

// Wraps the given tables in a package that defines one automatic cell style, red, for the cells to
// name. The mimetype entry is written first and uncompressed, as OpenDocument packages ask.
std::string ods(const std::string& body) {
    return testsupport::buildZip({
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
        {"content.xml",
         "<office:document-content"
         " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
         " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
         " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
         " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
         " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\">"
         "<office:automatic-styles><style:style style:name=\"red\" style:family=\"table-cell\">"
         "<style:table-cell-properties fo:background-color=\"#ff0000\"/></style:style>"
         "</office:automatic-styles><office:body><office:spreadsheet>" +
             body + "</office:spreadsheet></office:body></office:document-content>"},
    });
}

std::string odsTable(const std::string& name, const std::string& rows) {
    return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

// The attributes are joined straight onto the element name, so a non-empty value must begin with a
// space. The same holds for odsText.
std::string odsRow(const std::string& cells, const std::string& attributes = "") {
    return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}

std::string odsText(const std::string& text, const std::string& attributes = "") {
    return "<table:table-cell office:value-type=\"string\"" + attributes + "><text:p>" + text +
           "</text:p></table:table-cell>";
}

// A plain copy of what a converted sheet shows. Texts are copied out of the sheet's views, so two
// runs can be compared after their sheets and decoders are gone.
struct SheetSeen {
    std::string name;
    std::vector<std::vector<std::string>> texts;
    std::vector<std::vector<std::string>> styles;
    // Size of the sheet's style table. Comparing it exposes a run that stores more or fewer styles
    // even though the styles read back cell by cell agree.
    std::size_t distinctStyles = 0;

    bool operator==(const SheetSeen&) const = default;
};

// Both members can be filled at once: sheets converted before a failure stay beside its message,
// so two equal outcomes also failed after the same number of sheets.
struct Outcome {
    std::vector<SheetSeen> sheets;
    std::string error;  // the message, when decoding or converting failed

    bool operator==(const Outcome&) const = default;
};

// Runs the whole path for one way of converting: decode, take the tables, convert them in order,
// copy what the sheets show. A core::Error becomes part of the outcome; an exception outside that
// type escapes and fails the test.
Outcome convert(const std::string& bytes, bool whileReading) {
    Outcome outcome;
    try {
        const auto decoder = SpreadsheetDecoder::decodeBytes(bytes, {}, whileReading);
        // The tables leave the decoder here, but the decoder must outlive the loop, because the
        // converter is obtained from it by reference.
        std::vector<spreadsheet::TableMap::Entry> tables = decoder->takeTables().releaseEntries();
        spreadsheet::TableConverter& converter = decoder->converter();
        for (auto& [name, table] : tables) {
            // When converting while reading, the first table can arrive here without its rows, and
            // toSheet still has to yield the full sheet.
            const spreadsheet::Sheet sheet = converter.toSheet(*table);
            SheetSeen seen{name, {}, {}, sheet.style().table().size()};
            for (const spreadsheet::Row row : sheet.data()) {
                auto& texts = seen.texts.emplace_back();
                for (const spreadsheet::CellText cell : row) texts.emplace_back(cell.view());
            }
            for (const spreadsheet::StyleRow row : sheet.style()) {
                auto& styles = seen.styles.emplace_back();
                for (const spreadsheet::Style& style : row) styles.push_back(style.toString());
            }
            outcome.sheets.push_back(std::move(seen));
        }
    } catch (const core::Error& error) {
        outcome.error = error.what();
    }
    return outcome;
}

// Gives 81 bytes, 40 copies of c on both sides of a tab. Several cases use the same long text in
// more than one sheet of a workbook.
std::string longText(char c) { return std::string(40, c) + "\t" + std::string(40, c); }

TEST(ConvertWhileReading, GivesTheSheetsOfConvertingAfterwards) {
    const std::string red = " table:style-name=\"red\"";
    const std::string filled = odsRow(odsText("a") + odsText(longText('x'), red) + odsText("3"));
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The cases vary what comes after or inside the first table. Naming A twice makes a later
    // table take the first one's place. The missing worksheet is made by listing number 2 with one
    // worksheet given. The nested ods tables open while the first is still being read, one of them
    // under the very name A. The last case has two good rows before the repeat count fails, so an
    // error has to come out the same both ways.
    const std::vector<Case> cases = {
        {"xlsx: styled cells, gaps, and empty rows past the last value",
         xlsx({{"First", 1}, {"Second", 2}},
              {"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText('x') +
                   "</t></is></c><c r=\"C1\" s=\"1\"><v>2.5</v></c></row>"
                   "<row r=\"3\"><c r=\"B3\" s=\"1\" t=\"inlineStr\"><is><t>b</t></is></c></row>"
                   "<row r=\"4\"/><row r=\"9\"/>",
               "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText('x') + "</t></is></c></row>"})},
        {"xlsx: the first sheet's name again replaces it",
         xlsx({{"A", 1}, {"B", 2}, {"A", 2}},
              {"<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText('y') + "</t></is></c></row>",
               "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>7</v></c></row>"})},
        {"xlsx: one worksheet shown by the first sheet and a later one",
         xlsx({{"A", 1}, {"B", 1}, {"C", 2}},
              {"<row r=\"2\"><c r=\"B2\" s=\"1\" t=\"inlineStr\"><is><t>" + longText('z') + "</t></is></c></row>",
               "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + longText('z') + "</t></is></c></row>"})},
        {"xlsx: a copy of the first sheet under its own name",
         xlsx({{"A", 1}, {"A", 1}}, {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"})},
        {"xlsx: a later worksheet that is missing", xlsx({{"A", 1}, {"B", 2}}, {"<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"})},
        {"ods: repeated rows and cells, a style, a second sheet",
         ods(odsTable("First", filled + odsRow(odsText("r") + "<table:table-cell table:number-columns-repeated=\"3\"/>" +
                                                   odsText("far", red),
                                               " table:number-rows-repeated=\"3\"") +
                                   odsRow("<table:table-cell" + red + "/>", " table:number-rows-repeated=\"5\"")) +
             odsTable("Second", filled))},
        {"ods: a later table under the first one's name",
         ods(odsTable("A", filled) + odsTable("B", filled) + odsTable("A", odsRow(odsText("again", red))))},
        {"ods: a table nested in the first one under its name",
         ods(odsTable("A", filled +
                               odsRow("<table:table-cell>" + odsTable("A", odsRow(odsText("inner"))) +
                                      "</table:table-cell>" + odsText("outer", red)) +
                               filled))},
        {"ods: a table nested in a trailing empty row of the first one",
         ods(odsTable("A", filled + "<table:table-row-group>" +
                               odsRow("<table:table-cell>" + odsTable("Hosted", odsRow(odsText("h"))) +
                                      "</table:table-cell>") +
                               "</table:table-row-group>") +
             odsTable("B", filled))},
        {"ods: a bad repeat count after rows were converted",
         ods(odsTable("A", filled + filled + odsRow(odsText("x"), " table:number-rows-repeated=\"many\"")))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome afterwards = convert(c.bytes, false);
        const Outcome whileReading = convert(c.bytes, true);
        EXPECT_EQ(whileReading, afterwards);
        // Without this, a workbook that gave neither sheets nor an error would pass by comparing
        // two empty outcomes.
        EXPECT_FALSE(afterwards.sheets.empty() && afterwards.error.empty());
    }
}

// Thousands of rows go to the converting thread in batches (on a machine of more than one
// core), while the decoder keeps appending texts and rows.
TEST(ConvertWhileReading, ManyRowsGiveTheSheetsOfConvertingAfterwards) {
    std::string rows;
    for (int r = 1; r <= 3000; ++r) {
        const std::string n = std::to_string(r);
        // Row 15, for example, has a text of b's ending in 15 in column A, since 15 % 7 is 1, a
        // red 15.5 in B and far in D. Column C is never written, so the rows with a D cell contain
        // a gap.
        rows += "<row r=\"" + n + "\"><c r=\"A" + n + "\" t=\"inlineStr\"><is><t>" + longText('a' + r % 7) + n +
                "</t></is></c><c r=\"B" + n + "\"" + (r % 3 == 0 ? " s=\"1\"" : "") + "><v>" + n + ".5</v></c>" +
                (r % 5 == 0 ? "<c r=\"D" + n + "\" t=\"inlineStr\"><is><t>far</t></is></c>" : "") + "</row>";
    }
    rows += "<row r=\"4000\"/>";
    const std::string red = " table:style-name=\"red\"";
    std::string odsRows;
    // Every 50th row is repeated three times, so these 700 elements stand for 700 + 14 * 2 = 728
    // rows.
    for (int r = 1; r <= 700; ++r)
        odsRows += odsRow(odsText(longText('o') + std::to_string(r), r % 2 == 0 ? red : "") +
                              "<table:table-cell table:number-columns-repeated=\"2\"/>" + odsText(std::to_string(r)),
                          r % 50 == 0 ? " table:number-rows-repeated=\"3\"" : "");
    for (const std::string& bytes :
         {xlsx({{"A", 1}, {"B", 1}, {"C", 2}}, {rows, "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"}),
          ods(odsTable("A", odsRows) + odsTable("B", odsRow(odsText(longText('o') + "1"))))}) {
        const Outcome afterwards = convert(bytes, false);
        // Two equal errors would also compare equal, so the reference run must succeed first.
        ASSERT_TRUE(afterwards.error.empty()) << afterwards.error;
        // The ods sheet passes this with its 728 rows, but would fail if a repeated row counted
        // once.
        ASSERT_GT(afterwards.sheets.front().texts.size(), 700u);
        EXPECT_EQ(convert(bytes, true), afterwards);
    }
}

TEST(ConvertWhileReading, FreesTheFirstTablesRowsAsTheyAreRead) {
    std::string rows;
    for (int r = 1; r <= 50; ++r)
        rows += "<row r=\"" + std::to_string(r) + "\"><c r=\"A" + std::to_string(r) + "\"><v>" + std::to_string(r) +
                "</v></c></row>";
    // B shows the same worksheet as A, so its sheet must come out complete although A's table has
    // been emptied.
    const std::string bytes = xlsx({{"A", 1}, {"B", 1}}, {rows});
    const auto decoder = SpreadsheetDecoder::decodeBytes(bytes, {}, true);
    const spreadsheet::SpreadsheetTable& first = *decoder->tables().find("A");
    // The rows are gone before toSheet is called, while maxRows still tells how many there were.
    EXPECT_TRUE(first.rows.empty());
    EXPECT_EQ(first.maxRows, 50);
    std::vector<spreadsheet::TableMap::Entry> tables = decoder->takeTables().releaseEntries();
    spreadsheet::TableConverter& converter = decoder->converter();
    const spreadsheet::Sheet a = converter.toSheet(*tables[0].second);
    const spreadsheet::Sheet b = converter.toSheet(*tables[1].second);
    ASSERT_EQ(a.data().size(), 50u);
    // Row 50 sits at index 49 and holds its own number, so a shifted or lost row would show here.
    EXPECT_EQ(a.data()[49][0].view(), "50");
    EXPECT_EQ(b.data()[49][0].view(), "50");
}

}  // namespace
