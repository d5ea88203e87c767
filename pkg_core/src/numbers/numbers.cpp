#include "pkg_core/numbers.hpp"

#include <charconv>
#include <cmath>
#include <cstring>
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

std::optional<std::int64_t> parseIntImpl(std::string_view text) noexcept {
    std::string_view s = trimView(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return std::nullopt;
    // Magnitudes up to 2^63 so that the most negative value still parses.
    constexpr unsigned __int128 limit = static_cast<unsigned __int128>(1) << 63;
    unsigned __int128 value = 0;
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
        if (value == limit) return std::numeric_limits<std::int64_t>::min();
        return -static_cast<std::int64_t>(value);
    }
    if (value == limit) return std::nullopt;
    return static_cast<std::int64_t>(value);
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
    std::size_t i = 0, intDigits = 0, fracDigits = 0;
    while (i < body.size() && isDigit(body[i])) ++i, ++intDigits;
    if (i < body.size() && body[i] == '.') {
        ++i;
        while (i < body.size() && isDigit(body[i])) ++i, ++fracDigits;
    }
    if (intDigits + fracDigits == 0) return std::nullopt;
    bool exponentNegative = false;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        ++i;
        if (i < body.size() && (body[i] == '+' || body[i] == '-')) exponentNegative = body[i++] == '-';
        std::size_t expDigits = 0;
        while (i < body.size() && isDigit(body[i])) ++i, ++expDigits;
        if (expDigits == 0) return std::nullopt;
    }
    if (i != body.size()) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Overflow reads as infinity, underflow as zero, as in every JavaScript-like reader.
        bool hasNonZeroDigit = body.find_first_of("123456789") < body.find_first_of("eE");
        value = (!hasNonZeroDigit || exponentNegative) ? 0.0 : std::numeric_limits<double>::infinity();
    } else if (ec != std::errc() || end != body.data() + body.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace

std::int64_t parseInt(std::string_view text) {
    if (auto v = parseIntImpl(text)) return *v;
    throw FormatError("Invalid radix-10 number (at character 1)\n" + std::string(text));
}

std::optional<std::int64_t> tryParseInt(std::string_view text) noexcept { return parseIntImpl(text); }

double parseDouble(std::string_view text) {
    if (auto v = parseDoubleImpl(text)) return *v;
    throw FormatError("Invalid double\n" + std::string(text));
}

std::optional<double> tryParseDouble(std::string_view text) noexcept { return parseDoubleImpl(text); }

Number parseNum(std::string_view text) {
    if (auto i = parseIntImpl(text)) return *i;
    if (auto d = parseDoubleImpl(text)) return *d;
    throw FormatError("Invalid number\n" + std::string(text));
}

std::string intText(std::int64_t value) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

std::string doubleText(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
    char buf[64];
    double magnitude = std::fabs(value);
    if (magnitude >= 1e-6 && magnitude < 1e21) {
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        std::string out(buf, end);
        if (out.find('.') == std::string::npos) out += ".0";
        return out;
    }
    // Shortest digits in exponent form, then the exponent as "e+21" / "e-7".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(end - buf));
    std::size_t e = sci.find('e');
    std::string out(sci.substr(0, e));
    char sign = sci[e + 1];
    std::string_view digits = sci.substr(e + 2);
    while (digits.size() > 1 && digits[0] == '0') digits.remove_prefix(1);
    out += 'e';
    out += sign == '-' ? '-' : '+';
    out += digits;
    return out;
}

std::string numberText(const Number& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return intText(*i);
    return doubleText(std::get<double>(value));
}

}  // namespace core
