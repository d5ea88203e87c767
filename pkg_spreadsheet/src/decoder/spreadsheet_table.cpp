#include "decoder/spreadsheet_table.hpp"

#include <algorithm>

namespace spreadsheet {

bool isEmptyRow(const ValueRow& row) {
    // From the end: a row's last entry is usually a value, while a row reaching a far column
    // starts with thousands of nothing entries.
    return std::all_of(row.rbegin(), row.rend(),
                       [](const CellValue& value) { return std::holds_alternative<std::monostate>(value); });
}

void countFilledRow(SpreadsheetTable& table, const ValueRow& row) {
    if (!isEmptyRow(row)) table.maxRows = std::max(table.maxRows, static_cast<std::int64_t>(table.rows.size()));
}

void countFilledColumn(SpreadsheetTable& table, const ValueRow& row, const CellValue& value) {
    if (!std::holds_alternative<std::monostate>(value))
        table.maxCols = std::max(table.maxCols, static_cast<std::int64_t>(row.size()));
}

void normalizeTable(SpreadsheetTable& table) {
    const auto rowCount = static_cast<std::size_t>(std::max<std::int64_t>(table.maxRows, 0));
    const auto colCount = static_cast<std::size_t>(std::max<std::int64_t>(table.maxCols, 0));
    // resize cuts, and pads with nothing entries; it also keeps both lists at maxRows rows
    // should a decoder ever have appended fewer style rows than value rows.
    // A row grown by resize alone would double its capacity: reserving first keeps it exact.
    table.rows.resize(rowCount);
    for (std::size_t i = table.convertedRows; i < rowCount; ++i) {
        table.rows[i].reserve(colCount);
        table.rows[i].resize(colCount);
    }
    table.styles.resize(rowCount);
    for (std::size_t i = table.convertedRows; i < rowCount; ++i) {
        table.styles[i].reserve(colCount);
        table.styles[i].resize(colCount, nullptr);
    }
}

}  // namespace spreadsheet
