#pragma once
// The conversion of decoded cells into sheet cells, shared by a workbook's sheets.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "cells/cell_value.hpp"
#include "pkg_spreadsheet/cell_text.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/text_arena.hpp"
#include "sheet/text_cells.hpp"
#include "util/converted_text_budget.hpp"

namespace spreadsheet {

// The cell text of a decoded value: text unchanged, nothing "", integer and floating-point
// number in their number text form (a floating-point number rounded to the digits a
// spreadsheet program shows first), boolean "true"/"false".
std::string cellText(const CellValue& value);

// What converting one sheet keeps apart from the other sheets': the long text it showed last
// (a column repeating one text asks once).
struct SheetTexts {
    const char* lastText = nullptr;
    CellText lastTextCell;
};

// Converts decoded values into sheet cells, as the sheet's own conversion would, once per
// decoded text however many cells or sheets show it. A long text that conversion leaves as it is
// can be shown where it lies in the decoder's text bytes, when the sheets keep those; one that
// conversion changes (or any long text otherwise) is converted into the converter's arena.
// The texts conversion changes, and numbers' texts too long for a cell, count against the
// workbook's converted-text budget once each, in the order they are converted.
class CellConverter {
public:
    explicit CellConverter(bool showDecodedTextsWhereTheyLie, Limit convertedTextBytes = limits::kMaxConvertedTextBytes);

    // The cell of `value` on a sheet. LimitExceeded when its text would pass the budget.
    CellText cellOf(const CellValue& value, SheetTexts& sheet);

    bool showsDecodedTextsWhereTheyLie() const { return _showWhereTheyLie; }
    // The converted texts' bytes, which the sheets keep.
    const std::shared_ptr<TextArena>& arena() const { return _arena; }

private:
    CellText _converted(std::string_view text, std::string_view madeHow);
    // A text of the converter's own, counted against the budget when it takes arena bytes.
    CellText _kept(std::string_view text, std::string_view madeHow);

    static constexpr std::size_t kLookedAtPerCell = 256;

    std::shared_ptr<TextArena> _arena = std::make_shared<TextArena>();
    bool _showWhereTheyLie;
    TextCells _cellByText;
    ConvertedTextBudget _budget;
    CellValue _lastValue;
    bool _hasLastValue = false;
    CellText _lastValueCell;
};

}  // namespace spreadsheet
