/*
 * Collects parsed rows into the parts of a sheet: cells append their converted text to one row
 * buffer and record where they end, and the row's end checks the limits, trims the row and hands
 * its text to the arena. Text is only appended once the cell has been counted, and that count also
 * tells whether the cell is kept at all. Taking the parts moves them out, so it comes last.
 */
#include "delimited/sheet_rows.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "sheet/cell_conversion.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/limit_error.hpp"

namespace spreadsheet {

SheetRows::SheetRows(std::size_t lineFeeds, std::size_t textSize, Limit rowBytes) : _maxRowBytes(rowBytes) {
    // Row starts need one entry more than there are rows: three line feeds and an unterminated
    // last line make four rows and five starts, 3 + 2.
    const std::size_t rows = std::min<std::size_t>(lineFeeds, limits::kMaxDelimitedRows.value) + 2;
    _parts.rowStarts.reserve(rows);
    _parts.rowTexts.reserve(rows);
    // The cell limit is checked only at a row's end, so one full row may come on top of it before
    // the check.
    _parts.cellEnds.reserve(std::min<std::size_t>(textSize, limits::kMaxDelimitedCells.value + limits::kMaxDelimitedColumns.value) + 1);
    _parts.converted = true;
}

SheetRows SheetRows::errorsOnly() {
    SheetRows rows;
    rows._keepAfterFirstRow = false;
    return rows;
}

void SheetRows::endRow() {
    const std::size_t cells = _rowCells;
    _rowCells = 0;
    ++_rows;
    if (_discarding) return;
    if (!_keepAfterFirstRow) {
        _discarding = true;
        _parts = SheetParts();
        // From here on cells are counted but not stored, and neither the column nor the byte limit
        // applies to them.
        _row = std::string();
        return;
    }
    // Width is taken before trimming: a row of a, b and two empty cells makes the sheet 4 wide but
    // keeps two ends.
    _parts.width = std::max(_parts.width, cells);
    _checkRowLimits();
    _dropTrailingEmptyCells();
    if (_parts.rowStarts.empty()) _parts.rowStarts.push_back(0);
    _rowStart = _parts.cellEnds.size();
    _parts.rowStarts.push_back(static_cast<std::uint32_t>(_rowStart));
    // A long row's text is handed over as it is: copied, a single huge line would be held
    // three times (the file, the row, the copy).
    if (_row.size() >= kAdoptedRowBytes) {
        _parts.rowTexts.push_back(_arena->adopt(std::move(_row)).data());
        // A moved-from string has no specified content, and the next row must begin empty.
        _row = std::string();
    } else {
        _parts.rowTexts.push_back(_arena->keep(_row).data());
        _row.clear();
    }
}

SheetParts SheetRows::takeParts() {
    SheetParts parts = std::move(_parts);
    // The row texts are bare pointers into the arena, so its ownership has to travel with them.
    parts.textOwners.push_back(_arena);
    return parts;
}

bool SheetRows::_countCell() {
    ++_rowCells;
    if (_discarding) return false;
    if (_rowCells > static_cast<std::size_t>(limits::kMaxDelimitedColumns.value))
        throw limitError(messages::delimitedRowCellsExceeded(_rows + 1, limits::kMaxDelimitedColumns.value),
                         limits::kMaxDelimitedColumns, saturatedAmount(_rowCells));
    return true;
}

void SheetRows::_addText(std::string_view text) {
    if (!text.empty()) {
        if (cellNeedsConversion(text))
            appendConvertedCell(_row, text);
        else
            _row += text;
    }
    // A row's cells end at 32-bit offsets into its text.
    if (_row.size() > static_cast<std::size_t>(_maxRowBytes.value))
        throw limitError(messages::delimitedRowBytesExceeded(_rows + 1, _maxRowBytes.value), _maxRowBytes,
                         saturatedAmount(_row.size()));
    _parts.cellEnds.push_back(static_cast<std::uint32_t>(_row.size()));
}

// The rows so far, this one counted, and the widest of them as wide as the sheet will be.
void SheetRows::_checkRowLimits() const {
    if (_rows > static_cast<std::size_t>(limits::kMaxDelimitedRows.value))
        throw limitError(messages::delimitedRowsExceeded(limits::kMaxDelimitedRows.value), limits::kMaxDelimitedRows,
                         saturatedAmount(_rows));
    // The row count was checked just above and the width is held by the column limit, so this
    // product stays small enough not to overflow.
    if (_rows * _parts.width > static_cast<std::size_t>(limits::kMaxDelimitedCells.value))
        throw limitError(messages::delimitedCellsExceeded(_rows, _parts.width, limits::kMaxDelimitedCells.value),
                         limits::kMaxDelimitedCells, saturatedAmount(_rows * _parts.width));
}

// A cell that ends where the one before it ends is empty.
void SheetRows::_dropTrailingEmptyCells() {
    // Ends are offsets into the row's own text, so the first cell is compared with 0: ends 1, 2,
    // 2, 2 mean that the last two cells are empty.
    std::vector<std::uint32_t>& ends = _parts.cellEnds;
    const std::uint32_t* row = ends.data() + _rowStart;
    ends.resize(_rowStart + keptLength(ends.size() - _rowStart,
                                       [row](std::size_t i) { return row[i] == (i > 0 ? row[i - 1] : 0); }));
}

}  // namespace spreadsheet
