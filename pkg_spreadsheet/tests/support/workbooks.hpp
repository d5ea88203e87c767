#pragma once
// Small workbook packages built in tests: the one set of XLSX and ODS builders every suite uses.
// What a test is about is what it passes in; the rest of the package is the plainest that reads.
#include <string>
#include <utility>
#include <vector>

#include "support/zip_builder.hpp"

namespace testsupport {

inline const std::string kRelationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// An XLSX package. Worksheet i (from 1) is xl/worksheets/sheet<i>.xml under the relationship
// rId<i>; `sheets` are the workbook's <sheet> elements that name them (xlsxSheet).
struct Xlsx {
    std::string sheets = {};
    std::vector<std::string> worksheets = {};  // whole parts (worksheetOf)
    std::string styles = {};              // xl/styles.xml, with its relationship, when not empty
    std::string sharedStrings = {};       // xl/sharedStrings.xml, likewise
    std::vector<ZipEntry> extra = {};     // further entries, last

    std::string bytes() const;
};

// <sheet name="name" r:id="rId<worksheet>"/>.
std::string xlsxSheet(const std::string& name, int worksheet);
// A worksheet part holding `sheetData` (its rows).
std::string worksheetOf(const std::string& sheetData);
// The letters of a column from 0: A, ..., Z, AA, ...
std::string columnName(std::size_t column);
// One sheet "S" of the rows given.
std::string xlsxOfRows(const std::string& sheetData);
// Sheets of texts (t="str" cells), each under its name.
std::string xlsxOfTexts(const std::vector<std::pair<std::string, std::vector<std::vector<std::string>>>>& sheets);

// An ODS package: `tables` inside office:spreadsheet, `automaticStyles` inside
// office:automatic-styles; the usual namespaces declared.
std::string odsOf(const std::string& tables, const std::string& automaticStyles = {});
// One table "S" of the rows given.
std::string odsOfRows(const std::string& rows, const std::string& automaticStyles = {});
std::string odsTable(const std::string& name, const std::string& rows);
std::string odsRow(const std::string& cells, const std::string& attributes = {});
// A string cell of one paragraph.
std::string odsText(const std::string& text, const std::string& attributes = {});
// A table of texts under its name.
std::string odsOfTexts(const std::string& name, const std::vector<std::vector<std::string>>& rows);

}  // namespace testsupport
