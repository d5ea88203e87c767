#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "decoder/cell_style.hpp"
#include "decoder/text_store.hpp"
#include "pkg_core/ordered_map.hpp"

namespace spreadsheet {

// A decoded cell value: nothing, a text, an integer, a floating-point number or a boolean.
using CellValue = std::variant<std::monostate, KeptText, std::int64_t, double, bool>;
// Tiny files may repeat or pad rows to tens of millions of cells; at this size they stay
// within the memory the program promises (see the limits).
static_assert(sizeof(CellValue) == 16 && std::is_trivially_copyable_v<CellValue>);
// A style entry: a CellStyle owned by the decoder (or the shared default), or nothing (nullptr).
using StyleEntry = const CellStyle*;

struct EarlySheet;  // sheet/table_to_sheet.hpp

using ValueRow = std::vector<CellValue>;
using StyleEntryRow = std::vector<StyleEntry>;

// The raw content of one sheet as a decoder fills it.
struct SpreadsheetTable {
    std::vector<ValueRow> rows;
    std::vector<StyleEntryRow> styles;
    std::int64_t maxRows = 0;  // rows up to and including the last row that holds a value
    std::int64_t maxCols = 0;  // largest row length reached just after a value was appended
    // Set on a table converted into its sheet while it is read: rows before convertedRows are in
    // that sheet already and were freed.
    std::shared_ptr<EarlySheet> early;
    std::size_t convertedRows = 0;
};

// A row of nothing entries only, or none.
bool isEmptyRow(const ValueRow& row);
// Right after `row` (or its copies) was appended to table.rows.
void countFilledRow(SpreadsheetTable& table, const ValueRow& row);
// Right after `value` (and its repeats) was appended to `row`.
void countFilledColumn(SpreadsheetTable& table, const ValueRow& row, const CellValue& value);
// Cuts and squares the table to maxRows x maxCols; rows converted already stay freed.
void normalizeTable(SpreadsheetTable& table);

// Sheet name -> table, in first-insertion order; storing a name again replaces the table and
// keeps the first position.
class TableMap {
public:
    using Entry = core::OrderedMap<std::unique_ptr<SpreadsheetTable>>::Entry;

    // A new, empty table under the name.
    SpreadsheetTable& store(const std::string& name) { return *_tables.set(name, std::make_unique<SpreadsheetTable>()); }
    const SpreadsheetTable* find(const std::string& name) const {
        const std::unique_ptr<SpreadsheetTable>* table = _tables.find(name);
        return table == nullptr ? nullptr : table->get();
    }
    void erase(const std::string& name) { _tables.erase(name); }
    std::size_t size() const { return _tables.size(); }
    bool empty() const { return _tables.empty(); }
    bool isFirst(const std::string& name) const { return !_tables.empty() && _tables.begin()->first == name; }
    auto begin() const { return _tables.begin(); }
    auto end() const { return _tables.end(); }
    // Moves the entries out in order, leaving the map empty.
    std::vector<Entry> releaseEntries() { return _tables.releaseEntries(); }

private:
    core::OrderedMap<std::unique_ptr<SpreadsheetTable>> _tables;
};

}  // namespace spreadsheet
