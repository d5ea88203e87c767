#pragma once
// One "table:table-row" while it is read: its cells as they end, with trailing empty cells held
// back, and what its tables need once it is complete.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cells/cell_style.hpp"
#include "cells/cell_value.hpp"

namespace spreadsheet {

struct OdsRow {
    std::size_t depth = 0;
    std::size_t serial = 0;  // rows in document order, over all tables
    std::size_t tables = 0;  // it belongs to the open tables [0, tables)
    std::optional<std::string> repeat;  // "table:number-rows-repeated", read when the row counts
    ValueRow values;
    StyleEntryRow styles;
    std::int64_t filledWidth = 0;  // the row's length right after its last value
    // Empty cells not yet followed by a value: left out if none follows, so their repeat counts
    // are read only then. Runs of one style are kept as one entry.
    struct EmptyRun {
        std::int64_t repeat;
        const CellStyle* style;
    };
    std::vector<EmptyRun> emptyCells;
    std::int64_t emptyCellCount = 0;
    std::optional<std::string> badEmptyRepeat;  // stops the runs: reading it fails
    bool done = false;

    // A cell of this row has ended with `value`; `sheet` names the row in errors. FormatError for
    // a bad repeat count that counts, LimitExceeded beyond limits::kMaxColumns.value.
    void addCell(const CellValue& value, const std::optional<std::string>& rawRepeat, const CellStyle* style,
                 const std::string& sheet);

    // The row has ended: its trailing empty cells are left out.
    void end() {
        done = true;
        emptyCells.clear();
    }

private:
    void _append(const std::string& sheet, const CellValue& value, std::int64_t repeat, const CellStyle* style);
};

}  // namespace spreadsheet
