/*
 * Turns the type, format index and text of one cell into a CellValue. The constructor works out a
 * number form for each cell format; value() then goes by the cell's type first and falls back to
 * that form for numbers. Date and time serials become a moment in microseconds before they become
 * text, and each distinct moment or second is written once and reused. The styles must be complete
 * before construction, because the forms are not worked out again later.
 */
#include "decoder/xlsx/xlsx_cell_values.hpp"

#include <cmath>
#include <cstdio>

#include "decoder/ods/ods_date_time.hpp"
#include "decoder/xlsx/xlsx_common.hpp"
#include "pkg_core/date_time.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/numbers.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/messages.hpp"

namespace spreadsheet {
namespace {

using xlsx::blankIndex;
using xlsx::throwIndex;
using xlsx::throwNoElement;

constexpr std::int64_t kMillisPerDay = 86'400'000;

// ((m x 24) x 3600) x 1000 milliseconds, truncated toward zero.
std::int64_t serialMillis(std::string_view x) {
    // Whole serials stay in integers, so they are exact, and the builtin reports overflow instead
    // of wrapping: "2" gives 172800000.
    const core::Number m = core::parseNum(x);
    if (const auto* i = std::get_if<std::int64_t>(&m)) {
        std::int64_t ms = 0;
        if (__builtin_mul_overflow(*i, kMillisPerDay, &ms))
            throw core::RangeError(messages::dateOrTimeOutOfRange(x));
        return ms;
    }
    // Each multiplication rounds, so folding the factors into one could change the last
    // millisecond and, after truncation, the second shown.
    const double d = ((std::get<double>(m) * 24) * 3600) * 1000;
    // The bound lies just under the 64-bit maximum (about 9.22e18), which keeps the cast below
    // defined. NaN needs the isfinite test, since it compares false with any bound.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        throw core::RangeError(messages::dateOrTimeOutOfRange(x));
    return static_cast<std::int64_t>(d);  // truncates toward zero
}

// The moment `x` days after the given midnight: "1.5" from 1899-12-30 is 1899-12-31T12:00. The
// base is dereferenced unchecked, so pass only dates that civilToMicros can represent.
std::int64_t momentMicros(std::int64_t baseYear, unsigned baseMonth, unsigned baseDay, std::string_view x) {
    const std::int64_t base = *core::civilToMicros(baseYear, baseMonth, baseDay, 0, 0, 0, 0);
    // Milliseconds may reach about 9.2e18, so the factor 1000 needs 128 bits; the range check then
    // makes narrowing back lossless.
    const __int128 micros = static_cast<__int128>(base) + static_cast<__int128>(serialMillis(x)) * 1000;
    if (micros > core::kMaxDateTimeMicros || micros < -core::kMaxDateTimeMicros)
        throw core::RangeError(messages::dateOrTimeOutOfRange(x));
    return static_cast<std::int64_t>(micros);
}

// The whole second of the day a time serial falls in (0 to 86399).
std::int64_t secondOfDay(std::string_view x) {
    const std::int64_t micros = momentMicros(0, 1, 1, x);
    constexpr std::int64_t kMicrosPerDay = kMillisPerDay * 1000;
    // The remainder of a negative moment is negative in C++. Adding a day and reducing again
    // brings it into range: -1 second becomes 86399.
    const std::int64_t ofDay = ((micros % kMicrosPerDay) + kMicrosPerDay) % kMicrosPerDay;
    return ofDay / 1'000'000;
}

// "hh:mm:ss" of a second of the day.
std::string clockText(std::int64_t second) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(second / 3600),
                  static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
    return buffer;
}

}  // namespace

XlsxCellValues::XlsxCellValues(const XlsxStyles& styles, const std::vector<KeptText>& sharedStrings, TextStore& texts)
    : _styles(styles), _sharedStrings(sharedStrings), _texts(texts) {
    // How a numeric cell reads under each cell format, decided once rather than per cell.
    for (const std::int64_t f : _styles.numFormats) {
        // One form is pushed for each entry of numFormats, so a cell's format index also addresses
        // _numberForms.
        NumberForm form = NumberForm::Number;
        bool byId = true;
        // A recognised custom code wins over the id. An unrecognised one sets byId again, so id 14
        // with the code "m/d/yyyy" still reads as a date.
        if (const auto code = _styles.numFormatCodes.find(f); code != _styles.numFormatCodes.end()) {
            const std::string& c = code->second;
            byId = false;
            if (c == "General") form = NumberForm::Number;
            else if (c == "0.0") form = NumberForm::OneDecimal;
            else if (c == "@") form = NumberForm::Text;
            else if (c == "dd/mm/yy" || c == "dd/mm/yyyy") form = NumberForm::Date;
            else if (c == "hh:mm:ss") form = NumberForm::Time;
            else if (c.find("#0") != std::string::npos) form = NumberForm::Number;
            else byId = true;
        }
        if (byId) {
            // Built-in ids decide here: 14 is a date, 20 a time, and an id outside these ranges a
            // plain number.
            if ((f >= 14 && f <= 17) || f == 22) form = NumberForm::Date;
            else if ((f >= 18 && f <= 21) || (f >= 45 && f <= 47)) form = NumberForm::Time;
            else form = NumberForm::Number;
        }
        _numberForms.push_back(form);
    }
}

