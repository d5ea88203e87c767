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
#include "util/converted_text_budget.hpp"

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

// A date serial's day 0: 1899-12-30 in the usual 1900 date system, 1904-01-01 in the 1904 one
// (workbookPr date1904), which older Mac workbooks use.
enum class DateSystem : std::uint8_t { From1900, From1904 };

class XlsxCellValues {
public:
    // The tables must outlive the rules; texts are kept in `texts`, and the dates and times made
    // from numbers counted in `madeTexts`.
    XlsxCellValues(const XlsxStyles& styles, const std::vector<KeptText>& sharedStrings, TextStore& texts,
                   ConvertedTextBudget& madeTexts);

    // Set before the first cell is read: the workbook part says which system its serials count in.
    void useDateSystem(DateSystem system) { _dateSystem = system; }

    // The value of a cell that holds one (a child node, and a value where it has a formula).
    CellValue value(const XlsxCell& c);
    // Whether a cell with child nodes holds no value all the same, and so is an empty cell as
    // office programs read it: a number with an empty "v", a shared or inline string without
    // its text, a formula's text result ("str") without its "v".
    static bool holdsNoValue(const XlsxCell& c);
    // The colours of the cell's format; the default style for a blank index or one beyond the table.
    const CellStyle* style(const XlsxCell& c) const;

    // Date and time forms of a serial number: civil arithmetic from day 0 of the date system
    // (date) or 0000-01-01T00:00 (time of day), the same in every time zone. The milliseconds are
    // ((m x 24) x 3600) x 1000, in integers for an integer text and in doubles otherwise,
    // rounded to the nearest whole millisecond: a double product lies a hair off the
    // millisecond the sheet holds (0.3 x 86,400,000 is 25,919,999.999999996), and truncating it
    // would show 07:11:59 for 07:12. RangeError when the moment is out of range.
    static std::string dateText(std::string_view x, DateSystem system = DateSystem::From1900);
    static std::string timeText(std::string_view x);
    // An elapsed time ([h]:mm, [mm]:ss) as the same sheet saved as ODS reads, where it is a
    // duration: whole hours (two digits at least), minutes and seconds, "26:30:00" for 1.1041666.
    // Milliseconds are dropped as for times; a negative duration has a "-" in front.
    static std::string elapsedText(std::string_view x);
    // A date cell's text (t="d") that is a time of day ("12:00:00", "T08:30", a fraction of any
    // length rounded to the millisecond) or an ISO duration ("PT26H30M"), as a time or elapsed
    // text; empty for any other text.
    static std::optional<std::string> timeOrDurationText(std::string_view text);

private:
    // How a numeric cell reads under each cell format (same positions as the styles' numFormats).
    enum class NumberForm : std::uint8_t { Number, OneDecimal, Text, Date, Time, Elapsed };
    static NumberForm _numberForm(std::int64_t numFormatId, const XlsxStyles& styles);

    CellValue _numberValue(const XlsxCell& c);
    // The date text of a moment, kept once per distinct moment.
    KeptText _dateText(std::int64_t micros);

    const XlsxStyles& _styles;
    const std::vector<KeptText>& _sharedStrings;
    TextStore& _texts;
    ConvertedTextBudget& _madeTexts;
    DateSystem _dateSystem = DateSystem::From1900;
    std::vector<NumberForm> _numberForms;
    // Converted date texts by their moment in microseconds, time texts by their second of the day.
    std::unordered_map<std::int64_t, KeptText> _dateTexts;
    std::vector<KeptText> _timeTexts;  // kSecondsPerDay slots once a time was read
    static constexpr std::size_t kSecondsPerDay = 86'400;
};

}  // namespace spreadsheet
