/*
 * Builds the one shared default style on first call, and the readable text of a style.
 */
#include "cells/cell_style.hpp"

namespace spreadsheet {

const CellStyle& CellStyle::defaultStyle() {
    static const CellStyle style{"FF000000", "FFFFFFFF"};
    return style;
}

std::string CellStyle::toString() const {
    return "CellStyle(foreground: " + foreground + ", background: " + background + ")";
}

}  // namespace spreadsheet
