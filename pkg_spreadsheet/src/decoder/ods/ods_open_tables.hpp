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
#include "decoder/spreadsheet_table.hpp"
#include "decoder/workbook_budget.hpp"

namespace spreadsheet {

class OdsOpenTables {
public:
    // Cells are counted against `budget`, which must outlive this.
    explicit OdsOpenTables(WorkbookBudget& budget) : _budget(budget) {}

    // A table begins at `depth`: returns its name ("table:name" trimmed; MissingValueError
    // without it). A sheet's place among the sheets is where it begins. LimitExceeded beyond
    // limits::kMaxOdsNesting open tables.
    const std::string& startTable(const ods::Attributes& attributes, std::size_t depth);
    // The table begun last, while it is open.
    SpreadsheetTable& newestTable() { return *_tables.back()->rows.table; }
    // A row begins at `depth`; outside every table it is not read. LimitExceeded beyond
    // limits::kMaxOdsNesting open rows.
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
        std::unique_ptr<SpreadsheetTable> table;  // its rows, not yet normalised
        std::string name;
        std::int64_t countedCells;
        bool listed;  // false when a table begun later inside it under the same name replaces it
        // Tables begun inside rows of it that ended up among the trailing empty rows left out:
        // the sheet's reading never reaches them, so they are not listed.
        std::vector<std::string> unlisted;
    };
    // A "table:table" ends at `depth`: the finished table, or nothing when no table begun at
    // that depth is open. LimitExceeded when its rows and columns pass limits::kMaxCells.
    std::optional<Finished> endTable(std::size_t depth);

private:
    struct OpenTable {
        explicit OpenTable(std::string name) : rows(std::move(name)) {}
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
    std::vector<std::unique_ptr<OpenTable>> _tables;
    std::vector<std::shared_ptr<OdsRow>> _rows;
    std::unordered_map<std::string, std::size_t> _latestTable;  // name -> serial of the last begun
    std::size_t _tableSerial = 0;
    std::size_t _rowSerial = 0;
};

}  // namespace spreadsheet
