#pragma once
// One worksheet part of an XLSX workbook read as a stream into a table.
#include <cstdint>
#include <string>

#include "decoder/xlsx/xlsx_cell_values.hpp"
#include "decoder/spreadsheet_table.hpp"
#include "decoder/workbook_budget.hpp"
#include "xml/pull_reader.hpp"

namespace spreadsheet {

class XlsxWorksheetReader {
public:
    XlsxWorksheetReader(XlsxCellValues& cells, WorkbookBudget& budget);

    // The root must be "worksheet"; its first direct child "sheetData" holds the rows, each direct
    // child "row" one row of its direct "c" children. Rows and cells are counted as they are
    // appended and gaps against the workbook's budget; `path` names the part in errors. Returns
    // the cells counted for the table.
    std::int64_t read(xml::PullReader& reader, const std::string& path, SpreadsheetTable& table);

private:
    XlsxCellValues& _cells;
    WorkbookBudget& _budget;
};

}  // namespace spreadsheet
