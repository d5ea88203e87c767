#pragma once
// The cell rules of XLSX: what a "c" element of a worksheet reads as, by its type, its cell
// format and the workbook's shared strings.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decoder/xlsx/xlsx_styles.hpp"
#include "cells/cell_value.hpp"
#include "cells/text_store.hpp"

namespace spreadsheet {

// What the cell rules need of one "c" element of a worksheet, collected while the worksheet is
// read as a stream: its attributes, whether it has any child node, and the text of the element
// its type reads (the first direct child "v", or for inline strings the first "t" below it).
struct XlsxCell {
    std::optional<std::string_view> r;
    std::optional<std::string_view> t;
    std::optional<std::string_view> s;
    bool hasChildNodes = false;
    bool hasValueElement = false;
    bool hasFormula = false;  // a direct child "f"
    std::string_view value;   // the text of that element, its line ends made LF
};

class XlsxCellValues {
public:
    // The tables must outlive the rules; texts are kept in `texts`.
    XlsxCellValues(const XlsxStyles& styles, const std::vector<KeptText>& sharedStrings, TextStore& texts);

    // The value of a cell that holds one (a child node, and a value where it has a formula).
    CellValue value(const XlsxCell& c);
    // The colours of the cell's format; the default style for a blank index or one beyond the table.
    const CellStyle* style(const XlsxCell& c) const;

    // Date and time forms of a serial number: civil arithmetic from 1899-12-30T00:00 (date) or
    // 0000-01-01T00:00 (time of day), the same in every time zone. The milliseconds are
    // ((m x 24) x 3600) x 1000, in integers for an integer text and in doubles otherwise,
    // truncated toward zero (so 0.7 is 16:47:59). RangeError when the moment is out of range.
    static std::string dateText(std::string_view x);
    static std::string timeText(std::string_view x);

private:
    // How a numeric cell reads under each cell format (same positions as the styles' numFormats).
    enum class NumberForm : std::uint8_t { Number, OneDecimal, Text, Date, Time };

    CellValue _numberValue(const XlsxCell& c);
    // The date text of a moment, kept once per distinct moment.
    KeptText _dateText(std::int64_t micros);

    const XlsxStyles& _styles;
    const std::vector<KeptText>& _sharedStrings;
    TextStore& _texts;
    std::vector<NumberForm> _numberForms;
    // Converted date texts by their moment in microseconds, time texts by their second of the day.
    std::unordered_map<std::int64_t, KeptText> _dateTexts;
    std::vector<KeptText> _timeTexts;  // kSecondsPerDay slots once a time was read
    static constexpr std::size_t kSecondsPerDay = 86'400;
};

}  // namespace spreadsheet
