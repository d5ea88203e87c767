/*
 * Pins down the text that ODS date and time values turn into, and the errors raised for values
 * that cannot be read. Two parameterised suites feed dateValueText one value per test: one
 * compares the resulting text, the other the message of the FormatError. The remaining tests loop
 * over local tables for dateValueTextToTheMillisecond, which rounds where dateValueText cuts, and
 * for timeValueText, which works on characters rather than on a parsed duration. The tests share
 * no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "decoder/ods/ods_date_time.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/messages.hpp"

using spreadsheet::ods::dateValueText;
using spreadsheet::ods::timeValueText;

namespace {

struct DateCase {
    const char* name;
    const char* input;
    const char* expected;
};

class OdsDateValue : public testing::TestWithParam<DateCase> {};

TEST_P(OdsDateValue, WritesIsoDateTimeText) { EXPECT_EQ(dateValueText(GetParam().input), GetParam().expected); }

// An offset is subtracted to reach UTC: 23:45 at -0130 becomes 01:15 on the next day, and the
// result ends in Z. A value without a zone gets no Z. Parts beyond their range carry over, so
// month 13 of 2024 is January 2025. The nine digits of 202403011 cannot be a four-digit year plus
// month and day, so they read as year 20240, month 30, day 11, which is June 20242. The range is
// checked after the offset, as the last case shows.
INSTANTIATE_TEST_SUITE_P(
    Forms, OdsDateValue,
    testing::Values(
        DateCase{"DateOnly", "2024-03-01", "2024-03-01T00:00:00.000"},
        DateCase{"DateTime", "2024-03-01T13:45:00", "2024-03-01T13:45:00.000"},
        DateCase{"HalfSecond", "2024-03-01T13:45:00.5", "2024-03-01T13:45:00.500"},
        DateCase{"CommaFraction", "2024-03-01T13:45:00,25", "2024-03-01T13:45:00.250"},
        DateCase{"MicrosFromFirstSixDigits", "2024-03-01T13:45:00.1234567", "2024-03-01T13:45:00.123456"},
        DateCase{"SpaceSeparator", "2024-03-01 13:45", "2024-03-01T13:45:00.000"},
        DateCase{"HourOnly", "2024-03-01T13", "2024-03-01T13:00:00.000"},
        DateCase{"Compact", "20240301T134501", "2024-03-01T13:45:01.000"},
        DateCase{"CompactDateOnly", "20240301", "2024-03-01T00:00:00.000"},
        // The year takes five digits when that is the only way the rest can match.
        DateCase{"FiveDigitYearBacktracked", "202403011", "+020242-06-11T00:00:00.000"},
        DateCase{"SignedSixDigitYear", "+002024-03-01", "2024-03-01T00:00:00.000"},
        DateCase{"NegativeYear", "-0001-12-31", "-0001-12-31T00:00:00.000"},
        DateCase{"UtcZ", "2024-03-01T13:45:00Z", "2024-03-01T13:45:00.000Z"},
        DateCase{"UtcLowerZWithSpace", "2024-03-01T13:45 z", "2024-03-01T13:45:00.000Z"},
        DateCase{"PositiveOffset", "2024-03-01T13:45:00+01:00", "2024-03-01T12:45:00.000Z"},
        DateCase{"NegativeOffsetCompact", "2024-03-01T23:45:00-0130", "2024-03-02T01:15:00.000Z"},
        DateCase{"OffsetHoursOnly", "2024-03-01T00:30+05", "2024-02-29T19:30:00.000Z"},
        DateCase{"OffsetAfterSpace", "2024-03-01T12:00 +02:00", "2024-03-01T10:00:00.000Z"},
        DateCase{"MonthCarriesOver", "2024-13-01", "2025-01-01T00:00:00.000"},
        DateCase{"DayCarriesOver", "2024-01-32", "2024-02-01T00:00:00.000"},
        DateCase{"HourCarriesOver", "2024-02-28T24:00", "2024-02-29T00:00:00.000"},
        DateCase{"MinuteAndSecondCarryOver", "2023-12-31T23:59:60", "2024-01-01T00:00:00.000"},
        DateCase{"MonthZero", "2024-00-10", "2023-12-10T00:00:00.000"},
        DateCase{"LastRepresentableMoment", "+275760-09-13T00:00:00Z", "+275760-09-13T00:00:00.000Z"},
        DateCase{"OffsetBringsBackInRange", "+275760-09-13T01:00:00+01:00", "+275760-09-13T00:00:00.000Z"}),
    [](const testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });

struct BadDateCase {
    const char* name;
    const char* input;
    const char* message;
};

class OdsBadDateValue : public testing::TestWithParam<BadDateCase> {};

// FAIL is reached only when the call returns without an error. An exception of another type
// escapes the handler, and GoogleTest then fails the test too.
TEST_P(OdsBadDateValue, FailsWithFormatError) {
    try {
        dateValueText(GetParam().input);
        FAIL() << "no error for " << GetParam().input;
    } catch (const core::FormatError& error) {
        EXPECT_EQ(error.message(), GetParam().message);
    }
}

// The case structs hold plain pointers, so the length is dropped here and the comparison relies on
// a null character ending the message.
constexpr const char* kInvalid = spreadsheet::messages::kInvalidDateFormat.data();
constexpr const char* kOutOfRange = spreadsheet::messages::kTimeOutOfRange.data();

// Text that does not fit the grammar gets one message, well-formed dates outside the range the
// other. Both edges are tested closely: one millisecond past the last moment, and one second
// before midnight of -271821-04-20, where the range begins. The line feed case checks that the
// match must reach the very end of the text.
INSTANTIATE_TEST_SUITE_P(
    Errors, OdsBadDateValue,
    testing::Values(BadDateCase{"Empty", "", kInvalid}, BadDateCase{"OneDigitMonth", "2024-3-01", kInvalid},
                    BadDateCase{"TwoDigitYear", "24-03-01", kInvalid},
                    BadDateCase{"SevenDigitYear", "1234567-03-01", kInvalid},
                    BadDateCase{"SeparatorWithoutHour", "2024-03-01T", kInvalid},
                    BadDateCase{"OneDigitHour", "2024-03-01T1", kInvalid},
                    BadDateCase{"FractionWithoutDigits", "2024-03-01T13:45:00.", kInvalid},
                    BadDateCase{"FractionWithoutSeconds", "2024-03-01T13:45.5", kInvalid},
                    BadDateCase{"OneDigitOffset", "2024-03-01T13:45:00+1", kInvalid},
                    BadDateCase{"ThreeDigitOffset", "2024-03-01T13:45:00+013", kInvalid},
                    BadDateCase{"TrailingSpace", "2024-03-01 ", kInvalid},
                    BadDateCase{"TrailingLineFeed", "2024-03-01\n", kInvalid},
                    BadDateCase{"LeadingSpace", " 2024-03-01", kInvalid},
                    BadDateCase{"ZoneWithoutTime", "2024-03-01Z", kInvalid},
                    BadDateCase{"FullWidthDigits", "\xEF\xBC\x92\xEF\xBC\x90\xEF\xBC\x92\xEF\xBC\x94-03-01", kInvalid},
                    BadDateCase{"SlashSeparators", "2024/03/01", kInvalid},
                    BadDateCase{"BeyondLastMoment", "+275760-09-13T00:00:00.001Z", kOutOfRange},
                    BadDateCase{"BeforeFirstMoment", "-271821-04-19T23:59:59", kOutOfRange},
                    BadDateCase{"FarFuture", "+999999-12-31", kOutOfRange}),
    [](const testing::TestParamInfo<BadDateCase>& info) { return std::string(info.param.name); });

// Strict workbooks' dates: the fraction rounded to the millisecond, carried as far as it goes.
TEST(DateValueToTheMillisecond, RoundsTheFractionAndCarries) {
    // Rounding happens in one step: .1234999 gives 123, whereas rounding to microseconds first
    // would make .123500 and then 124. A fraction of .9996 rounds to 1000 milliseconds, which
    // carries into the second and, at the end of December, on into the year.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"2014-01-16T15:59:59.99999979045242400", "2014-01-16T16:00:00.000"},
        {"2014-01-16T15:59:59.123456789", "2014-01-16T15:59:59.123"},
        {"2014-01-16T15:59:59.1234999", "2014-01-16T15:59:59.123"},
        {"2014-01-16T15:59:59.1235", "2014-01-16T15:59:59.124"},
        {"2014-01-16T15:59:59.25", "2014-01-16T15:59:59.250"},
        {"2014-12-31T23:59:59.9996", "2015-01-01T00:00:00.000"},
        {"2024-02-28T23:59:59.99951", "2024-02-29T00:00:00.000"},
        {"2014-01-16T15:59:59", "2014-01-16T15:59:59.000"},
        {"2014-01-16", "2014-01-16T00:00:00.000"},
        {"2014-01-16T15:59:59.9996Z", "2014-01-16T16:00:00.000Z"},
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(spreadsheet::ods::dateValueTextToTheMillisecond(input), expected);
    }
    // ODS dates keep their microseconds.
    EXPECT_EQ(dateValueText("2014-01-16T15:59:59.1234567"), "2014-01-16T15:59:59.123456");
    EXPECT_THROW(spreadsheet::ods::dateValueTextToTheMillisecond("invalid::date"), core::FormatError);
}

// The first two characters and the last are cut off whatever they are, except that a leading minus
// stays in front. In the rest H, M and the bar become colons: PT12H30M00S leaves 12H30M00, then
// 12:30:00. Hours are not wrapped at 24.
TEST(OdsTimeValue, DropsTheFrameAndJoinsWithColons) {
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {"PT12H30M00S", "12:30:00"},
        {"PT00H00M05.25S", "00:00:05.25"},
        {"PT26H30M00S", "26:30:00"},
        {"-PT01H00M00S", "-01:00:00"},  // a negative duration, as LibreOffice writes it
        {"PT1|2S", "1:2"},
        {"PTS", ""},
        {"abcd", "c"},
        {"hhmmh", "mm"},  // lower-case letters stay
        {"\xC3\x84\xC3\x96xyz\xE2\x82\xAC", "xyz"},  // characters are code points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(timeValueText(c.input), c.expected);
    }
}

// The last input is four bytes but two code points, so length is counted in characters. Three is
// the least that works: PTS above gives empty text.
TEST(OdsTimeValue, ShorterThanThreeCharactersIsARangeError) {
    for (const char* input : {"", "P", "PT", "\xC3\x84\xC3\x96"}) {
        SCOPED_TRACE(input);
        EXPECT_THROW(timeValueText(input), core::RangeError);
    }
}

}  // namespace
