/*
 * Keeps the tables in a vector for their order and a name-to-index map for lookup; an index stays
 * right because entries are never removed singly, only all at once.
 */
#include "decoder/models/spreadsheet_table.hpp"

namespace spreadsheet {

SpreadsheetTable& TableMap::store(const std::string& name) {
    auto table = std::make_unique<SpreadsheetTable>();
    // Taken before the move: the table keeps its heap address, so this reference survives growth
    // of the vector.
    SpreadsheetTable& stored = *table;
    auto [it, inserted] = _positions.try_emplace(name, _entries.size());
    if (inserted)
        _entries.emplace_back(name, std::move(table));
    else
        _entries[it->second].second = std::move(table);
    return stored;
}

const SpreadsheetTable* TableMap::find(const std::string& name) const {
    auto it = _positions.find(name);
    return it == _positions.end() ? nullptr : _entries[it->second].second.get();
}

std::vector<TableMap::Entry> TableMap::releaseEntries() {
    std::vector<Entry> entries = std::move(_entries);
    _entries.clear();
    _positions.clear();
    return entries;
}

}  // namespace spreadsheet
