#pragma once
// One worksheet part of an XLSX workbook read as a stream, its rows handed on as they are read.
#include <cstdint>
#include <string>

#include "decoder/xlsx/xlsx_cell_values.hpp"
#include "cells/table_rows.hpp"
#include "decoder/table_extent.hpp"
#include "decoder/workbook_budget.hpp"
#include "xml/pull_reader.hpp"

namespace spreadsheet {

class XlsxWorksheetReader {
public:
    XlsxWorksheetReader(XlsxCellValues& cells, WorkbookBudget& budget);

    // The root must be "worksheet"; its first direct child "sheetData" holds the rows, each direct
    // child "row" one row of its direct "c" children. Rows and cells are counted as they are
    // appended and gaps against the workbook's budget; `path` names the part in errors. Returns
    // the cells counted for the table, whose rows go to `table` of `rows` and whose reach is
    // counted in `extent`.
    std::int64_t read(xml::PullReader& reader, const std::string& path, TableRows& rows, TableRows::TableId table,
                      TableExtent& extent);

private:
    XlsxCellValues& _cells;
    WorkbookBudget& _budget;
};

}  // namespace spreadsheet
