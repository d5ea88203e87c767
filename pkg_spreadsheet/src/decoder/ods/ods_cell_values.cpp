/*
 * Reads a cell's start tag into a number, boolean, date or time, and returns nothing for other
 * types, which leaves the cell to its paragraphs in value(). It needs the reader still on that
 * tag, since the attribute views last one token. Dates and times pass through a map per kind, from
 * raw attribute text to kept text.
 */
#include "decoder/ods/ods_cell_values.hpp"

#include <cstdint>
#include <variant>

#include "decoder/ods/ods_date_time.hpp"
#include "pkg_core/numbers.hpp"
#include "pkg_core/text.hpp"

namespace spreadsheet {

std::optional<CellValue> OdsCellValues::typedValue(const ods::Attributes& attributes) {
    const auto typeAttribute = attributes.find("office:value-type");
    if (!typeAttribute) return std::nullopt;
    const std::string_view type = *typeAttribute;
    if (type == "float" || type == "percentage" || type == "currency") {
        const core::Number number = core::parseNum(attributes.required("office:value"));
        // LibreOffice writes a boolean cell as a number with one of these formulas.
        const auto formula = attributes.find("table:formula");
        // The whole formula must match: "of:=TRUE()" with value 1 gives true, while "of:=TRUE()+1"
        // with value 2 stays the number 2.
        if (formula == std::optional<std::string_view>("of:=TRUE()")) {
            if (const auto* integer = std::get_if<std::int64_t>(&number)) return CellValue(*integer == 1);
            return CellValue(std::get<double>(number) == 1.0);
        }
        if (formula == std::optional<std::string_view>("of:=FALSE()")) return CellValue(false);
        if (const auto* integer = std::get_if<std::int64_t>(&number)) return CellValue(*integer);
        return CellValue(std::get<double>(number));
    }
    if (type == "boolean")
        return CellValue(core::toLowerCase(attributes.required("office:boolean-value")) == "true");
    if (type == "date") return CellValue(_dateOrTime(_dates, attributes.required("office:date-value"), ods::dateValueText));
    if (type == "time") return CellValue(_dateOrTime(_times, attributes.required("office:time-value"), ods::timeValueText));
    return std::nullopt;
}

KeptText OdsCellValues::_dateOrTime(Converted& known, std::string_view raw, std::string (*convert)(std::string_view)) {
    if (const auto found = known.find(raw); found != known.end()) return found->second;
    const std::string made = convert(raw);
    // Reached only for a text not yet in the map, so a date repeated down a column is counted
    // once, with its key.
    _madeTexts.keep(static_cast<std::int64_t>(made.size()), kMadeFromANumber,
                    static_cast<std::int64_t>(raw.size()) + kMadeTextEntryBytes);
    const KeptText text = _texts.keep(made);
    known.emplace(std::string(raw), text);
    return text;
}

}  // namespace spreadsheet
