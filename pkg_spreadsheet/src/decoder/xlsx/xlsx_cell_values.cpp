#include "decoder/xlsx/xlsx_cell_values.hpp"

#include <cmath>
#include <cstdio>

#include "decoder/ods/ods_date_time.hpp"
#include "decoder/xlsx/xlsx_common.hpp"
#include "decoder/xlsx/xlsx_format_code.hpp"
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
constexpr std::int64_t kMicrosPerDay = kMillisPerDay * 1000;

// ((m x 24) x 3600) x 1000 milliseconds, rounded to the nearest whole millisecond.
std::int64_t serialMillis(std::string_view x) {
    const core::Number m = core::parseNum(x);
    if (const auto* i = std::get_if<std::int64_t>(&m)) {
        std::int64_t ms = 0;
        if (__builtin_mul_overflow(*i, kMillisPerDay, &ms))
            throw core::RangeError(messages::dateOrTimeOutOfRange(x));
        return ms;
    }
    const double d = std::round(((std::get<double>(m) * 24) * 3600) * 1000);
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        throw core::RangeError(messages::dateOrTimeOutOfRange(x));
    return static_cast<std::int64_t>(d);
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

std::int64_t dateMicros(std::string_view x, DateSystem system) {
    return system == DateSystem::From1904 ? momentMicros(1904, 1, 1, x) : momentMicros(1899, 12, 30, x);
}

// The whole second of the day of a moment.
std::int64_t secondOfDay(std::int64_t micros) {
    const std::int64_t ofDay = ((micros % kMicrosPerDay) + kMicrosPerDay) % kMicrosPerDay;
    return ofDay / 1'000'000;
}

// The whole second of the day a time serial falls in (0 to 86399).
std::int64_t secondOfDay(std::string_view x) { return secondOfDay(momentMicros(0, 1, 1, x)); }

// "hh:mm:ss" of a second of the day.
std::string clockText(std::int64_t second) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(second / 3600),
                  static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
    return buffer;
}

// Whole hours, minutes and seconds of a duration; the milliseconds are dropped.
std::string durationText(std::int64_t millis) {
    const bool negative = millis < 0;
    const std::uint64_t seconds = (negative ? 0 - static_cast<std::uint64_t>(millis) : static_cast<std::uint64_t>(millis)) / 1000;
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%s%02llu:%02u:%02u", negative ? "-" : "",
                  static_cast<unsigned long long>(seconds / 3600), static_cast<unsigned>(seconds / 60 % 60),
                  static_cast<unsigned>(seconds % 60));
    return buffer;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a run of digits with an optional fraction ("12", "05.25") as milliseconds times `unit`;
// empty when there are no digits or the number is absurdly large.
std::optional<std::int64_t> unitMillis(std::string_view& text, std::int64_t unit) {
    std::size_t i = 0;
    std::int64_t whole = 0;
    while (i < text.size() && isDigit(text[i])) {
        if (i >= 9) return std::nullopt;
        whole = whole * 10 + (text[i] - '0');
        ++i;
    }
    if (i == 0) return std::nullopt;
    std::int64_t millis = whole * unit;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        std::size_t digits = 0;
        double fraction = 0, scale = 1;
        while (i < text.size() && isDigit(text[i])) {
            if (digits < 15) {
                fraction = fraction * 10 + (text[i] - '0');
                scale *= 10;
            }
            ++digits;
            ++i;
        }
        if (digits == 0) return std::nullopt;
        millis += static_cast<std::int64_t>(std::round(fraction / scale * static_cast<double>(unit)));
    }
    text.remove_prefix(i);
    return millis;
}

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.fff", with an optional "T" in front: milliseconds of the day.
std::optional<std::int64_t> timeOfDayMillis(std::string_view text) {
    if (!text.empty() && text[0] == 'T') text.remove_prefix(1);
    auto twoDigits = [&text](int limit) -> std::optional<std::int64_t> {
        if (text.size() < 2 || !isDigit(text[0]) || !isDigit(text[1])) return std::nullopt;
        const int value = (text[0] - '0') * 10 + (text[1] - '0');
        text.remove_prefix(2);
        return value < limit ? std::optional<std::int64_t>(value) : std::nullopt;
    };
    const auto hour = twoDigits(24);
    if (!hour || text.empty() || text[0] != ':') return std::nullopt;
    text.remove_prefix(1);
    const auto minute = twoDigits(60);
    if (!minute) return std::nullopt;
    std::int64_t millis = (*hour * 60 + *minute) * 60'000;
    if (text.empty()) return millis;
    if (text[0] != ':') return std::nullopt;
    text.remove_prefix(1);
    if (text.size() < 2 || !isDigit(text[0]) || !isDigit(text[1]) || (text.size() > 2 && isDigit(text[2])) ||
        text[0] >= '6')
        return std::nullopt;
    // A fraction that rounds up to the whole second carries on, as a serial's would.
    const auto second = unitMillis(text, 1000);
    if (!second || !text.empty()) return std::nullopt;
    return millis + *second;
}

