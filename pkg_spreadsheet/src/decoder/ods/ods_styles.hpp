#pragma once
// The cell styles of an OpenDocument spreadsheet: the colours of each "style:style" with cell
// properties, wherever in content.xml its definition stands.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decoder/ods/ods_common.hpp"
#include "cells/cell_style.hpp"

namespace spreadsheet {

class OdsStyles {
public:
    // A "style:style" begins at `depth`: MissingValueError without "style:name" or "style:family".
    void startStyle(const ods::Attributes& attributes, std::size_t depth);
    // A "style:table-cell-properties" element: the first one below a style gives its colours.
    void cellProperties(const ods::Attributes& attributes);
    // A "style:style" ends at `depth`.
    void endStyle(std::size_t depth);

    // The style a cell names. Cells are read before a definition met later in the document, so
    // they point at a slot: the default colours until the definition fills it in.
    const CellStyle* slot(std::string_view name);

    // What the slots lie in, shared with the rows.
    const std::shared_ptr<CellStyles>& slots() const { return _slotStore; }

    // The colours of the styles with cell properties, by name.
    const std::unordered_map<std::string, CellStyle>& cellStylesByName() const { return _cellStylesByName; }

private:
    void _define(const std::string& name, const CellStyle& style);

    struct OpenStyle {
        std::size_t depth;
        std::string name;
    };
    // Styles begun and not ended that have no cell properties yet (styles may nest).
    std::vector<OpenStyle> _withoutProperties;
    std::unordered_map<std::string, CellStyle*, ods::NameHash, std::equal_to<>> _slots;
    std::shared_ptr<CellStyles> _slotStore = std::make_shared<CellStyles>();  // keeps the slots' addresses
    std::unordered_map<std::string, CellStyle> _cellStylesByName;
};

}  // namespace spreadsheet
