/*
 * Numbers styles in two steps: an entry is looked up by its address, and only a new address is
 * turned into a Style and looked up by value.
 */
#include "sheet/style_numbers.hpp"

#include <utility>

namespace spreadsheet {

Style cellStyle(StyleEntry entry) {
    if (entry == nullptr) return Style::defaultStyle();
    return Style::fromColors(entry->foreground, entry->background);
}

bool isDefaultEntry(StyleEntry entry) { return entry == nullptr || entry == &CellStyle::defaultStyle(); }

std::uint32_t StyleNumbers::numberOf(StyleEntry entry) {
    if (isDefaultEntry(entry)) return 0;
    auto [at, added] = _byEntry.try_emplace(entry, 0);
    if (added) at->second = numberOf(cellStyle(entry));
    return at->second;
}

std::uint32_t StyleNumbers::numberOf(Style style) {
    // The size is taken before the push, so it is the new style's position: 1 for the first after
    // the default.
    auto [known, isNew] = _numbers.try_emplace(style, static_cast<std::uint32_t>(_styles->size()));
    if (isNew) _styles->push_back(std::move(style));
    return known->second;
}

}  // namespace spreadsheet
