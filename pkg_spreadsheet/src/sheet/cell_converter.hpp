#pragma once
// The conversion of decoded cells into sheet cells, shared by a workbook's sheets.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "cells/cell_value.hpp"
#include "pkg_spreadsheet/cell_text.hpp"
#include "pkg_spreadsheet/text_arena.hpp"
#include "sheet/converted_text_budget.hpp"
#include "sheet/text_cells.hpp"

namespace spreadsheet {

// The cell text of a decoded value: text unchanged, nothing "", integer and floating-point
// number in their number text form (a floating-point number rounded to the digits a
// spreadsheet program shows first), boolean "true"/"false".
std::string cellText(const CellValue& value);

// What converting one sheet keeps apart from the other sheets': its log of converted text, and
// the long text it showed last (a column repeating one text asks once).
struct SheetTexts {
    std::uint32_t serial = 0;  // set by the converter
    ConvertedTextLog log;
    const char* lastText = nullptr;
    CellText lastTextCell;
};

// Converts decoded values into sheet cells, as the sheet's own conversion would, once per
// decoded text however many cells or sheets show it. A long text that conversion leaves as it is
// can be shown where it lies in the decoder's text bytes, when the sheets keep those; one that
// conversion changes (or any long text otherwise) is converted into the converter's arena.
class CellConverter {
public:
    explicit CellConverter(bool showDecodedTextsWhereTheyLie);

    // The cell of `value` on a sheet. LimitExceeded when converting a long text would pass the
    // converted-text budget as counted in the order of conversion; the sheets' own order is
    // counted from their logs afterwards.
    CellText cellOf(const CellValue& value, SheetTexts& sheet);
    // Numbers a new sheet's texts.
    void startSheet(SheetTexts& sheet) { sheet.serial = ++_sheets; }

    // Counts a sheet's log against `budget`, each long text the first time any sheet counted
    // shows it; LimitExceeded where the budget is passed. Once no sheet is converted any more.
    void count(const ConvertedTextLog& log, ConvertedTextBudget& budget);

    bool showsDecodedTextsWhereTheyLie() const { return _showWhereTheyLie; }
    // The converted texts' bytes, which the sheets keep.
    const std::shared_ptr<TextArena>& arena() const { return _arena; }

private:
    CellText _converted(std::string_view text, SheetTexts& sheet);

    static constexpr std::size_t kLookedAtPerCell = 256;

    std::shared_ptr<TextArena> _arena = std::make_shared<TextArena>();
    bool _showWhereTheyLie;
    TextCells _cellByText;
    ConvertedTextBudget _inReadingOrder;  // bounds what conversion takes while the sheets are read
    CellValue _lastValue;
    bool _hasLastValue = false;
    CellText _lastValueCell;
    std::uint32_t _sheets = 0;
};

}  // namespace spreadsheet
