/*
 * Passes a table's completed rows on in document order, expanding their repeats within the row,
 * cell and workbook limits. Empty rows are only counted until a row with values arrives, which
 * first writes them out and then itself. Those still counted when the queue runs out are never
 * written by this code.
 */
#include "decoder/ods/ods_table_rows.hpp"

#include <algorithm>
#include <utility>

#include "decoder/ods/ods_common.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "util/limit_error.hpp"

namespace spreadsheet {

void OdsTableRows::drain(WorkbookBudget& budget) {
    // An unfinished row at the front holds back finished ones behind it, which keeps nested rows
    // after the row that contains them.
    while (!queue.empty() && queue.front()->done) {
        const std::shared_ptr<OdsRow> row = std::move(queue.front());
        queue.pop_front();
        // Also true of a row whose only value had a repeat count of zero.
        if (row->values.empty())
            _addEmptyRow(row->repeat);
        else
            _addRow(*row, budget);
    }
}

void OdsTableRows::_addEmptyRow(const std::optional<std::string>& repeat) {
    // After a bad count nothing more is added up, since the next row with values fails anyway.
    if (badEmptyRepeat) return;
    const std::optional<std::int64_t> counted = ods::emptyRepeatCount(repeat, badEmptyRepeat);
    if (!counted) return;
    const std::int64_t count = *counted;
    // Counted up to one past the limit, which fails when the rows are added; never beyond.
    if (count > 0) emptyRows = std::min(emptyRows + std::min(count, limits::kMaxRows.value + 1), limits::kMaxRows.value + 1);
}

void OdsTableRows::_addEmptyRowsBefore() {
    if (emptyRows > 0) {
        const std::int64_t rowCount = extent.rowsAppended;
        if (emptyRows > limits::kMaxRows.value - rowCount)
            throw limitError(
                messages::odsSheetTooLarge(name, messages::odsRepeatedRows(emptyRows, rowCount, limits::kMaxRows.value)),
                limits::kMaxRows, rowCount + emptyRows);
        out.emptyRows(table, static_cast<std::size_t>(emptyRows));
        extent.rowsAppended += emptyRows;
        emptyRows = 0;
    }
    // Comes after the counted rows are written, so exceeding the row limit is reported before a
    // bad count.
    ods::failIfBad(badEmptyRepeat);
}

void OdsTableRows::_addRow(const OdsRow& row, WorkbookBudget& budget) {
    // Must run first: it moves rowsAppended, which the limit check below starts from.
    _addEmptyRowsBefore();
    lastFilledRow = row.serial;
    extent.maxCols = std::max(extent.maxCols, row.filledWidth);
    const std::int64_t repeat = ods::repeatCount(row.repeat);
    // A row repeated zero times hands on no rows, yet its width has already counted towards
    // maxCols.
    if (repeat <= 0) {
        extent.countFilledRow(row.values);
        return;
    }
    const std::int64_t rowCount = extent.rowsAppended;
    if (repeat > limits::kMaxRows.value - rowCount)
        throw limitError(
            messages::odsSheetTooLarge(name, messages::odsRepeatedRows(repeat, rowCount, limits::kMaxRows.value)),
            limits::kMaxRows, saturatedAmount(static_cast<__int128>(rowCount) + repeat));
    const auto width = static_cast<std::int64_t>(row.values.size());
    // With 10 cells counted, a row 5 wide repeated 3 times gives 25. Empty rows written above add
    // nothing to this count.
    const __int128 cells128 = static_cast<__int128>(repeat) * width + cells;
    if (cells128 > limits::kMaxCells.value)
        throw limitError(
            messages::odsSheetTooLarge(name, messages::odsRepeatedRowCells(width, repeat, cells, limits::kMaxCells.value)),
            limits::kMaxCells, saturatedAmount(cells128));
    // Charged before the loop, so a refused row is not handed on in part.
    budget.addCells(repeat * width, "sheet \"" + name + "\"");
    cells = static_cast<std::int64_t>(cells128);
    for (std::int64_t i = 0; i < repeat; ++i) out.row(table, row.values, row.styles);
    extent.rowsAppended += repeat;
    extent.countFilledRow(row.values);
}

}  // namespace spreadsheet
