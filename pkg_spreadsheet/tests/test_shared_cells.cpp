// Crafted workbooks where many cells show one text or one style: a sheet keeps that text or
// style once and its cells refer to it, so loading costs about what the file holds. Inputs are
// generated here, with texts smaller than the attacks that used them (1 MB texts; see the
// benchmarks), so that a copy per cell, should it come back, fails the check without exhausting
// the machine.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "pkg_spreadsheet/spreadsheet.hpp"
#include "support/test_files.hpp"
#include "support/workbooks.hpp"

namespace {

const std::string kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

std::string columnName(int column) {
    std::string name;
    for (int n = column + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
    return name;
}

spreadsheet::Spreadsheet loaded(const std::string& name, const std::string& bytes) {
    const std::string path = testsupport::makeTempFolder("shared-cells") + "/" + name;
    testsupport::writeFile(path, bytes);
    spreadsheet::Spreadsheet workbook(path);
    workbook.readSync();
    return workbook;
}

// One shared string (with a line feed, so the sheet's converted text differs from the decoded
// one), shown by 12,000 cells.
TEST(SharedCells, OneSharedStringShownByManyCellsIsKeptOnce) {
    const std::string text = std::string(32 * 1024, 'a') + "\n" + std::string(32 * 1024, 'b');
    std::string rows;
    for (int r = 1; r <= 1000; ++r) {
        rows += "<row r=\"" + std::to_string(r) + "\">";
        for (int c = 0; c < 12; ++c) rows += "<c r=\"" + columnName(c) + std::to_string(r) + "\" t=\"s\"><v>0</v></c>";
        rows += "</row>";
    }
    const spreadsheet::Spreadsheet workbook = loaded("shared.xlsx", testsupport::buildZip({
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"" + kRelationships +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + kRelationships +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"" + kRelationships + "\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/sharedStrings.xml", "<sst><si><t>" + text + "</t></si></sst>"},
        {"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + rows + "</sheetData></worksheet>"},
    }));
    const spreadsheet::Rows data = workbook.getSheet("S").data();
    ASSERT_EQ(data.size(), 1000u);
    const std::string converted = std::string(32 * 1024, 'a') + "&hrt;" + std::string(32 * 1024, 'b');
    EXPECT_EQ(data[0][0], converted);
    std::set<const char*> places;
    for (const spreadsheet::Row row : data) {
        ASSERT_EQ(row.size(), 12u);
        for (const spreadsheet::CellText& cell : row) places.insert(cell.data());
    }
    EXPECT_EQ(places.size(), 1u);
}

// One table "S" of `rows`, with the cell styles `styles`.
std::string odsWithStyleAndRows(const std::string& styles, const std::string& rows) {
    return testsupport::odsOfRows(rows, styles);
}

// A long colour text on a cell repeated across the whole width of the sheet.
TEST(SharedCells, OneStyleOnRepeatedCellsIsKeptOnce) {
    const std::string colour(4096, 'c');
    const spreadsheet::Spreadsheet workbook = loaded("colour.ods", odsWithStyleAndRows(
        "<style:style style:name=\"big\" style:family=\"table-cell\"><style:table-cell-properties "
        "fo:background-color=\"#" + colour + "\"/></style:style>",
        "<table:table-row><table:table-cell table:style-name=\"big\" table:number-columns-repeated=\"16384\" "
        "office:value-type=\"string\"><text:p>x</text:p></table:table-cell></table:table-row>"));
    const spreadsheet::StyleRows style = workbook.getSheet("S").style();
    ASSERT_EQ(style.size(), 1u);
    ASSERT_EQ(style[0].size(), 16384u);
    EXPECT_EQ(style[0][0].backgroundColor.size(), colour.size() + 2);
    EXPECT_EQ(style.table().size(), 2u);  // the default and the big one
    for (std::size_t c = 0; c < 16384; ++c) ASSERT_EQ(&style[0][c], &style[0][0]) << "column " << c;
}

// One coloured cell at the far end of a sheet padded to 16,384 columns: every other cell reads as
// the default style, which is not stored per cell.
TEST(SharedCells, OneColouredCellInAPaddedSheet) {
    std::string rows =
        "<table:table-row><table:table-cell table:number-columns-repeated=\"16383\"/><table:table-cell "
        "table:style-name=\"red\" office:value-type=\"string\"><text:p>x</text:p></table:table-cell></table:table-row>";
    for (int r = 0; r < 99; ++r)
        rows += "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>y</text:p></table:table-cell>"
                "</table:table-row>";
    const spreadsheet::Spreadsheet workbook = loaded("padded.ods", odsWithStyleAndRows(
        "<style:style style:name=\"red\" style:family=\"table-cell\"><style:table-cell-properties "
        "fo:background-color=\"#ff0000\"/></style:style>",
        rows));
    const spreadsheet::Sheet& sheet = workbook.getSheet("S");
    ASSERT_EQ(sheet.data().size(), 100u);
    ASSERT_EQ(sheet.getColumnCount(), 16384u);
    EXPECT_EQ(sheet.data()[0][16383], "x");
    EXPECT_EQ(sheet.data()[99][0], "y");
    EXPECT_EQ(sheet.data()[99][16383], "");
    const spreadsheet::StyleRows style = sheet.style();
    EXPECT_EQ(style[0][16383], spreadsheet::Style::fromColors("FF000000", "FFFF0000"));
    EXPECT_EQ(style[0][16382], spreadsheet::Style::defaultStyle());
    EXPECT_EQ(style[99][16383], spreadsheet::Style::defaultStyle());
}

}  // namespace
