#pragma once
// Loading of a workbook package (xlsx, xlsm, ods) into named sheets.
#include <functional>
#include <string>

#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/read_progress.hpp"
#include "pkg_spreadsheet/sheet.hpp"

namespace spreadsheet {

// Takes each sheet as it is made, in the workbook's order of sheets.
using SheetStore = std::function<void(const std::string& name, Sheet sheet)>;

// The whole workbook is decoded before the first sheet is handed over, so that a decoding failure
// hands over none. UnsupportedError("Spreadsheet format unsupported") for a file that is no
// workbook package; decoder errors pass through.
void readWorkbookSheets(const std::string& file, const SheetStore& store, const ReadProgress& progress = {},
                        const Limits& limits = {});

}  // namespace spreadsheet