// An ISO 8601 duration "PnDTnHnMnS" (each part optional, at least one, "-" allowed in front):
// its milliseconds.
std::optional<std::int64_t> durationMillis(std::string_view text) {
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text[0] != 'P') return std::nullopt;
    text.remove_prefix(1);
    // The units in the order they must come, with their length in milliseconds.
    static constexpr char kUnits[] = {'D', 'H', 'M', 'S'};
    static constexpr std::int64_t kUnitMillis[] = {kMillisPerDay, 3'600'000, 60'000, 1000};
    bool inTime = false;
    std::size_t next = 0;  // the first unit still allowed
    std::int64_t millis = 0;
    bool any = false;
    while (!text.empty()) {
        if (!inTime && text[0] == 'T') {
            inTime = true;
            next = 1;
            text.remove_prefix(1);
            if (text.empty()) return std::nullopt;
            continue;
        }
        std::string_view number = text;
        if (!unitMillis(number, 1) || number.empty()) return std::nullopt;  // to find the unit
        std::size_t unit = next;
        while (unit < 4 && kUnits[unit] != number[0]) ++unit;
        // Days come before the "T"; hours, minutes and seconds after it.
        if (unit == 4 || (unit == 0) == inTime) return std::nullopt;
        millis += *unitMillis(text, kUnitMillis[unit]);
        text.remove_prefix(1);  // the unit letter
        next = unit + 1;
        any = true;
    }
    if (!any) return std::nullopt;
    return negative ? -millis : millis;
}

}  // namespace

std::optional<std::string> XlsxCellValues::timeOrDurationText(std::string_view text) {
    // 23:59:59.9999 rounds into the next day, whose whole days a time drops.
    if (const auto millis = timeOfDayMillis(text)) return clockText(*millis / 1000 % (kMillisPerDay / 1000));
    if (const auto millis = durationMillis(text)) return durationText(*millis);
    return std::nullopt;
}

XlsxCellValues::XlsxCellValues(const XlsxStyles& styles, const std::vector<KeptText>& sharedStrings, TextStore& texts,
                               ConvertedTextBudget& madeTexts)
    : _styles(styles), _sharedStrings(sharedStrings), _texts(texts), _madeTexts(madeTexts) {
    // How a numeric cell reads under each cell format, decided once per number format rather
    // than per cell or per cell format: many formats may name one long code.
    std::unordered_map<std::int64_t, NumberForm> byFormat;
    _numberForms.reserve(_styles.numFormats.size());
    for (const std::int64_t f : _styles.numFormats) {
        const auto [form, added] = byFormat.try_emplace(f, NumberForm::Number);
        if (added) form->second = _numberForm(f, _styles);
        _numberForms.push_back(form->second);
    }
}

XlsxCellValues::NumberForm XlsxCellValues::_numberForm(std::int64_t f, const XlsxStyles& styles) {
    if (const auto code = styles.numFormatCodes.find(f); code != styles.numFormatCodes.end()) {
        const std::string& c = code->second;
        if (c == "General") return NumberForm::Number;
        if (c == "0.0") return NumberForm::OneDecimal;
        if (c == "@") return NumberForm::Text;
        if (c == "dd/mm/yy" || c == "dd/mm/yyyy") return NumberForm::Date;
        if (c == "hh:mm:ss") return NumberForm::Time;
        if (std::string_view(c).substr(0, kFormatCodeReadBytes).find("#0") != std::string_view::npos)
            return NumberForm::Number;
        // Any other spelling of a date or time ("yyyy\-mm\-dd", "[$-413]d/mm/yyyy", "h:mm AM/PM").
        switch (formatCodeKind(c)) {
        case FormatCodeKind::Date: return NumberForm::Date;
        case FormatCodeKind::Time: return NumberForm::Time;
        case FormatCodeKind::Elapsed: return NumberForm::Elapsed;
        case FormatCodeKind::Number: break;  // decided by the id, as a code the grammar knows not
        }
    }
    // The built-in ids; 27 to 36 and 50 to 58 are dates in every locale's table of them, and 46
    // is [h]:mm:ss.
    if ((f >= 14 && f <= 17) || f == 22 || (f >= 27 && f <= 36) || (f >= 50 && f <= 58)) return NumberForm::Date;
    if (f == 46) return NumberForm::Elapsed;
    if ((f >= 18 && f <= 21) || (f >= 45 && f <= 47)) return NumberForm::Time;
    return NumberForm::Number;
}

