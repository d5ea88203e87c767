#include "decoder/ods/ods_date_time.hpp"

#include <cstdint>
#include <optional>

#include "pkg_core/date_time.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/messages.hpp"

namespace spreadsheet::ods {
namespace {

// The captures of the accepted date form:
//   ^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?
//    ( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$
// matched by hand (no std::regex on cell text). \d is ASCII only.
struct DateParts {
    std::string_view year, month, day, hour, minute, second, fraction;
    bool zone = false;
    char zoneSign = 0;  // 0 for "Z"
    std::string_view zoneHours, zoneMinutes;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

class Cursor {
public:
    explicit Cursor(std::string_view text, std::size_t pos = 0) : _text(text), _pos(pos) {}
    bool atEnd() const { return _pos == _text.size(); }
    std::size_t pos() const { return _pos; }
    bool peek(char c) const { return _pos < _text.size() && _text[_pos] == c; }
    bool peekDigits(std::size_t n) const {
        if (_text.size() - _pos < n) return false;
        for (std::size_t i = 0; i < n; ++i)
            if (!isDigit(_text[_pos + i])) return false;
        return true;
    }
    bool take(char c) {
        if (!peek(c)) return false;
        ++_pos;
        return true;
    }
    std::string_view takeDigits(std::size_t n) {
        std::string_view out = _text.substr(_pos, n);
        _pos += n;
        return out;
    }
    std::string_view takeAllDigits() {
        std::size_t start = _pos;
        while (_pos < _text.size() && isDigit(_text[_pos])) ++_pos;
        return _text.substr(start, _pos - start);
    }
    char current() const { return _pos < _text.size() ? _text[_pos] : '\0'; }
    void skip() { ++_pos; }

private:
    std::string_view _text;
    std::size_t _pos;
};

// Everything after the year. Once the year's length is fixed the rest of the form has no
// real choices: each optional part that can match must match, or the end cannot be reached.
bool matchAfterYear(Cursor c, DateParts& parts) {
    c.take('-');
    if (!c.peekDigits(2)) return false;
    parts.month = c.takeDigits(2);
    c.take('-');
    if (!c.peekDigits(2)) return false;
    parts.day = c.takeDigits(2);
    if (c.atEnd()) return true;

    if (!(c.peek(' ') || c.peek('T'))) return false;
    c.skip();
    if (!c.peekDigits(2)) return false;
    parts.hour = c.takeDigits(2);
    auto optionalTwoDigits = [&c](std::string_view& out) {
        Cursor probe = c;
        probe.take(':');
        if (!probe.peekDigits(2)) return false;
        out = probe.takeDigits(2);
        c = probe;
        return true;
    };
    if (optionalTwoDigits(parts.minute) && optionalTwoDigits(parts.second)) {
        if (c.peek('.') || c.peek(',')) {
            Cursor probe = c;
            probe.skip();
            std::string_view digits = probe.takeAllDigits();
            if (!digits.empty()) {
                parts.fraction = digits;
                c = probe;
            }
        }
    }
    if (c.atEnd()) return true;

    // Zone: " ?[zZ]" or " ?([-+])(\d\d)(?::?(\d\d))?", then the end.
    Cursor zone = c;
    zone.take(' ');
    if (zone.peek('z') || zone.peek('Z')) {
        zone.skip();
        parts.zone = true;
        return zone.atEnd();
    }
    if (!(zone.peek('+') || zone.peek('-'))) return false;
    parts.zoneSign = zone.current();
    zone.skip();
    if (!zone.peekDigits(2)) return false;
    parts.zoneHours = zone.takeDigits(2);
    Cursor minutes = zone;
    minutes.take(':');
    if (minutes.peekDigits(2)) {
        parts.zoneMinutes = minutes.takeDigits(2);
        zone = minutes;
    }
    parts.zone = true;
    return zone.atEnd();
}

std::optional<DateParts> matchDate(std::string_view text) {
    std::size_t signLength = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    // The year takes as many digits as it can (six down to four) that still let the rest match.
    for (std::size_t digits = 6; digits >= 4; --digits) {
        Cursor c(text, signLength);
        if (!c.peekDigits(digits)) continue;
        DateParts parts;
        c.takeDigits(digits);
        parts.year = text.substr(0, signLength + digits);
        if (matchAfterYear(c, parts)) return parts;
    }
    return std::nullopt;
}

// At most seven characters of ASCII digits with an optional sign: no overflow possible.
std::int64_t fieldValue(std::string_view digits) {
    if (digits.empty()) return 0;
    bool negative = digits[0] == '-';
    if (digits[0] == '+' || digits[0] == '-') digits.remove_prefix(1);
    std::int64_t value = 0;
    for (char c : digits) value = value * 10 + (c - '0');
    return negative ? -value : value;
}

// Only the first six digits of the fraction count, as microseconds.
std::int64_t fractionMicros(std::string_view digits) {
    std::int64_t value = 0;
    for (std::size_t i = 0; i < 6; ++i) value = value * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    return value;
}

// Any number of digits rounded to whole milliseconds, half up, as microseconds; 1,000,000 when
// they round up to the next second.
std::int64_t fractionMillisAsMicros(std::string_view digits) {
    std::int64_t millis = 0;
    for (std::size_t i = 0; i < 3; ++i) millis = millis * 10 + (i < digits.size() ? digits[i] - '0' : 0);
    if (digits.size() > 3 && digits[3] >= '5') ++millis;
    return millis * 1000;
}

std::string dateText(std::string_view text, std::int64_t (*fraction)(std::string_view)) {
    const std::optional<DateParts> parts = matchDate(text);
    if (!parts) throw core::FormatError(std::string(messages::kInvalidDateFormat));
    std::int64_t minute = fieldValue(parts->minute);
    if (parts->zoneSign != 0) {
        const std::int64_t sign = parts->zoneSign == '-' ? -1 : 1;
        minute -= sign * (fieldValue(parts->zoneHours) * 60 + fieldValue(parts->zoneMinutes));
    }
    const std::optional<std::int64_t> micros =
        core::civilToMicros(fieldValue(parts->year), fieldValue(parts->month), fieldValue(parts->day),
                            fieldValue(parts->hour), minute, fieldValue(parts->second),
                            fraction(parts->fraction));
    if (!micros) throw core::FormatError(std::string(messages::kTimeOutOfRange));
    return core::isoDateTimeText(*micros, parts->zone);
}

}  // namespace

std::string dateValueText(std::string_view text) { return dateText(text, fractionMicros); }

std::string dateValueTextToTheMillisecond(std::string_view text) { return dateText(text, fractionMillisAsMicros); }

std::string timeValueText(std::string_view text) {
    // LibreOffice writes a negative duration with a "-" before the "PT": the sign stays in front.
    if (text.size() > 3 && text.starts_with("-PT")) return "-" + timeValueText(text.substr(1));
    // Characters are code points.
    const std::size_t length = core::codePointCount(text);
    if (length < 3)
        throw core::RangeError(messages::timeValueTooShort(text));
    const std::size_t start = core::byteOffsetOfCodePoint(text, 2);
    const std::size_t end = core::byteOffsetOfCodePoint(text, length - 1);
    std::string out(text.substr(start, end - start));
    for (char& c : out)
        if (c == 'H' || c == 'M' || c == '|') c = ':';
    return out;
}

}  // namespace spreadsheet::ods