// An absent type, or one not listed here, reads as a number under the cell's format.
CellValue XlsxCellValues::value(const XlsxCell& c) {
    const std::string_view t = c.t ? *c.t : std::string_view();
    if (c.t && t == "s") {
        if (!c.hasValueElement) throwNoElement();
        // Positions count from 0 and are checked against the table before use; the cell shares the
        // text already kept there.
        const std::int64_t position = core::parseInt(c.value);
        if (position < 0 || position >= static_cast<std::int64_t>(_sharedStrings.size()))
            throwIndex("Shared string", position, _sharedStrings.size());
        return _sharedStrings[static_cast<std::size_t>(position)];
    } else if (c.t && t == "b") {
        if (!c.hasValueElement) throwNoElement();
        // The comparison is exact: only "1" is true, and any other text is false.
        return c.value == "1";
    } else if (c.t && (t == "e" || t == "str" || t == "inlineStr")) {
        if (!c.hasValueElement) throwNoElement();
        return _texts.keep(c.value);
    } else if (c.t && t == "d" && c.hasValueElement) {
        // Strict workbooks write dates as ISO text: read as ODS date values are, it is the text
        // the same moment has as a date serial. Any other text fails as a number, as it did.
        std::optional<std::string> date;
        try {
            date = ods::dateValueText(core::trim(c.value));
        } catch (const core::FormatError&) {
        }
        // The fallback reads the original text under the cell's own format, so a type "d" cell
        // holding a serial still works.
        return date ? CellValue(_texts.keep(*date)) : _numberValue(c);
    } else {
        return _numberValue(c);
    }
}

// The result is never null. It points into the style table or at the default style, so it must not
// outlive a change to that table.
const CellStyle* XlsxCellValues::style(const XlsxCell& c) const {
    const std::int64_t i = c.s && !blankIndex(*c.s) ? core::parseInt(*c.s) : -1;
    return i >= 0 && i < static_cast<std::int64_t>(_styles.cellStyles.size())
                         ? &_styles.cellStyles[static_cast<std::size_t>(i)]
                         : &CellStyle::defaultStyle();
}

CellValue XlsxCellValues::_numberValue(const XlsxCell& c) {
    if (!c.hasValueElement) throwNoElement();
    const std::string_view x = c.value;
    NumberForm form = NumberForm::Number;
    // A format index that is blank or beyond the table reads as the general format.
    if (c.s && !blankIndex(*c.s)) {
        const std::int64_t position = core::parseInt(*c.s);
        if (position >= 0 && position < static_cast<std::int64_t>(_numberForms.size()))
            form = _numberForms[static_cast<std::size_t>(position)];
    }
    switch (form) {
    case NumberForm::Number: {
        // The literal decides the type: "7" stays an integer, "7.5" becomes a double.
        const core::Number number = core::parseNum(x);
        if (const auto* i = std::get_if<std::int64_t>(&number)) return *i;
        return std::get<double>(number);
    }
    case NumberForm::OneDecimal: {
        // This form can give two kinds of value: a double written "3.0" becomes the text "3",
        // while 3.25 stays a double.
        const double y = core::parseDouble(x);
        std::string text = core::doubleText(y);
        if (text.ends_with(".0")) {
            text.resize(text.rfind('.'));
            return _texts.keep(text);
        }
        return y;
    }
    case NumberForm::Text:
        // The text is not parsed, so "007" keeps its zeros.
        return _texts.keep(x);
    case NumberForm::Date: {
        // Dates and times repeat down a column: each distinct moment is written and kept once,
        // found by its number rather than its text, which would cost a copy per cell.
        return _dateText(momentMicros(1899, 12, 30, x));
    }
    case NumberForm::Time: {
        const std::int64_t second = secondOfDay(x);
        // The full table is made at the first time cell, so workbooks without times don't pay for
        // it.
        if (_timeTexts.empty()) _timeTexts.resize(kSecondsPerDay);
        KeptText& slot = _timeTexts[static_cast<std::size_t>(second)];
        // A null record marks a second not written yet: "0.5" fills slot 43200 with "12:00:00",
        // and later cells reuse it.
        if (slot.record == nullptr) slot = _texts.keep(clockText(second));
        return slot;
    }
    }
    return std::monostate();
}

KeptText XlsxCellValues::_dateText(std::int64_t micros) {
    // One lookup both finds and inserts; only a newly added slot needs its text written.
    const auto [slot, added] = _dateTexts.try_emplace(micros);
    if (added) slot->second = _texts.keep(core::isoDateTimeText(micros, false));
    return slot->second;
}

std::string XlsxCellValues::dateText(std::string_view x) {
    return core::isoDateTimeText(momentMicros(1899, 12, 30, x), false);
}

// Whole days drop out, so "0.75" and "1.75" both give "18:00:00". Neither static form touches the
// caches.
std::string XlsxCellValues::timeText(std::string_view x) { return clockText(secondOfDay(x)); }

}  // namespace spreadsheet
