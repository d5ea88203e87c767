#pragma once
// The "table:table" and "table:table-row" elements open at the reader's position. Every row at
// any depth below a table belongs to it, so the rows of a table nested in a cell count for every
// enclosing sheet; a cell belongs to the row it is a direct child of. A table that ends is handed
// back finished, with what it means for the tables listed so far.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "decoder/ods/ods_common.hpp"
#include "decoder/ods/ods_row.hpp"
#include "decoder/ods/ods_table_rows.hpp"
#include "cells/table_rows.hpp"
#include "decoder/workbook_budget.hpp"

namespace spreadsheet {

class OdsOpenTables {
public:
    // Cells are counted against `budget`, and rows go to `out`; both must outlive this.
    OdsOpenTables(WorkbookBudget& budget, TableRows& out) : _budget(budget), _out(out) {}

    // A table begins at `depth`, under its name ("table:name" trimmed; MissingValueError
    // without it), which is its place among the sheets. LimitExceeded beyond
    // limits::kMaxOdsNesting.value open tables.
    void startTable(const ods::Attributes& attributes, std::size_t depth);
    // A row begins at `depth`; outside every table it is not read. LimitExceeded beyond
    // limits::kMaxOdsNesting.value open rows.
    void startRow(const ods::Attributes& attributes, std::size_t depth);

    // The row a cell beginning at `depth` belongs to, or null when its parent is no open row.
    OdsRow* rowOfCellAt(std::size_t depth) const {
        return !_rows.empty() && _rows.back()->depth + 1 == depth ? _rows.back().get() : nullptr;
    }
    // A cell of `row` has ended with `value`.
    void endCell(OdsRow& row, const CellValue& value, const std::optional<std::string>& repeat, const CellStyle* style);

    // A "table:table-row" ends at `depth`; rows complete now go into their tables.
    void endRow(std::size_t depth);

    struct Finished {
        TableRows::TableId table;  // its rows handed on, not yet ended
        TableExtent extent;
        std::string name;
        std::int64_t countedCells;
        // Tables begun inside rows of it that ended up among the trailing empty rows left out:
        // the sheet's reading never reaches them, so they are not listed.
        std::vector<std::string> unlisted;
    };
    // A "table:table" ends at `depth`: the finished table, or nothing when no table begun at
    // that depth is open. LimitExceeded when its rows and columns pass limits::kMaxCells.value.
    std::optional<Finished> endTable(std::size_t depth);

private:
    struct OpenTable {
        OpenTable(std::string name, TableRows& out) : rows(std::move(name), out) {}
        OdsTableRows rows;
        std::size_t depth = 0;
        std::size_t serial = 0;
        // Tables begun inside a row of this sheet that is not its direct child (a row in a row
        // group, or a row of a table nested in a cell): they are not listed when that row ends
        // up among the trailing empty rows.
        struct Hosted {
            std::size_t hostRow;
            std::size_t table;
            std::string name;
        };
        std::vector<Hosted> hosted;
    };

    WorkbookBudget& _budget;
    TableRows& _out;
    std::vector<std::unique_ptr<OpenTable>> _tables;
    std::vector<std::shared_ptr<OdsRow>> _rows;
    std::unordered_map<std::string, std::size_t> _latestTable;  // name -> serial of the last begun
    std::size_t _tableSerial = 0;
    std::size_t _rowSerial = 0;
};

}  // namespace spreadsheet
