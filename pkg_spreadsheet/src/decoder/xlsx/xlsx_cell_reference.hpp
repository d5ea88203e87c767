#pragma once
// Cell references of XLSX worksheets ("B7"), read as the office suites read them.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet {

// "ab12" -> [28, 12] (column, row, both from 1). FormatError when the row text after the
// leading letters is not an integer literal.
std::vector<std::int64_t> cellCoordsFromCellId(std::string_view cellId);
// "A" -> 1, "AA" -> 27, "XFD" -> 16384; empty -> 0.
std::int64_t lettersToNumeric(std::string_view letters);
// The column of a reference ("B7" -> 2): the usual form, up to three letters and a few digits,
// read without allocating; any other as cellCoordsFromCellId reads it.
std::int64_t referenceColumn(std::string_view ref);
// "A" for 1, "AA" for 27: the letters of a column.
std::string columnLetters(std::int64_t column);
// 'A'..'Z' stay, 'a'..'z' upper-cased, anything else 0.
char32_t letterOnly(char32_t codePoint);

}  // namespace spreadsheet
