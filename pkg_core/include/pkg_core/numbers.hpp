#pragma once
// Integer and number parsing, and the text form of numbers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace core {

using Number = std::variant<std::int64_t, double>;

// Surrounding white space ignored; an optionally signed run of decimal digits, or a hexadecimal
// literal with "0x" (after the sign). Anything else, or a value outside 64 bits, is a FormatError.
std::int64_t parseInt(std::string_view text);
std::optional<std::int64_t> tryParseInt(std::string_view text) noexcept;

// Surrounding white space ignored; decimal digits with optional fraction and exponent, "NaN",
// or "Infinity" with an optional sign. No hexadecimal. FormatError otherwise.
double parseDouble(std::string_view text);
std::optional<double> tryParseDouble(std::string_view text) noexcept;

// An integer when the text is an integer literal, else a floating-point literal, else FormatError.
Number parseNum(std::string_view text);

// The significant digits a spreadsheet program shows, stores and exports of a number.
inline constexpr int kShownDigits = 15;
// The value nearest to the shortest digits of `value` rounded, half away from zero, to
// kShownDigits significant digits: 0.30000000000000004 gives 0.3, 1/3 gives 0.333333333333333.
// A value with kShownDigits digits or fewer, zero, NaN and the infinities are returned as they are.
double roundToShownDigits(double value);

// "-12", no grouping.
std::string intText(std::int64_t value);
// Shortest round-trip digits; "5.0", "0.001", "1e+21", "1.5e-7", "-0.0", "NaN", "-Infinity".
std::string doubleText(double value);
// doubleText(roundToShownDigits(value)): a workbook's number as the office programs show it.
std::string shownDoubleText(double value);
std::string numberText(const Number& value);

}  // namespace core
