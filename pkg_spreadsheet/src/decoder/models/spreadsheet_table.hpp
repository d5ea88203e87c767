#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "decoder/models/cell_style.hpp"
#include "decoder/models/text_store.hpp"

namespace spreadsheet {

// A decoded cell value: nothing, a text, an integer, a floating-point number or a boolean.
using CellValue = std::variant<std::monostate, Text, std::int64_t, double, bool>;
// Tiny files may repeat or pad rows to tens of millions of cells; at this size they stay
// within the memory the program promises (see the limits).
static_assert(sizeof(CellValue) == 16 && std::is_trivially_copyable_v<CellValue>);
// A style entry: a CellStyle owned by the decoder (or the shared default), or nothing (nullptr).
using StyleEntry = const CellStyle*;

using ValueRow = std::vector<CellValue>;
using StyleEntryRow = std::vector<StyleEntry>;

// The raw content of one sheet as a decoder fills it.
struct SpreadsheetTable {
    std::vector<ValueRow> rows;
    std::vector<StyleEntryRow> styles;
    std::int64_t maxRows = 0;  // rows up to and including the last row that holds a value
    std::int64_t maxCols = 0;  // largest row length reached just after a value was appended
};

// Sheet name -> table, in first-insertion order; storing a name again replaces the table and
// keeps the first position.
class TableMap {
public:
    using Entry = std::pair<std::string, std::unique_ptr<SpreadsheetTable>>;

    SpreadsheetTable& store(const std::string& name);
    const SpreadsheetTable* find(const std::string& name) const;
    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }
    // Moves the entries out in order, leaving the map empty.
    std::vector<Entry> releaseEntries();

private:
    std::vector<Entry> _entries;
    std::unordered_map<std::string, std::size_t> _positions;
};

}  // namespace spreadsheet
