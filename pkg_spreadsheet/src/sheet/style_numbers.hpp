#pragma once
// The numbers of one sheet's distinct styles.
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "cells/cell_value.hpp"
#include "pkg_spreadsheet/style.hpp"

namespace spreadsheet {

// The cell style of a style entry: the entry's colours, or the default cell style for none.
Style cellStyle(StyleEntry entry);
// No entry, or the decoders' shared default: the sheet's style 0.
bool isDefaultEntry(StyleEntry entry);

// Numbers a sheet's styles as they are first met; 0 is the default style. Equal styles, and
// entries with equal colours, share one number. The one numbering of styles: sheets built by hand
// number their Style values, sheets built while read their decoded style entries.
class StyleNumbers {
public:
    std::uint32_t numberOf(StyleEntry entry);
    std::uint32_t numberOf(Style style);
    // The styles by number, for the sheet.
    std::shared_ptr<std::vector<Style>> styles() const { return _styles; }

private:
    std::shared_ptr<std::vector<Style>> _styles = std::make_shared<std::vector<Style>>(1, Style::defaultStyle());
    std::unordered_map<Style, std::uint32_t> _numbers{{Style::defaultStyle(), 0}};
    std::unordered_map<StyleEntry, std::uint32_t> _byEntry;
};

}  // namespace spreadsheet
