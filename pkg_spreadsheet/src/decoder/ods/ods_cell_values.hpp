#pragma once
// The cell rules of ODS: what a cell reads as, by its "office:value-type" and the attributes that
// type names, or by its paragraphs.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "decoder/ods/ods_cell.hpp"
#include "decoder/ods/ods_common.hpp"
#include "cells/cell_value.hpp"
#include "cells/text_store.hpp"
#include "util/converted_text_budget.hpp"

namespace spreadsheet {

class OdsCellValues {
public:
    // Texts are kept in `texts`, which must outlive this.
    // Texts are kept in `texts`, and the dates and times made from numbers counted in `madeTexts`.
    OdsCellValues(TextStore& texts, ConvertedTextBudget& madeTexts) : _texts(texts), _madeTexts(madeTexts) {}

    // The value of a cell whose type is not text, from its start tag; nothing for text.
    // MissingValueError when the attribute its type reads is absent, FormatError or RangeError
    // when that does not read as its type.
    std::optional<CellValue> typedValue(const ods::Attributes& attributes);

    // The value of a cell that has ended: its typed value, else its paragraphs, else nothing.
    CellValue value(const OdsCell& cell) {
        if (cell.typed) return *cell.typed;
        if (cell.anyParagraph) return _texts.keep(cell.text);
        return CellValue();
    }

private:
    // Dates and times repeat down a column: each distinct value is converted and kept once.
    using Converted = std::unordered_map<std::string, KeptText, ods::NameHash, std::equal_to<>>;
    KeptText _dateOrTime(Converted& known, std::string_view raw, std::string (*convert)(std::string_view));

    TextStore& _texts;
    ConvertedTextBudget& _madeTexts;
    Converted _dates;
    Converted _times;
};

}  // namespace spreadsheet
