#pragma once
// Cell references of XLSX worksheets ("B7"), read as the office suites read them.
#include <cstdint>
#include <string_view>
#include <vector>

namespace spreadsheet {

// "ab12" -> [28, 12] (column, row, both from 1). FormatError when the row text after the
// leading letters is not an integer literal.
std::vector<std::int64_t> cellCoordsFromCellId(std::string_view cellId);
// "A" -> 1, "AA" -> 27, "XFD" -> 16384; empty -> 0.
std::int64_t lettersToNumeric(std::string_view letters);
// 'A'..'Z' stay, 'a'..'z' upper-cased, anything else 0.
char32_t letterOnly(char32_t codePoint);

}  // namespace spreadsheet
