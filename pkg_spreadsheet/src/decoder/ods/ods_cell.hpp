#pragma once
// One "table:table-cell" or "table:covered-table-cell" while it is read: what its start tag
// says, and the text of its paragraphs as they stream by.
#include <cstddef>
#include <optional>
#include <string>

#include "cells/cell_style.hpp"
#include "cells/cell_value.hpp"

namespace spreadsheet {

struct OdsRow;

struct OdsCell {
    std::size_t depth = 0;
    OdsRow* row = nullptr;               // the row it is a direct child of
    std::optional<std::string> repeat;   // "table:number-columns-repeated", read when it counts
    const CellStyle* style = nullptr;
    std::optional<CellValue> typed;      // the value of a typed cell, known from its attributes
    std::string text;                    // the paragraphs of a text cell, joined with "\n"
    bool anyParagraph = false;
};

}  // namespace spreadsheet
