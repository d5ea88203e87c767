/*
 * Gives one shared empty cell that lives until exit, and streams a cell as its text.
 */
#include "pkg_spreadsheet/cell_text.hpp"

#include <ostream>

namespace spreadsheet {

const CellText& CellText::none() noexcept {
    static const CellText empty;
    return empty;
}

std::ostream& operator<<(std::ostream& out, const CellText& text) { return out << text.view(); }

}  // namespace spreadsheet
