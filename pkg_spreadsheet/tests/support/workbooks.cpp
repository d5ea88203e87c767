/*
 * Builds small XLSX and ODS packages as byte strings by joining XML text and passing the parts to
 * buildZip. On the XLSX side the helpers make sheet elements and worksheet parts, an Xlsx gathers
 * them, and its bytes() links them through numbered relationship ids. On the ODS side cells nest
 * into rows, rows into tables, and odsOf wraps the tables in content.xml. Names, texts and
 * attributes go in exactly as given, so a caller must pass them already escaped for XML.
 */
#include "support/workbooks.hpp"

namespace testsupport {

std::string Xlsx::bytes() const {
    std::string relationships = "<Relationships>";
    // Counts from 1 so that worksheets[0] gets rId1 and sheet1.xml, the id xlsxSheet(name, 1)
    // refers to and the part name written further down.
    for (std::size_t i = 1; i <= worksheets.size(); ++i)
        relationships += "<Relationship Id=\"rId" + std::to_string(i) + "\" Type=\"" + kRelationships +
                         "/worksheet\" Target=\"worksheets/sheet" + std::to_string(i) + ".xml\"/>";
    if (!styles.empty())
        relationships += "<Relationship Id=\"rIdStyles\" Type=\"" + kRelationships + "/styles\" Target=\"styles.xml\"/>";
    if (!sharedStrings.empty())
        relationships += "<Relationship Id=\"rIdStrings\" Type=\"" + kRelationships +
                         "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    // The closing tag is added here, so every relationship must be appended before this point.
    std::vector<ZipEntry> entries{
        {"xl/_rels/workbook.xml.rels", relationships + "</Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns:r=\"" + kRelationships + "\"><sheets>" + sheets + "</sheets></workbook>"},
    };
    if (!styles.empty()) entries.push_back({"xl/styles.xml", styles});
    if (!sharedStrings.empty()) entries.push_back({"xl/sharedStrings.xml", sharedStrings});
    for (std::size_t i = 0; i < worksheets.size(); ++i)
        entries.push_back({"xl/worksheets/sheet" + std::to_string(i + 1) + ".xml", worksheets[i]});
    // Appended without comparing names: an extra entry named like a part above becomes a second
    // entry and does not replace it.
    entries.insert(entries.end(), extra.begin(), extra.end());
    return buildZip(entries);
}

std::string xlsxSheet(const std::string& name, int worksheet) {
    return "<sheet name=\"" + name + "\" r:id=\"rId" + std::to_string(worksheet) + "\"/>";
}

std::string worksheetOf(const std::string& sheetData) {
    return "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>";
}

std::string xlsxOfRows(const std::string& sheetData) {
    return Xlsx{.sheets = xlsxSheet("S", 1), .worksheets = {worksheetOf(sheetData)}}.bytes();
}

std::string columnName(std::size_t column) {
    std::string name;
    // Letters come out last first, in a base 26 without a zero, hence the n - 1 in both places.
    // Column 27 starts at n = 28: 27 % 26 = 1 gives B, then n = 27 / 26 = 1 gives A, so "AB".
    // Column 25 gives Z and stops, as 25 / 26 is 0.
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26) name.insert(name.begin(), char('A' + (n - 1) % 26));
    return name;
}

std::string xlsxOfTexts(const std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>>& sheets) {
    Xlsx xlsx;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        // The id must equal the position the worksheet takes in the push_back below, counted from
        // 1.
        xlsx.sheets += xlsxSheet(sheets[i].first, static_cast<int>(i + 1));
        std::string rows;
        for (std::size_t r = 0; r < sheets[i].second.size(); ++r) {
            rows += "<row r=\"" + std::to_string(r + 1) + "\">";
            // An empty text still writes its cell, and an empty row its row element.
            for (std::size_t c = 0; c < sheets[i].second[r].size(); ++c)
                rows += "<c r=\"" + columnName(c) + std::to_string(r + 1) + "\" t=\"str\"><v>" + sheets[i].second[r][c] +
                        "</v></c>";
            rows += "</row>";
        }
        xlsx.worksheets.push_back(worksheetOf(rows));
    }
    return xlsx.bytes();
}

std::string odsOf(const std::string& tables, const std::string& automaticStyles) {
    // OpenDocument wants mimetype as the first entry of the package.
    return buildZip({
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet", false},
        {"content.xml",
         "<office:document-content"
         " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
         " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
         " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
         " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
         " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\">" +
             (automaticStyles.empty() ? std::string() : "<office:automatic-styles>" + automaticStyles + "</office:automatic-styles>") +
             "<office:body><office:spreadsheet>" + tables + "</office:spreadsheet></office:body></office:document-content>"},
    });
}

std::string odsOfRows(const std::string& rows, const std::string& automaticStyles) {
    return odsOf(odsTable("S", rows), automaticStyles);
}

std::string odsTable(const std::string& name, const std::string& rows) {
    return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

// The attributes follow the tag name directly, so a non-empty value must begin with a space;
// odsText has the same rule.
std::string odsRow(const std::string& cells, const std::string& attributes) {
    return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}

std::string odsText(const std::string& text, const std::string& attributes) {
    return "<table:table-cell office:value-type=\"string\"" + attributes + "><text:p>" + text +
           "</text:p></table:table-cell>";
}

std::string odsOfTexts(const std::string& name, const std::vector<std::vector<std::string>>& rows) {
    std::string body;
    // Rows keep their own lengths; shorter ones are not padded.
    for (const auto& row : rows) {
        std::string cells;
        for (const std::string& text : row) cells += odsText(text);
        body += odsRow(cells);
    }
    return odsOf(odsTable(name, body));
}

}  // namespace testsupport
