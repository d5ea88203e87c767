#pragma once
// How far a table being read reaches, counted by its decoder as rows are handed on: the rows
// appended, and the rows and columns up to the last value.
#include <algorithm>
#include <cstdint>

#include "cells/cell_value.hpp"

namespace spreadsheet {

struct TableExtent {
    std::int64_t rowsAppended = 0;
    std::int64_t maxRows = 0;  // rows up to and including the last row that holds a value
    std::int64_t maxCols = 0;  // largest row length reached just after a value was appended

    // Right after `row` (or its copies) was appended as the last row.
    void countFilledRow(const ValueRow& row) {
        if (!isEmptyRow(row)) maxRows = std::max(maxRows, rowsAppended);
    }
    // Right after `value` (and its repeats) was appended to `row`.
    void countFilledColumn(const ValueRow& row, const CellValue& value) {
        if (!std::holds_alternative<std::monostate>(value))
            maxCols = std::max(maxCols, static_cast<std::int64_t>(row.size()));
    }
};

}  // namespace spreadsheet
