#pragma once
// The hand-over from decoded workbook tables to sheets.
#include <string>

#include "decoder/models/spreadsheet_table.hpp"
#include "pkg_spreadsheet/sheet.hpp"

namespace spreadsheet {

// The cell text of a decoded value: text unchanged, nothing "", integer and floating-point
// number in their number text form, boolean "true"/"false".
std::string cellText(const CellValue& value);

// The cell style of a style entry: the entry's colours, or the default cell style for none.
Style cellStyle(StyleEntry entry);

// Builds the sheet of a normalised table (maxRows x maxCols). Each row is freed once converted,
// so the table is left empty; the texts stay where the table's cells point.
Sheet tableToSheet(SpreadsheetTable& table);

// The whole file as bytes; FileSystemError naming the path and the reason when it cannot be read.
std::string readFileBytes(const std::string& path);

}  // namespace spreadsheet
