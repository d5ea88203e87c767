/*
 * Throws UnsupportedError at once, whatever the path, so it stores no sheet.
 */
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"

namespace spreadsheet {

void Spreadsheet::_parseWithSpreadsheetDecoder(const std::string&) {
    throw core::UnsupportedError("Spreadsheet format unsupported");
}

}  // namespace spreadsheet
