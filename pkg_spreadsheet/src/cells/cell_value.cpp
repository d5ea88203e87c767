#include "cells/cell_value.hpp"

#include <algorithm>

namespace spreadsheet {

bool isEmptyRow(const ValueRow& row) {
    // From the end: a row's last entry is usually a value, while a row reaching a far column
    // starts with thousands of nothing entries.
    return std::all_of(row.rbegin(), row.rend(),
                       [](const CellValue& value) { return std::holds_alternative<std::monostate>(value); });
}

}  // namespace spreadsheet
