#pragma once
// The sink that turns parsed rows of delimited text into a sheet's parts.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "pkg_spreadsheet/limits.hpp"
#include "sheet/sheet_parts.hpp"
#include "pkg_spreadsheet/text_arena.hpp"

namespace spreadsheet {

// Rows of delimited text straight into a sheet's parts, converted as they come: each row's texts
// back to back in an arena, with where each cell ends (4 bytes a cell), and no empty cells at a
// row's end (padding reads them back). Nothing refers to the file's text, so the part a parse
// has passed can go. The size limits are checked as rows come, before anything is padded.
class SheetRows {
public:
    // Room is reserved once, for the most the text can hold: rows are at most one more than the
    // line feeds (CR alone ends lines in old Mac files only), cells at most one per byte (every
    // cell but a row's last ends at a separator). Pages never written are never taken from the
    // system, so the sheet costs what it holds, without the copies and the doubled peak of growing.
    // `rowBytes` bounds one row's text (lowered in tests).
    SheetRows(std::size_t lineFeeds, std::size_t textSize, Limit rowBytes = limits::kMaxDelimitedRowBytes);
    // For a configuration that gives way, parsed on for its errors only: its first row is taken
    // as any, nothing after it.
    static SheetRows errorsOnly();

    void cell(const char* data, std::size_t size) {
        if (_countCell()) _addText({data, size});
    }
    void emptyCell() {
        if (_countCell()) _addText({});
    }
    void ownedCell(std::string&& text) {
        if (_countCell()) _addText(text);
    }
    void endRow();

    // The rows, with the arena that their texts live in.
    SheetParts takeParts();

private:
    static constexpr std::size_t kAdoptedRowBytes = std::size_t{1} << 20;

    SheetRows() = default;

    // Counts a cell of the current row; false when it need not be kept.
    bool _countCell();
    void _addText(std::string_view text);
    void _checkRowLimits() const;
    void _dropTrailingEmptyCells();

    Limit _maxRowBytes = limits::kMaxDelimitedRowBytes;
    SheetParts _parts;
    bool _keepAfterFirstRow = true;
    bool _discarding = false;
    std::size_t _rows = 0;
    std::size_t _rowCells = 0;
    std::size_t _rowStart = 0;
    std::string _row;  // the current row's converted texts
    std::shared_ptr<TextArena> _arena = std::make_shared<TextArena>();
};

}  // namespace spreadsheet
