#pragma once
// The rows of one sheet's table as they complete: rows are queued in document order and applied
// once they and every row before them are complete (rows nested in rows complete first but come
// later). Empty rows are held back until a row with values follows, so trailing ones are left
// out before their repeat counts are read; every other repeat is expanded within the limits.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "decoder/ods/ods_row.hpp"
#include "cells/table_rows.hpp"
#include "decoder/table_extent.hpp"
#include "decoder/workbook_budget.hpp"

namespace spreadsheet {

struct OdsTableRows {
    OdsTableRows(std::string sheetName, TableRows& out) : name(std::move(sheetName)), out(out) {}

    // Hands on the complete rows at the front of the queue. Errors name the sheet: FormatError
    // for a bad repeat count that counts, LimitExceeded beyond the row, column and cell limits
    // (cells are counted against `budget` as rows are added).
    void drain(WorkbookBudget& budget);

    std::string name;
    TableRows& out;
    TableRows::TableId table = 0;  // in `out`, once begun
    TableExtent extent;
    std::int64_t cells = 0;  // counted as rows are added
    std::deque<std::shared_ptr<OdsRow>> queue;
    std::size_t lastFilledRow = 0;  // serial of the last row with values
    // Empty rows not yet followed by a row with values, counted; left out at the end.
    std::int64_t emptyRows = 0;
    std::optional<std::string> badEmptyRepeat;

private:
    void _addEmptyRow(const std::optional<std::string>& repeat);
    void _addEmptyRowsBefore();
    void _addRow(const OdsRow& row, WorkbookBudget& budget);
};

}  // namespace spreadsheet
