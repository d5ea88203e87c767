/*
 * Turns a decoded table into a Sheet, emptying the table on the way. tableToSheet first scans the
 * style entries to decide whether a style grid is needed, then walks maxRows by maxCols once,
 * passing values through cellText and, if there is a grid, entries through cellStyle. Positions
 * the table lacks become empty text with the default style.
 */
#include "table_to_sheet.hpp"

#include <algorithm>

#include "pkg_core/errors.hpp"
#include "pkg_core/numbers.hpp"
#include "pkg_core/platform.hpp"

namespace spreadsheet {

std::string cellText(const CellValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(Text text) const { return text.str(); }
        std::string operator()(std::int64_t number) const { return core::intText(number); }
        std::string operator()(double number) const { return core::doubleText(number); }
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
    };
    return std::visit(Visitor{}, value);
}

Style cellStyle(StyleEntry entry) {
    if (entry == nullptr) return Style::defaultStyle();
    return Style::fromColors(entry->foreground, entry->background);
}

namespace {

// The pointer tests settle null and the shared default entry cheaply; the comparison by value
// catches a separate entry that equals the default.
bool isDefaultEntry(StyleEntry entry) {
    return entry == nullptr || entry == &CellStyle::defaultStyle() || *entry == CellStyle::defaultStyle();
}

}  // namespace

Sheet tableToSheet(SpreadsheetTable& table) {
    // A negative size would wrap to a huge std::size_t, so it is raised to 0 first: maxRows of -1
    // gives no rows.
    const auto rowCount = static_cast<std::size_t>(std::max<std::int64_t>(table.maxRows, 0));
    const auto colCount = static_cast<std::size_t>(std::max<std::int64_t>(table.maxCols, 0));
    // Most workbooks colour few cells or none. A sheet given no style grid has the default cell
    // style everywhere and makes that grid only when it is read, which saves a Style per cell.
    bool allDefault = true;
    // Entries outside maxRows x maxCols are not looked at, so a colour there does not cause a
    // grid. The allDefault test ends the outer loop once the inner one breaks.
    for (std::size_t i = 0; allDefault && i < std::min(rowCount, table.styles.size()); ++i) {
        const StyleEntryRow& entries = table.styles[i];
        for (std::size_t j = 0; j < std::min(colCount, entries.size()); ++j)
            if (!isDefaultEntry(entries[j])) {
                allDefault = false;
                break;
            }
    }
    std::vector<Row> data;
    std::vector<StyleRow> style;
    data.reserve(rowCount);
    if (!allDefault) style.reserve(rowCount);
    // Gives the styleRow reference something to bind to when no grid is built; nothing is added to
    // it.
    StyleRow unused;
    for (std::size_t i = 0; i < rowCount; ++i) {
        Row& dataRow = data.emplace_back();
        StyleRow& styleRow = allDefault ? unused : style.emplace_back();
        dataRow.reserve(colCount);
        if (!allDefault) styleRow.reserve(colCount);
        // A normalised table is a full rectangle; the guards only keep a faulty decoder from
        // reading out of bounds.
        ValueRow* values = i < table.rows.size() ? &table.rows[i] : nullptr;
        const StyleEntryRow* entries = i < table.styles.size() ? &table.styles[i] : nullptr;
        for (std::size_t j = 0; j < colCount; ++j) {
            if (!allDefault)
                styleRow.push_back(cellStyle(entries != nullptr && j < entries->size() ? (*entries)[j] : nullptr));
            dataRow.push_back(values != nullptr && j < values->size() ? cellText((*values)[j]) : std::string());
        }
        // Swapping with an empty temporary releases the row's storage at once, where clear() would
        // keep its capacity.
        if (values != nullptr) ValueRow().swap(*values);
        if (entries != nullptr) StyleEntryRow().swap(table.styles[i]);
    }
    table.rows = {};
    table.styles = {};
    return Sheet(std::move(data), std::move(style));
}

std::string readFileBytes(const std::string& path) { return core::platform::readFileToString(path); }

}  // namespace spreadsheet
