#pragma once
// The sheet's conversion of one cell (see Sheet::_doConvertSpecialCharactersOnCell), for loaders
// that convert as they go, so that a text shown in many cells is converted once.
#include <string>
#include <string_view>

namespace spreadsheet {

// Whether the conversion can change the text.
bool cellNeedsConversion(std::string_view text);
// The converted text appended to `out`.
void appendConvertedCell(std::string& out, std::string_view text);

}  // namespace spreadsheet
