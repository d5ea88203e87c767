/*
 * Collects a row's cells, holding back empty ones as runs of one style until a value arrives. The
 * value first writes out the held runs, then reports a bad repeat count among them, then is
 * appended itself. Empty cells after the last value therefore never reach the row.
 */
#include "decoder/ods/ods_row.hpp"

#include <algorithm>
#include <variant>

#include "decoder/ods/ods_common.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "util/limit_error.hpp"

namespace spreadsheet {

void OdsRow::addCell(const CellValue& value, const std::optional<std::string>& rawRepeat, const CellStyle* style,
                     const std::string& sheet) {
    if (std::holds_alternative<std::monostate>(value)) {
        if (badEmptyRepeat || emptyCellCount > limits::kMaxColumns.value) return;  // reading them fails
        const std::optional<std::int64_t> counted = ods::emptyRepeatCount(rawRepeat, badEmptyRepeat);
        if (!counted || *counted <= 0) return;
        // One past the limit is enough to make a later value fail, and the clamp keeps the sum
        // from overflowing.
        const std::int64_t repeat = std::min(*counted, limits::kMaxColumns.value + 1);
        emptyCellCount += repeat;
        if (!emptyCells.empty() && emptyCells.back().style == style)
            emptyCells.back().repeat += repeat;
        else
            emptyCells.push_back({repeat, style});
        return;
    }
    for (const EmptyRun& run : emptyCells) _append(sheet, std::monostate(), run.repeat, run.style);
    emptyCells.clear();
    emptyCellCount = 0;
    // Checked after the runs are written, so a row already too wide fails on its width first.
    ods::failIfBad(badEmptyRepeat);
    const std::int64_t repeat = ods::repeatCount(rawRepeat);
    if (repeat > 0) _append(sheet, value, repeat, style);
    // Three empty cells and then a value repeated twice give 5.
    filledWidth = std::max(filledWidth, static_cast<std::int64_t>(values.size()));
}

void OdsRow::_append(const std::string& sheet, const CellValue& value, std::int64_t repeat, const CellStyle* style) {
    const auto length = static_cast<std::int64_t>(values.size());
    // Subtracting from the limit cannot overflow, as adding a huge repeat to the length could.
    if (repeat > limits::kMaxColumns.value - length)
        throw limitError(
            messages::odsSheetTooLarge(sheet, messages::odsRepeatedCells(repeat, length, limits::kMaxColumns.value)),
            limits::kMaxColumns, saturatedAmount(static_cast<__int128>(length) + repeat));
    values.insert(values.end(), static_cast<std::size_t>(repeat), value);
    styles.insert(styles.end(), static_cast<std::size_t>(repeat), style);
}

}  // namespace spreadsheet
