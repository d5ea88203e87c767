#include "sheet/cell_converter.hpp"

#include <cstring>

#include "pkg_core/numbers.hpp"
#include "sheet/cell_conversion.hpp"

namespace spreadsheet {

std::string cellText(const CellValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(KeptText text) const { return std::string(text.str()); }
        std::string operator()(std::int64_t number) const { return core::intText(number); }
        // A workbook's number as the office programs show it: a writer's 44333.92000000001 is the
        // 44333.92 of the same sheet saved as ODS.
        std::string operator()(double number) const { return core::shownDoubleText(number); }
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
    };
    return std::visit(Visitor{}, value);
}

namespace {

// Equal values with equal texts: 0.0 and -0.0 compare equal but read differently.
bool sameValue(const CellValue& a, const CellValue& b) {
    if (a.index() != b.index()) return false;
    if (const double* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return std::memcmp(x, &y, sizeof y) == 0;
    }
    return a == b;
}

}  // namespace

CellConverter::CellConverter(bool showDecodedTextsWhereTheyLie, Limit convertedTextBytes)
    : _showWhereTheyLie(showDecodedTextsWhereTheyLie), _budget(convertedTextBytes) {}

CellText CellConverter::cellOf(const CellValue& value, SheetTexts& sheet) {
    if (const KeptText* text = std::get_if<KeptText>(&value)) {
        const std::string_view source = text->str();
        // A short text is converted where it stands; a longer one once per decoded text, however
        // many cells show it (a shared string, a repeated cell).
        if (source.size() <= CellText::kInlineCapacity) return _converted(source, kConverted);
        if (text->record == sheet.lastText) return sheet.lastTextCell;
        // A text that conversion leaves as it is is shown where it lies in the decoder's bytes,
        // when the sheets keep those. A text of ordinary length is looked at in every cell, as
        // writing it out will be, and costs no entry below; a longer one only once.
        if (_showWhereTheyLie && source.size() <= kLookedAtPerCell && !cellNeedsConversion(source))
            return CellText::referring(source);
        const CellText cell = _cellByText.cellOf(text->record, [&] {
            if (!cellNeedsConversion(source))
                return _showWhereTheyLie ? CellText::referring(source) : _arena->cell(source);
            _budget.requireRoomToConvert(static_cast<std::int64_t>(source.size()));
            std::string converted;
            appendConvertedCell(converted, source);
            return _kept(converted, kConverted);
        });
        sheet.lastText = text->record;
        sheet.lastTextCell = cell;
        return cell;
    }
    if (std::holds_alternative<std::monostate>(value)) return {};
    // Numbers and booleans: repeated cells repeat the same value.
    if (_hasLastValue && sameValue(value, _lastValue)) return _lastValueCell;
    _lastValue = value;
    _hasLastValue = true;
    _lastValueCell = _converted(cellText(value), kMadeFromANumber);
    return _lastValueCell;
}

// A text converted where it stands: short texts, numbers and booleans.
CellText CellConverter::_converted(std::string_view text, std::string_view madeHow) {
    if (!cellNeedsConversion(text)) return _kept(text, madeHow);
    std::string converted;
    appendConvertedCell(converted, text);
    return _kept(converted, kConverted);
}

CellText CellConverter::_kept(std::string_view text, std::string_view madeHow) {
    if (text.size() > CellText::kInlineCapacity) _budget.keep(static_cast<std::int64_t>(text.size()), madeHow);
    return _arena->cell(text);
}

}  // namespace spreadsheet
