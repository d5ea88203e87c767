/*
 * Checks the conversions between text and numbers in both directions: strict and tolerant parsing
 * of integers and doubles, the choice between the two kinds, and the texts written for them.
 * Tables of named cases feed the parameterized tests, and the expected value in a row also decides
 * whether the text must be accepted or rejected. Two loops over pseudo-random bit patterns then
 * look for doubles that the tables do not list. Parsing and writing check each other, since
 * written texts are read back and compared with the number they came from. The tests share
 * constants and one comparison helper but no mutable state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pkg_core/errors.hpp"
#include "pkg_core/numbers.hpp"

namespace {

// Taken from the limits because the magnitude 9223372036854775808 does not fit a signed 64-bit
// literal, so the minimum cannot be written as a minus sign before a number.
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The name becomes the end of the test's name through the lambda that closes the table, so it has
// to be unique there and made of characters GoogleTest accepts, which excludes spaces and hyphens.
struct IntCase {
    const char* name;
    const char* text;
    std::optional<std::int64_t> value;  // empty: not an integer literal
};

class ParseInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ParseInt, StrictAndTolerant) {
    const IntCase& c = GetParam();
    // Two empty optionals compare equal, so this one line covers rejected texts as well as
    // accepted ones. The branch below then holds the throwing parser to the same verdict.
    EXPECT_EQ(core::tryParseInt(c.text), c.value);
    if (c.value)
        EXPECT_EQ(core::parseInt(c.text), *c.value);
    else
        EXPECT_THROW(core::parseInt(c.text), core::FormatError);
}

// The sign applies to a magnitude, in hexadecimal too: "-0x8000000000000000" is the minimum, while
// the same digits without the minus are out of range and do not wrap to a negative number. Space
// is accepted around the literal but not within it or after the sign. The byte strings are split
// before "5" and "1" because a hexadecimal escape takes as many hexadecimal digits as follow it,
// so "\xA05" would be one escape.
INSTANTIATE_TEST_SUITE_P(
    Literals, ParseInt,
    ::testing::Values(IntCase{"Zero", "0", 0}, IntCase{"Plain", "42", 42}, IntCase{"Plus", "+42", 42},
                      IntCase{"Minus", "-42", -42}, IntCase{"MinusZero", "-0", 0},
                      IntCase{"LeadingZeros", "007", 7}, IntCase{"Hex", "0x1F", 31},
                      IntCase{"HexUpperDigits", "0xff", 255}, IntCase{"HexCapitalX", "0XFF", 255},
                      IntCase{"NegativeHex", "-0x10", -16}, IntCase{"PlusHex", "+0x10", 16},
                      IntCase{"SurroundingSpaces", " \t12\n ", 12},
                      IntCase{"NoBreakSpaceAround", "\xC2\xA0" "5\xE3\x80\x80", 5},
                      IntCase{"Max", "9223372036854775807", kMax},
                      IntCase{"Min", "-9223372036854775808", kMin},
                      IntCase{"HexMax", "0x7FFFFFFFFFFFFFFF", kMax},
                      IntCase{"HexMin", "-0x8000000000000000", kMin},
                      IntCase{"OverflowByOne", "9223372036854775808", std::nullopt},
                      IntCase{"UnderflowByOne", "-9223372036854775809", std::nullopt},
                      IntCase{"FarOverflow", "123456789012345678901234567890", std::nullopt},
                      IntCase{"HexOverflow", "0x10000000000000000", std::nullopt},
                      IntCase{"HexTopBit", "0x8000000000000000", std::nullopt},
                      IntCase{"Empty", "", std::nullopt}, IntCase{"OnlySpaces", "   ", std::nullopt},
                      IntCase{"OnlySign", "-", std::nullopt}, IntCase{"DoubleSign", "--1", std::nullopt},
                      IntCase{"SignAfterSpaceInside", "- 1", std::nullopt},
                      IntCase{"InnerSpace", "1 2", std::nullopt}, IntCase{"Fraction", "1.0", std::nullopt},
                      IntCase{"Exponent", "1e3", std::nullopt}, IntCase{"TrailingJunk", "12a", std::nullopt},
                      IntCase{"HexWithoutDigits", "0x", std::nullopt},
                      IntCase{"HexBadDigit", "0x1G", std::nullopt},
                      IntCase{"SignAfterHexPrefix", "0x-1", std::nullopt},
                      IntCase{"Underscore", "1_000", std::nullopt},
                      IntCase{"ArabicIndicDigit", "\xD9\xA1", std::nullopt},
                      IntCase{"ZeroWidthSpaceIsNotWhiteSpace", "\xE2\x80\x8B" "1", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// Shares its name with the fixture without clashing: the parameterized tests run as suite
// "Literals/ParseInt", this one as plain "ParseInt".
TEST(ParseInt, ErrorCarriesTheText) {
    try {
        core::parseInt("12a");
        // Without this a parser that returned normally would skip the handler and the test would
        // pass.
        FAIL() << "no error";
    } catch (const core::FormatError& e) {
        // Looks for the offending text anywhere in the message, which leaves the rest of the
        // wording free to change.
        EXPECT_NE(e.message().find("12a"), std::string::npos) << e.message();
    }
}

// An empty value means that the text must be rejected. Overflow is no reason for that here, unlike
// with integers: "1e400" expects infinity.
struct DoubleCase {
    const char* name;
    const char* text;
    std::optional<double> value;  // NaN compared as NaN
};

class ParseDouble : public ::testing::TestWithParam<DoubleCase> {};

// Plain equality is wrong twice for doubles: NaN differs from itself, and -0.0 equals 0.0. NaN is
// therefore tested by kind, and the sign bit is compared separately, so that "-1e-400" has to give
// -0.0 and a result of 0.0 fails.
void expectSameDouble(double actual, double expected) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << actual;
    } else {
        EXPECT_EQ(actual, expected);
        EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << actual;
    }
}

TEST_P(ParseDouble, StrictAndTolerant) {
    const DoubleCase& c = GetParam();
    const std::optional<double> tolerant = core::tryParseDouble(c.text);
    // Compares presence only, because whole optionals holding NaN would never be equal. It must be
    // an ASSERT: the test has to stop here before an empty optional is dereferenced below.
    ASSERT_EQ(tolerant.has_value(), c.value.has_value());
    if (!c.value) {
        EXPECT_THROW(core::parseDouble(c.text), core::FormatError);
        return;
    }
    expectSameDouble(*tolerant, *c.value);
    expectSameDouble(core::parseDouble(c.text), *c.value);
}

// Out-of-range texts are still valid literals and go to infinity or to a zero of the same sign.
// The special words are matched exactly: "Infinity" may carry a sign, "NaN" may not, and other
// spellings are rejected. A point needs a digit on at least one side. In "0e999999999999999999999"
// the exponent itself exceeds 64 bits, yet the zero before it has to keep the result at zero.
INSTANTIATE_TEST_SUITE_P(
    Literals, ParseDouble,
    ::testing::Values(
        DoubleCase{"Integer", "5", 5.0}, DoubleCase{"Fraction", "2.25", 2.25},
        DoubleCase{"LeadingPoint", ".5", 0.5}, DoubleCase{"TrailingPoint", "5.", 5.0},
        DoubleCase{"NegativeLeadingPoint", "-.5", -0.5}, DoubleCase{"Exponent", "1e5", 1e5},
        DoubleCase{"CapitalExponent", "1E5", 1e5}, DoubleCase{"SignedExponent", "2.5e-3", 2.5e-3},
        DoubleCase{"PlusExponent", "1e+2", 100.0}, DoubleCase{"PointExponent", "5.e1", 50.0},
        DoubleCase{"MinusZero", "-0", -0.0}, DoubleCase{"MinusZeroFraction", "-0.0", -0.0},
        DoubleCase{"Spaces", "  3.5\t", 3.5}, DoubleCase{"NaN", "NaN", std::numeric_limits<double>::quiet_NaN()},
        DoubleCase{"Infinity", "Infinity", kInf}, DoubleCase{"PlusInfinity", "+Infinity", kInf},
        DoubleCase{"MinusInfinity", "-Infinity", -kInf},
        DoubleCase{"Max", "1.7976931348623157e308", std::numeric_limits<double>::max()},
        DoubleCase{"Subnormal", "5e-324", 5e-324},
        DoubleCase{"OverflowToInfinity", "1e400", kInf}, DoubleCase{"NegativeOverflow", "-1e400", -kInf},
        DoubleCase{"UnderflowToZero", "1e-400", 0.0}, DoubleCase{"NegativeUnderflow", "-1e-400", -0.0},
        // Many digits without an exponent can be out of range both ways.
        DoubleCase{"LongFractionUnderflows",
                   "0.0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "00000000000000000000000000000000000000000000000000000001",
                   0.0},
        DoubleCase{"LongMantissaWithNegativeExponentOverflows",
                   "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "0000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
                   "00000000000000000000000000000000000000000000000000000000e-10",
                   kInf},
        DoubleCase{"HugeZeroExponent", "0e999999999999999999999", 0.0},
        DoubleCase{"Empty", "", std::nullopt}, DoubleCase{"Point", ".", std::nullopt},
        DoubleCase{"OnlyExponent", "e5", std::nullopt}, DoubleCase{"MissingExponentDigits", "1e", std::nullopt},
        DoubleCase{"Hex", "0x10", std::nullopt}, DoubleCase{"HexFloat", "0x1p3", std::nullopt},
        DoubleCase{"LowerNan", "nan", std::nullopt}, DoubleCase{"SignedNaN", "-NaN", std::nullopt},
        DoubleCase{"Inf", "inf", std::nullopt}, DoubleCase{"LowerInfinity", "infinity", std::nullopt},
        DoubleCase{"Comma", "1,5", std::nullopt}, DoubleCase{"TrailingJunk", "1.5x", std::nullopt},
        DoubleCase{"DoubleSign", "+-1", std::nullopt}, DoubleCase{"TwoPoints", "1.2.3", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The kind matters as much as the value: "12" must give an integer and "12.0" a double. The text
// 9223372036854775808 is one above the largest integer, and as 2 to the power 63 it is exact as a
// double, so equality is a fair test.
TEST(ParseNum, IntegerWhenIntegerLiteralElseDouble) {
    struct Case {
        const char* text;
        core::Number value;
    } cases[] = {
        {"12", std::int64_t{12}},
        {" -0x10 ", std::int64_t{-16}},
        {"12.0", 12.0},
        {"1e3", 1000.0},
        {".5", 0.5},
        {"-Infinity", -kInf},
        // Beyond 64 bits an integer text is read as a floating-point literal.
        {"9223372036854775808", 9223372036854775808.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const core::Number n = core::parseNum(c.text);
        // Checked before the value so that a wrong kind is reported as such and not as two numbers
        // that may look alike.
        ASSERT_EQ(n.index(), c.value.index());
        EXPECT_EQ(n, c.value);
    }
    // Kept out of the table because NaN would fail the equality there. The get throws if an
    // integer comes back.
    EXPECT_TRUE(std::isnan(std::get<double>(core::parseNum("NaN"))));
    // Texts that are neither kind of literal. "0x1.8" shows that a hexadecimal prefix does not
    // lead to a floating-point reading.
    for (const char* bad : {"", "abc", "0x", "1e", "0x1.8", "- 1"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(core::parseNum(bad), core::FormatError);
    }
}

struct TextCase {
    const char* name;
    double value;
    const char* text;
};

class DoubleText : public ::testing::TestWithParam<TextCase> {};

// Tests the exact characters first, then that they read back to the same double, including the
// sign of zero.
TEST_P(DoubleText, ShortestRoundTrip) {
    const std::string text = core::doubleText(GetParam().value);
    EXPECT_EQ(text, GetParam().text);
    if (!std::isnan(GetParam().value)) expectSameDouble(core::parseDouble(text), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DoubleText,
    ::testing::Values(TextCase{"Integral", 5.0, "5.0"}, TextCase{"NegativeIntegral", -12.0, "-12.0"},
                      TextCase{"Zero", 0.0, "0.0"}, TextCase{"NegativeZero", -0.0, "-0.0"},
                      TextCase{"Fraction", 2.5, "2.5"}, TextCase{"Sum", 0.1 + 0.2, "0.30000000000000004"},
                      TextCase{"Third", 1.0 / 3.0, "0.3333333333333333"},
                      TextCase{"SmallestDecimal", 0.000001, "0.000001"},
                      TextCase{"SmallDecimal", 0.0000015, "0.0000015"},
                      TextCase{"BelowDecimal", 1e-7, "1e-7"}, TextCase{"ExponentWithPoint", 1.5e-7, "1.5e-7"},
                      TextCase{"JustBelowDecimal", 9.99e-7, "9.99e-7"},
                      TextCase{"NegativeExponentForm", -1.5e-7, "-1.5e-7"},
                      TextCase{"LargeDecimal", 1e20, "100000000000000000000.0"},
                      TextCase{"LargestDecimal", 999999999999999900000.0, "999999999999999900000.0"},
                      TextCase{"LargeShortestDigits", 123456789012345678901.0, "123456789012345680000.0"},
                      TextCase{"NegativeLarge", -4.35e20, "-435000000000000000000.0"},
                      TextCase{"FirstExponent", 1e21, "1e+21"},
                      TextCase{"SmallExponent", 1.23e-18, "1.23e-18"},
                      TextCase{"ThreeDigitExponent", 1.5e300, "1.5e+300"}, TextCase{"LargeExponent", 1.2345e25, "1.2345e+25"},
                      TextCase{"Max", std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
                      TextCase{"MinSubnormal", 5e-324, "5e-324"},
                      TextCase{"Precise", 123456.789, "123456.789"},
                      TextCase{"TwoToThe53", 9007199254740992.0, "9007199254740992.0"},
                      TextCase{"NaN", std::numeric_limits<double>::quiet_NaN(), "NaN"},
                      TextCase{"Infinity", kInf, "Infinity"}, TextCase{"MinusInfinity", -kInf, "-Infinity"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DoubleText, RandomBitPatternsReadBack) {
    // Shortest digits must still identify the value exactly, in every layout.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    // The fixed seed makes each run test the same values, so a failure can be repeated. Random
    // bits, unlike random numbers from a range, spread over the whole span of exponents.
    for (int i = 0; i < 20000; ++i) {
        // A xorshift step: each shift works on the result of the one before. The state must not
        // start at zero, because zero would stay zero.
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        double value;
        // Copies the bits unchanged. A cast of the integer would convert its numeric value
        // instead.
        std::memcpy(&value, &state, sizeof value);
        if (std::isnan(value)) continue;
        const std::string text = core::doubleText(value);
        ASSERT_EQ(core::parseDouble(text), value) << text;
        const std::string scaled = core::doubleText(value / std::pow(2.0, 1000 + i % 100));
        // Compares text with text: reading and writing again must give the same characters, so the
        // layout is stable too.
        ASSERT_EQ(core::doubleText(core::parseDouble(scaled)), scaled);
    }
}

// The texts are those LibreOffice stores for the same numbers when it saves a sheet as ODS.
TEST(ShownDigits, RoundTheWrittenDigitsToFifteen) {
    // Rounding works on the shortest written digits, not on the exact binary value:
    // 7.907439150008065 has sixteen, and dropping the final 5 raises the digit before it from 6 to
    // 7. Zeros before the first nonzero digit do not count towards the fifteen. The largest double
    // keeps all seventeen digits, since rounding it up to 1.79769313486232e308 would pass the
    // range of a double.
    const std::vector<std::pair<double, const char*>> cases = {
        {0.1 + 0.2, "0.3"},
        {44333.92000000001, "44333.92"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {51.812000000000005, "51.812"},
        {-51.812000000000005, "-51.812"},
        {1234567890.1234567, "1234567890.12346"},
        {4.9999999999999991, "5.0"},
        {0.000123456789012345678, "0.000123456789012346"},
        // Half away from zero, of the written digits: 7.907439150008065 lies a hair below them.
        {100000000000000.5, "100000000000001.0"},
        {100000000000001.5, "100000000000002.0"},
        {7.907439150008065, "7.90743915000807"},
        {6.748906828836075, "6.74890682883608"},
        // Nines carry into a new first digit, and the layout follows the rounded value.
        {9.999999999999999e22, "1e+23"},
        {0.9999999999999999, "1.0"},
        {999999999999999.9, "1000000000000000.0"},
        {2.5000000000000004e-300, "2.5e-300"},
        {1.2345678901234567e-7, "1.23456789012346e-7"},
        // Fifteen digits and fewer stay as they are, exponent forms included.
        {123456789012345.0, "123456789012345.0"},
        {0.123456789012345, "0.123456789012345"},
        {1e21, "1e+21"},
        {1.5e-7, "1.5e-7"},
        {5e-324, "5e-324"},
        {-0.0, "-0.0"},
        {0.0, "0.0"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
        // Nothing larger than the largest double.
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        // Rounding then writing, and the single call below, must give the same text, so a change
        // to one has to be matched in the other.
        EXPECT_EQ(core::doubleText(core::roundToShownDigits(value)), text);
        EXPECT_EQ(core::shownDoubleText(value), text);
    }
    EXPECT_TRUE(std::isnan(core::roundToShownDigits(std::numeric_limits<double>::quiet_NaN())));
}

TEST(ShownDigits, AtMostFifteenDigitsThatReadBackToTheRoundedValue) {
    std::uint64_t state = 0x2545F4914F6CDD1DULL;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        double value;
        std::memcpy(&value, &state, sizeof value);
        // NaN would fail the equality below, and infinity has no digits to count.
        if (!std::isfinite(value)) continue;
        const double rounded = core::roundToShownDigits(value);
        const std::string text = core::doubleText(rounded);
        ASSERT_EQ(core::parseDouble(text), rounded) << text;
        std::string digits;
        // Stops at the exponent, whose digits say nothing about precision.
        for (std::size_t p = 0; p < text.size() && text[p] != 'e'; ++p)
            if (text[p] >= '0' && text[p] <= '9') digits += text[p];
        // Zeros at either end only place the point. "0.000123456789012346" collects four leading
        // zeros, and without them exactly fifteen digits remain.
        digits.erase(0, digits.find_first_not_of('0'));
        // For a zero the string is already empty here: the search finds nothing, adding one to
        // npos wraps to 0, and the erase is harmless.
        digits.erase(digits.find_last_not_of('0') + 1);
        ASSERT_LE(digits.size(), 15u) << text;
        // Rounding an already rounded value must change nothing, or a number would drift each time
        // it is passed through.
        ASSERT_EQ(core::roundToShownDigits(rounded), rounded) << text;
        ASSERT_EQ(core::shownDoubleText(value), text);
    }
}

TEST(IntText, DecimalWithoutGrouping) {
    EXPECT_EQ(core::intText(0), "0");
    EXPECT_EQ(core::intText(1234567), "1234567");
    EXPECT_EQ(core::intText(-5), "-5");
    // The minimum has no positive counterpart in 64 bits, so writing it by negating first would
    // overflow.
    EXPECT_EQ(core::intText(kMin), "-9223372036854775808");
    EXPECT_EQ(core::intText(kMax), "9223372036854775807");
    // The text keeps the kind: 7 and 7.0 are written differently, and parseNum reads a text with
    // ".0" as a double again.
    EXPECT_EQ(core::numberText(core::Number{std::int64_t{7}}), "7");
    EXPECT_EQ(core::numberText(core::Number{7.0}), "7.0");
}

}  // namespace
