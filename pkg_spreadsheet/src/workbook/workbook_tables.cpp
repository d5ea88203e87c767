/*
 * Rows reach a table by its id, while names decide which tables become sheets. The two are kept
 * apart, so a table whose name was dropped or taken over still accepts its rows until it ends.
 */
#include "workbook/workbook_tables.hpp"

#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace spreadsheet {

TableRows::TableId WorkbookTables::begin(const std::string& name) {
    std::shared_ptr<TableBuild> table = _make();
    _placed.set(name, table);
    _open.push_back({name, std::move(table)});
    // The id is the index in _open, so ended entries stay in place until release().
    return _open.size() - 1;
}

void WorkbookTables::row(TableId table, ValueRow values, StyleEntryRow styles) {
    _open.at(table).table->row(std::move(values), std::move(styles));
}

void WorkbookTables::emptyRows(TableId table, std::size_t count) { _open.at(table).table->emptyRows(count); }

void WorkbookTables::end(TableId table, std::int64_t rows, std::int64_t columns) {
    Open& open = _open.at(table);
    open.table->end(rows, columns);
    // A table replaced under its name while it was read is let go with its last reference.
    open.table.reset();
}

void WorkbookTables::copy(const std::string& name, const std::string& source) {
    const std::shared_ptr<TableBuild>* original = _placed.find(source);
    if (original == nullptr) throw std::logic_error("a table was shown again under a name that holds none");
    // Both names share one build, and rows still to come show under both. A later begin() under
    // the source name leaves this one as it is.
    std::shared_ptr<TableBuild> table = *original;
    _placed.set(name, std::move(table));
}

void WorkbookTables::drop(const std::string& name) { _placed.erase(name); }

std::vector<WorkbookTables::Sheet> WorkbookTables::release() {
    std::vector<Sheet> sheets;
    sheets.reserve(_placed.size());
    for (auto& [name, table] : _placed.releaseEntries()) sheets.push_back({std::move(name), std::move(table), true});
    // Walking backwards, the first meeting with a table is its last showing: for tables X, Y, X
    // the flags become false, true, true.
    std::unordered_set<const TableBuild*> shownLater;
    for (auto sheet = sheets.rbegin(); sheet != sheets.rend(); ++sheet)
        sheet->lastShowing = shownLater.insert(sheet->table.get()).second;
    _open.clear();
    return sheets;
}

}  // namespace spreadsheet
