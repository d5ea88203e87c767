#include "pkg_core/numbers.hpp"

#include <fast_float/fast_float.h>
#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "pkg_core/errors.hpp"
#include "pkg_core/text.hpp"

namespace core {
namespace {

bool isDigit(char c) noexcept { return c >= '0' && c <= '9'; }

int hexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Takes an optional sign, then decimal digits or 0x and hex digits, so "-0x10" gives -16. The
// magnitude is gathered unsigned and the sign applied last.
std::optional<std::int64_t> parseIntImpl(std::string_view text) noexcept {
    std::string_view s = trimView(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Blank text and a lone sign end here.
    if (s.empty()) return std::nullopt;
    // Magnitudes up to 2^63 so that the most negative value still parses.
    constexpr unsigned __int128 limit = static_cast<unsigned __int128>(1) << 63;
    // The limit is checked after each digit, so the value can pass it by one step; 128 bits hold
    // 2^63 * 16 + 15 without wrapping.
    unsigned __int128 value = 0;
    // A bare "0x" is too short for this branch and fails in the decimal one at the 'x'.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        for (char c : s.substr(2)) {
            int v = hexValue(c);
            if (v < 0) return std::nullopt;
            value = value * 16 + static_cast<unsigned>(v);
            if (value > limit) return std::nullopt;
        }
    } else {
        for (char c : s) {
            if (!isDigit(c)) return std::nullopt;
            value = value * 10 + static_cast<unsigned>(c - '0');
            if (value > limit) return std::nullopt;
        }
    }
    if (negative) {
        // 2^63 has no positive int64_t to negate, so "-9223372036854775808" is answered directly.
        if (value == limit) return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(value);
    }
    if (value == limit) return std::nullopt;
    return static_cast<std::int64_t>(value);
}

// Power of ten of the leading non-zero digit of a well-formed unsigned decimal literal, saturated;
// decides whether an out-of-range literal overflowed or underflowed ("0.000...1" without an
// exponent underflows, "1000...0e-10" with one may overflow).
std::int64_t decimalExponent(std::string_view body) noexcept {
    // Keeps a very long exponent from overflowing: the cap times ten plus a digit still fits in 64
    // bits.
    constexpr std::int64_t kSaturate = std::int64_t{1} << 40;
    // A failed search gives npos, the largest size, so the minimum turns it into the end of the
    // text.
    const std::size_t e = std::min(body.find_first_of("eE"), body.size());
    const std::string_view mantissa = body.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t lead = mantissa.find_first_of("123456789");
    if (lead == std::string_view::npos) return std::numeric_limits<std::int64_t>::min();  // zero
    // "1234.5" has its lead at 0 and its point at 4, giving 3; "0.05" has them at 3 and 1, giving
    // -2.
    std::int64_t exponent = lead < point ? static_cast<std::int64_t>(point - lead - 1)
                                         : -static_cast<std::int64_t>(lead - point);
    std::int64_t written = 0;
    bool negative = false;
    // Without an exponent this lies past the end, so the loop is skipped and the written exponent
    // stays 0.
    std::size_t i = e + 1;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
    for (; i < body.size(); ++i) written = std::min(kSaturate, written * 10 + (body[i] - '0'));
    return exponent + (negative ? -written : written);
}

// Accepts [+-]?(digits[.digits?] | .digits)([eE][+-]?digits)?, "NaN", and [+-]?"Infinity".
std::optional<double> parseDoubleImpl(std::string_view text) noexcept {
    std::string_view s = trimView(text);
    if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
    bool negative = false;
    std::string_view body = s;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body == "Infinity")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    // The grammar is checked by hand first because fast_float also accepts spellings such as "inf"
    // and "nan", which must be refused here.
    std::size_t i = 0, intDigits = 0, fracDigits = 0;
    while (i < body.size() && isDigit(body[i])) ++i, ++intDigits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && isDigit(body[i])) ++i, ++fracDigits;
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." does not.
    if (intDigits + fracDigits == 0) return std::nullopt;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
        std::size_t expDigits = 0;
        while (i < body.size() && isDigit(body[i])) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != body.size()) return std::nullopt;
    double value = 0;
    // The body carries no sign, as from_chars takes no leading plus; the sign returns at the end,
    // so "-0.0" keeps its negative zero.
    auto [end, ec] = fast_float::from_chars(body.data(), body.data() + body.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as zero, as in every JavaScript-like reader
        // (newer fast_float versions report the range; older ones give infinity or zero).
        value = decimalExponent(body) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    } else if (ec != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace

std::int64_t parseInt(std::string_view text) {
    if (auto v = parseIntImpl(text)) return *v;
    throw FormatError("Not an integer: '" + std::string(text) + "'");
}

std::optional<std::int64_t> tryParseInt(std::string_view text) noexcept { return parseIntImpl(text); }

double parseDouble(std::string_view text) {
    if (auto v = parseDoubleImpl(text)) return *v;
    throw FormatError("Not a number: '" + std::string(text) + "'");
}

std::optional<double> tryParseDouble(std::string_view text) noexcept { return parseDoubleImpl(text); }

Number parseNum(std::string_view text) {
    // Integers go first, so "5" stays an integer and "5.0" becomes a double. A decimal integer
    // outside the 64-bit range also ends up as a double, with that type's precision.
    if (auto i = parseIntImpl(text)) return *i;
    if (auto d = parseDoubleImpl(text)) return *d;
    throw FormatError("Not a number: '" + std::string(text) + "'");
}

std::string intText(std::int64_t value) {
    // The longest value, the most negative one, takes 20 characters. No terminating zero is
    // written, hence the explicit end.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

namespace {

// The shortest digits that read back to a finite, non-zero magnitude, without leading or
// trailing zeros, and the power of ten of the first digit.
struct ShortestDigits {
    std::string digits;
    int exponent = 0;
};

ShortestDigits shortestDigits(double magnitude) {
    // fmt gives the shortest digits that read back to the same value, as "123.45", "100" or
    // "1.5e-07"; take the digits and the exponent out of that.
    char buf[64];
    const auto written = fmt::format_to_n(buf, sizeof buf, "{}", magnitude);
    const std::string_view shortest(buf, written.size);
    const std::size_t e = std::min(shortest.find('e'), shortest.size());
    const std::string_view mantissa = shortest.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    ShortestDigits out;
    for (char c : mantissa)
        if (c != '.') out.digits += c;
    out.exponent = static_cast<int>(point) - 1;
    if (e < shortest.size()) {
        const char* from = shortest.data() + e + 1;
        if (*from == '+') ++from;
        int written_exponent = 0;
        std::from_chars(from, shortest.data() + shortest.size(), written_exponent);
        out.exponent += written_exponent;
    }
    // "0.001" has leading zeros and "100" trailing ones that are no part of the digits.
    const std::size_t lead = out.digits.find_first_not_of('0');
    out.exponent -= static_cast<int>(lead);
    out.digits.erase(0, lead);
    out.digits.erase(out.digits.find_last_not_of('0') + 1);
    return out;
}

// `shortest` of `value` rounded to kShownDigits digits, half away from zero, read back as a
// double; the value itself when it has no more digits or the rounding leaves the range.
double roundedValue(double value, ShortestDigits shortest) {
    std::string& digits = shortest.digits;
    if (digits.size() <= static_cast<std::size_t>(kShownDigits)) return value;
    // The written digits are rounded, as the office programs round them; not the binary value,
    // whose exact expansion may lie a hair on the other side of a half.
    const bool up = digits[kShownDigits] >= '5';
    digits.resize(kShownDigits);
    if (up) {
        std::size_t i = digits.size();
        while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
        if (i == 0) {
            digits.insert(digits.begin(), '1');
            ++shortest.exponent;
        } else {
            ++digits[i - 1];
        }
    }
    const std::string text = (value < 0 ? "-0." : "0.") + digits + "e" + std::to_string(shortest.exponent + 1);
    double rounded = 0;
    const auto [end, ec] = fast_float::from_chars(text.data(), text.data() + text.size(), rounded);
    // The largest doubles round up beyond the range: they keep their value.
    if (ec != std::errc() || !std::isfinite(rounded)) return value;
    return rounded;
}

// The number text of a finite, non-zero value from its shortest digits.
std::string layout(bool negative, const ShortestDigits& shortest) {
    const std::string& digits = shortest.digits;
    const int exponent = shortest.exponent;
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // position of the decimal point after the first n digits
    std::string out = negative ? "-" : "";
    if (n >= k && n <= 21) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
        out += ".0";
    } else if (n > 0 && n <= 21) {
        out += digits.substr(0, static_cast<std::size_t>(n));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(n));
    } else if (n > -6 && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += exponent < 0 ? '-' : '+';
        out += std::to_string(exponent < 0 ? -exponent : exponent);
    }
    return out;
}

}  // namespace

double roundToShownDigits(double value) {
    if (!std::isfinite(value) || value == 0) return value;
    return roundedValue(value, shortestDigits(std::fabs(value)));
}

std::string doubleText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    return layout(value < 0, shortestDigits(std::fabs(value)));
}

std::string shownDoubleText(double value) {
    if (!std::isfinite(value) || value == 0) return doubleText(value);
    // The digits are found once for the usual number, which has no more than are shown.
    ShortestDigits shortest = shortestDigits(std::fabs(value));
    if (shortest.digits.size() > static_cast<std::size_t>(kShownDigits))
        shortest = shortestDigits(std::fabs(roundedValue(value, std::move(shortest))));
    return layout(value < 0, shortest);
}

std::string numberText(const Number& value) {
    // The integer form has no point or exponent, while a finite double has one or the other, so
    // parseNum restores the same alternative.
    if (const auto* i = std::get_if<std::int64_t>(&value)) return intText(*i);
    return doubleText(std::get<double>(value));
}

}  // namespace core
