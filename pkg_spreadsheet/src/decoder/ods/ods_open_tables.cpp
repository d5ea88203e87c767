/*
 * Keeps the open tables and rows as two stacks and shares each row with every table open around
 * it. A row takes its place in their queues when it starts, gathers cells while open, and is
 * drained into the tables once it ends. When a table ends, its size is checked and the nested
 * tables that its reading never reaches are named. Serial numbers record the order in which rows
 * and tables began.
 */
#include "decoder/ods/ods_open_tables.hpp"

#include <utility>

#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/limit_error.hpp"

namespace spreadsheet {
namespace {

// `what` nests one level deeper than `open` levels allow.
core::GeneralException tooDeep(std::string_view what, std::size_t open) {
    // The level reported is the one refused: with 10 levels open it is 11.
    return limitError(messages::limitExceeded(what, limits::kMaxOdsNesting.value, "levels"), limits::kMaxOdsNesting,
                      static_cast<std::int64_t>(open) + 1);
}

}  // namespace

void OdsOpenTables::startTable(const ods::Attributes& attributes, std::size_t depth) {
    if (_tables.size() >= static_cast<std::size_t>(limits::kMaxOdsNesting.value))
        throw tooDeep(messages::kOdsTableNesting, _tables.size());
    auto table = std::make_unique<OpenTable>(core::trim(attributes.required("table:name")), _out);
    const std::string& name = table->rows.name;
    _budget.addSheet("table \"" + name + "\"");
    table->rows.table = _out.begin(name);
    table->depth = depth;
    table->serial = ++_tableSerial;
    _latestTable[name] = table->serial;
    // Only the outermost table keeps this record. With that table at depth 3, a row at depth 4 is
    // its direct child and is passed over, while a row at depth 5 is recorded as host.
    if (!_tables.empty() && !_rows.empty() && _rows.back()->depth != _tables.front()->depth + 1)
        _tables.front()->hosted.push_back({_rows.back()->serial, table->serial, name});
    _tables.push_back(std::move(table));
}

void OdsOpenTables::startRow(const ods::Attributes& attributes, std::size_t depth) {
    if (_tables.empty()) return;
    if (_rows.size() >= static_cast<std::size_t>(limits::kMaxOdsNesting.value))
        throw tooDeep(messages::kOdsRowNesting, _rows.size());
    auto row = std::make_shared<OdsRow>();
    row->depth = depth;
    row->serial = ++_rowSerial;
    // Tables nested in this row close before it does, so at its end the first `tables` entries are
    // the same ones that queued it.
    row->tables = _tables.size();
    row->repeat = attributes.copy("table:number-rows-repeated");
    // Queued at the start to keep document order: an outer row stands ahead of a row nested in it,
    // although the nested one ends first.
    for (const auto& table : _tables) table->rows.queue.push_back(row);
    _rows.push_back(std::move(row));
}

void OdsOpenTables::endCell(OdsRow& row, const CellValue& value, const std::optional<std::string>& repeat,
                            const CellStyle* style) {
    // Errors in a row name its outermost table, which meets the row first.
    row.addCell(value, repeat, style, _tables.front()->rows.name);
}

void OdsOpenTables::endRow(std::size_t depth) {
    // Rows outside every table were never pushed, so their end tags find no match here.
    if (_rows.empty() || _rows.back()->depth != depth) return;
    const std::shared_ptr<OdsRow> row = std::move(_rows.back());
    _rows.pop_back();
    // Must come before the drain, which hands on completed rows.
    row->end();
    for (std::size_t i = 0; i < row->tables; ++i) _tables[i]->rows.drain(_budget);
}

std::optional<OdsOpenTables::Finished> OdsOpenTables::endTable(std::size_t depth) {
    if (_tables.empty() || _tables.back()->depth != depth) return std::nullopt;
    std::unique_ptr<OpenTable> open = std::move(_tables.back());
    _tables.pop_back();
    OdsTableRows& rows = open->rows;
    rows.drain(_budget);  // every row inside is complete now; trailing empty rows stay out
    const TableExtent& table = rows.extent;
    // The full rectangle counts, however few cells are filled: 1,000 rows by 500 columns is
    // 500,000. Widening before the multiplication keeps the product exact for the limit test.
    const auto cells128 = static_cast<__int128>(table.maxRows) * table.maxCols;
    if (cells128 > limits::kMaxCells.value)
        throw limitError(messages::odsSheetTooLarge(rows.name,
                                                    messages::odsTableCells(table.maxRows, table.maxCols,
                                                                            static_cast<std::int64_t>(cells128),
                                                                            limits::kMaxCells.value)),
                         limits::kMaxCells, saturatedAmount(cells128));
    Finished finished{rows.table, rows.extent, rows.name, rows.cells, {}};
    // With the last filled row at serial 7, a table hosted by row 9 is unlisted and one hosted by
    // row 5 stays. If a later table took the same name, the name now stands for that one and must
    // not be dropped.
    for (const OpenTable::Hosted& hosted : open->hosted)
        if (hosted.hostRow > rows.lastFilledRow && _latestTable[hosted.name] == hosted.table)
            finished.unlisted.push_back(hosted.name);
    return finished;
}

}  // namespace spreadsheet
