/*
 * Gathers the background colours of cell styles and hands out style pointers that may be taken
 * before the definition is read. A begun style waits in a list until its first cell properties or
 * its end.
 */
#include "decoder/ods/ods_styles.hpp"

#include "pkg_core/text.hpp"

namespace spreadsheet {

void OdsStyles::startStyle(const ods::Attributes& attributes, std::size_t depth) {
    const std::string_view name = attributes.required("style:name");
    attributes.required("style:family");
    _withoutProperties.push_back({depth, std::string(name)});
}

void OdsStyles::cellProperties(const ods::Attributes& attributes) {
    // The first such element below a style gives its colours; it is the first for every open
    // style that has none yet.
    if (_withoutProperties.empty()) return;
    CellStyle style = CellStyle::defaultStyle();
    // "#ff8000" becomes "FFFF8000"; without the attribute the default background stays.
    if (const auto background = attributes.find("fo:background-color")) {
        std::string colour(*background);
        if (const std::size_t hash = colour.find('#'); hash != std::string::npos) colour.erase(hash, 1);
        style.background = "FF" + core::toUpperCase(colour);
    }
    for (const OpenStyle& open : _withoutProperties) _define(open.name, style);
    _withoutProperties.clear();
}

void OdsStyles::endStyle(std::size_t depth) {
    // A style that already got its colours is no longer listed, so its end finds nothing to
    // remove.
    if (!_withoutProperties.empty() && _withoutProperties.back().depth == depth) _withoutProperties.pop_back();
}

const CellStyle* OdsStyles::slot(std::string_view name) {
    if (const auto found = _slots.find(name); found != _slots.end()) return found->second;
    CellStyle* slot = &_slotStore->add(CellStyle::defaultStyle());
    _slots.emplace(std::string(name), slot);
    return slot;
}

// A later definition of the same name replaces the earlier one in both places; writing into the
// slot itself lets cells that already point there see the colours.
void OdsStyles::_define(const std::string& name, const CellStyle& style) {
    _cellStylesByName.insert_or_assign(name, style);
    *const_cast<CellStyle*>(slot(name)) = style;
}

}  // namespace spreadsheet
