#pragma once
// What loading hands a Sheet: cells in one flat list with row starts, instead of a grid of
// strings, so that no cell needs an allocation of its own.
#include <cstdint>
#include <memory>
#include <vector>

#include "pkg_spreadsheet/cell_text.hpp"
#include "pkg_spreadsheet/style.hpp"

namespace spreadsheet {

struct SheetParts {
    // Either cells, or (rowTexts set) each row's converted texts back to back, with the end of
    // every cell within its row's text in cellEnds: 4 bytes a cell instead of 16.
    std::vector<CellText> cells;
    std::vector<const char*> rowTexts;
    std::vector<std::uint32_t> cellEnds;
    // rows + 1 entries (or none without rows): row i holds cells [rowStarts[i], rowStarts[i + 1]).
    std::vector<std::uint32_t> rowStarts;
    std::size_t width = 0;  // the longest row as given, before padding
    // Style numbers per cell, rows as above (or no starts at all: the default style everywhere).
    std::vector<std::uint32_t> styleIds;
    std::vector<std::uint32_t> styleRowStarts;
    // Distinct styles; position 0 holds the default style. Null: only the default.
    std::shared_ptr<const std::vector<Style>> styles;
    // Owners of the texts that cells refer to.
    std::vector<std::shared_ptr<const void>> textOwners;
    // The cells already hold their converted text (done once per shared text while loading), and
    // rows end at their last non-empty cell.
    bool converted = false;
};

// Of a row's `count` cells (or style numbers), how many it keeps: up to the last one that is not
// empty (`isEmpty(i)` for position i); the rest reads as empty cells in the default style. Every
// way of building a sheet keeps its rows so.
template <typename IsEmpty>
std::size_t keptLength(std::size_t count, IsEmpty isEmpty) {
    while (count > 0 && isEmpty(count - 1)) --count;
    return count;
}

// Row starts are 32-bit: far beyond any sheet the limits let through. GeneralException for more
// cells than they can count.
void requireStorableCells(std::size_t cells);

}  // namespace spreadsheet