CellValue XlsxCellValues::value(const XlsxCell& c) {
    const std::string_view t = c.t ? *c.t : std::string_view();
    if (c.t && t == "s") {
        if (!c.hasValueElement) throwNoElement();
        const std::int64_t position = core::parseInt(c.value);
        if (position < 0 || position >= static_cast<std::int64_t>(_sharedStrings.size()))
            throwIndex("Shared string", position, _sharedStrings.size());
        return _sharedStrings[static_cast<std::size_t>(position)];
    } else if (c.t && t == "b") {
        if (!c.hasValueElement) throwNoElement();
        return c.value == "1";
    } else if (c.t && (t == "e" || t == "str" || t == "inlineStr")) {
        if (!c.hasValueElement) throwNoElement();
        return _texts.keep(c.value);
    } else if (c.t && t == "d" && c.hasValueElement) {
        // Strict workbooks write dates as ISO text: read as ODS date values are, it is the text
        // the same moment has as a date serial; a time of day or a duration reads as a time
        // serial would; a number as any numeric cell. Any other text ("invalid::date") is shown
        // as it stands, as the office programs show it.
        const std::string text = core::trim(c.value);
        std::optional<std::string> date;
        try {
            date = ods::dateValueTextToTheMillisecond(text);
        } catch (const core::FormatError&) {
            date = timeOrDurationText(text);
        }
        if (date) return _texts.keep(*date);
        if (!core::tryParseInt(c.value) && !core::tryParseDouble(c.value)) return _texts.keep(c.value);
        return _numberValue(c);
    } else {
        return _numberValue(c);
    }
}

bool XlsxCellValues::holdsNoValue(const XlsxCell& c) {
    // Blank: empty or only white space; the usual value is told at its first character.
    auto blank = [](std::string_view v) {
        if (!v.empty() && static_cast<unsigned char>(v[0]) > ' ' && static_cast<unsigned char>(v[0]) < 0x80) return false;
        return core::trimView(v).empty();
    };
    if (!c.t) return c.hasValueElement && blank(c.value);
    const std::string_view t = *c.t;
    if (t == "s") return !c.hasValueElement || blank(c.value);
    if (t == "inlineStr") return !c.hasValueElement;
    // A formula's text result that was never stored: nothing to show, whatever else the cell holds.
    if (t == "str") return !c.hasValueElement;
    if (t == "b" || t == "e" || t == "str" || t == "d") return false;
    return c.hasValueElement && blank(c.value);
}

const CellStyle* XlsxCellValues::style(const XlsxCell& c) const {
    const std::int64_t i = c.s && !blankIndex(*c.s) ? core::parseInt(*c.s) : -1;
    return i >= 0 && i < static_cast<std::int64_t>(_styles.cellStyles->size())
                         ? &(*_styles.cellStyles)[static_cast<std::size_t>(i)]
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
        const core::Number number = core::parseNum(x);
        if (const auto* i = std::get_if<std::int64_t>(&number)) return *i;
        return std::get<double>(number);
    }
    case NumberForm::OneDecimal: {
        const double y = core::parseDouble(x);
        // The number as it will be shown: 4.9999999999999991 is the 5 that the integer 5 gives.
        std::string text = core::shownDoubleText(y);
        if (text.ends_with(".0")) {
            text.resize(text.rfind('.'));
            return _texts.keep(text);
        }
        return y;
    }
    case NumberForm::Text:
        return _texts.keep(x);
    case NumberForm::Date: {
        // Dates and times repeat down a column: each distinct moment is written and kept once,
        // found by its number rather than its text, which would cost a copy per cell.
        return _dateText(dateMicros(x, _dateSystem));
    }
    case NumberForm::Time: {
        const std::int64_t second = secondOfDay(x);
        if (_timeTexts.empty()) _timeTexts.resize(kSecondsPerDay);
        KeptText& slot = _timeTexts[static_cast<std::size_t>(second)];
        if (slot.record == nullptr) {
            const std::string text = clockText(second);
            _madeTexts.keep(static_cast<std::int64_t>(text.size()), kMadeFromANumber);
            slot = _texts.keep(text);
        }
        return slot;
    }
    case NumberForm::Elapsed:
        return _texts.keep(elapsedText(x));
    }
    return std::monostate();
}

KeptText XlsxCellValues::_dateText(std::int64_t micros) {
    if (const auto found = _dateTexts.find(micros); found != _dateTexts.end()) return found->second;
    const std::string text = core::isoDateTimeText(micros, false);
    _madeTexts.keep(static_cast<std::int64_t>(text.size()), kMadeFromANumber, kMadeTextEntryBytes);
    const KeptText kept = _texts.keep(text);
    _dateTexts.emplace(micros, kept);
    return kept;
}

std::string XlsxCellValues::dateText(std::string_view x, DateSystem system) {
    return core::isoDateTimeText(dateMicros(x, system), false);
}

// Whole days drop out, so "0.75" and "1.75" both give "18:00:00". Neither static form touches the
// caches.
std::string XlsxCellValues::timeText(std::string_view x) { return clockText(secondOfDay(x)); }

std::string XlsxCellValues::elapsedText(std::string_view x) { return durationText(serialMillis(x)); }

}  // namespace spreadsheet
