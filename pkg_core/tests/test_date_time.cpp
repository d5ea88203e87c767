/*
 * Checks calendar arithmetic on dates counted from 1970-01-01 and its ISO text form. Fixed cases
 * pin day numbers, text layout, carrying of fields and the limits of the range. Two wider tests
 * then check that the local time zone has no influence and that day numbers survive a trip through
 * text. Many expectations build a moment with civilToMicros and read it back with isoDateTimeText,
 * so a fault in either can show up in the same test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "pkg_core/date_time.hpp"

namespace {

// 24 * 60 * 60 seconds times 1,000,000.
constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;

// Builds moments for the case table. A date out of range records a failure and gives 0, so the
// table can still be built.
std::int64_t micros(std::int64_t y, std::int64_t mo, std::int64_t d, std::int64_t h = 0, std::int64_t mi = 0,
                    std::int64_t s = 0, std::int64_t us = 0) {
    const std::optional<std::int64_t> v = core::civilToMicros(y, mo, d, h, mi, s, us);
    EXPECT_TRUE(v.has_value()) << y << "-" << mo << "-" << d;
    return v.value_or(0);
}

TEST(DaysFromCivil, KnownDays) {
    EXPECT_EQ(core::daysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(core::daysFromCivil(1969, 12, 31), -1);
    // The 30 years up to 2000 hold 30 * 365 + 7 leap days = 10957 days; January and February 2000
    // add 31 + 29, which makes 11017.
    EXPECT_EQ(core::daysFromCivil(2000, 3, 1), 11017);
    // The spreadsheet epoch: serial 45100 counted from 1899-12-30 is 2023-06-23.
    EXPECT_EQ(core::daysFromCivil(2023, 6, 23) - core::daysFromCivil(1899, 12, 30), 45100);
    EXPECT_EQ(core::daysFromCivil(2024, 3, 1) - core::daysFromCivil(2024, 2, 28), 2);  // leap year
    EXPECT_EQ(core::daysFromCivil(1900, 3, 1) - core::daysFromCivil(1900, 2, 28), 1);  // not leap
    EXPECT_EQ(core::daysFromCivil(2000, 3, 1) - core::daysFromCivil(2000, 2, 28), 2);  // leap
}

// One row of the table below. The name becomes part of the gtest name, so it must be unique and
// use only letters, digits and underscores.
struct IsoCase {
    const char* name;
    std::int64_t micros;
    bool utc;
    const char* text;
};

class IsoText : public ::testing::TestWithParam<IsoCase> {};

TEST_P(IsoText, Formats) { EXPECT_EQ(core::isoDateTimeText(GetParam().micros, GetParam().utc), GetParam().text); }

// The rows pin three layout rules. The fraction has three digits, or six when the microseconds are
// not whole milliseconds. Years of up to four digits are padded to four, and longer ones get a
// sign and six digits. Moments before the epoch round down to the earlier day: -1 is the last
// microsecond of 1969-12-31, not a negative time on 1970-01-01.
INSTANTIATE_TEST_SUITE_P(
    Moments, IsoText,
    ::testing::Values(
        IsoCase{"Epoch", 0, false, "1970-01-01T00:00:00.000"},
        IsoCase{"EpochUtc", 0, true, "1970-01-01T00:00:00.000Z"},
        IsoCase{"Serial45100", micros(2023, 6, 23), false, "2023-06-23T00:00:00.000"},
        IsoCase{"Millis", micros(2023, 6, 23, 13, 5, 9, 123000), false, "2023-06-23T13:05:09.123"},
        IsoCase{"MicrosShownWhenNotZero", micros(2023, 6, 23, 13, 5, 9, 123456), false,
                "2023-06-23T13:05:09.123456"},
        IsoCase{"MicrosOnlyWithZeroMillis", micros(2023, 6, 23, 0, 0, 0, 7), true, "2023-06-23T00:00:00.000007Z"},
        IsoCase{"LastMicroOfDay", micros(1999, 12, 31, 23, 59, 59, 999999), false, "1999-12-31T23:59:59.999999"},
        IsoCase{"BeforeEpoch", -1, false, "1969-12-31T23:59:59.999999"},
        IsoCase{"BeforeEpochMillis", -1000, true, "1969-12-31T23:59:59.999Z"},
        IsoCase{"YearZero", micros(0, 1, 1), false, "0000-01-01T00:00:00.000"},
        IsoCase{"YearOne", micros(1, 2, 3), false, "0001-02-03T00:00:00.000"},
        IsoCase{"Year999", micros(999, 1, 1), false, "0999-01-01T00:00:00.000"},
        IsoCase{"NegativeYear", micros(-1, 1, 1), false, "-0001-01-01T00:00:00.000"},
        IsoCase{"Year9999", micros(9999, 12, 31, 23, 59, 59), false, "9999-12-31T23:59:59.000"},
        IsoCase{"YearMinus9999", micros(-9999, 1, 1), false, "-9999-01-01T00:00:00.000"},
        IsoCase{"Year10000", micros(10000, 1, 1), false, "+010000-01-01T00:00:00.000"},
        IsoCase{"YearMinus10000", micros(-10000, 1, 1), true, "-010000-01-01T00:00:00.000Z"},
        IsoCase{"LargestMoment", core::kMaxDateTimeMicros, true, "+275760-09-13T00:00:00.000Z"},
        IsoCase{"SmallestMoment", -core::kMaxDateTimeMicros, true, "-271821-04-20T00:00:00.000Z"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each row puts one field outside its usual range and expects the surplus to move into the larger
// fields. Month 25 of 2023 is 24 months after January 2023, so January 2025; month -1 is two
// months before December 2022's successor January 2023, so November 2022. Day 0 is the day before
// the 1st, which for March 2024 is 29 February.
TEST(CivilToMicros, FieldsCarryOver) {
    struct Case {
        const char* name;
        std::int64_t y, mo, d, h, mi, s, us;
        const char* text;
    } cases[] = {
        {"month 13 is January next year", 2023, 13, 1, 0, 0, 0, 0, "2024-01-01T00:00:00.000"},
        {"month 0 is December before", 2023, 0, 1, 0, 0, 0, 0, "2022-12-01T00:00:00.000"},
        {"month 25", 2023, 25, 1, 0, 0, 0, 0, "2025-01-01T00:00:00.000"},
        {"month -1", 2023, -1, 1, 0, 0, 0, 0, "2022-11-01T00:00:00.000"},
        {"day 32 of January", 2023, 1, 32, 0, 0, 0, 0, "2023-02-01T00:00:00.000"},
        {"day 30 of February", 2023, 2, 30, 0, 0, 0, 0, "2023-03-02T00:00:00.000"},
        {"day 0", 2024, 3, 0, 0, 0, 0, 0, "2024-02-29T00:00:00.000"},
        {"hour 24", 2023, 12, 31, 24, 0, 0, 0, "2024-01-01T00:00:00.000"},
        {"minute 60", 2023, 6, 23, 10, 60, 0, 0, "2023-06-23T11:00:00.000"},
        {"second 3600", 2023, 6, 23, 0, 0, 3600, 0, "2023-06-23T01:00:00.000"},
        {"negative seconds", 2023, 6, 23, 0, 0, -1, 0, "2023-06-22T23:59:59.000"},
        {"micros over a day", 2023, 6, 23, 0, 0, 0, kMicrosPerDay + 5, "2023-06-24T00:00:00.000005"},
        {"serial day offset", 1899, 12, 30 + 45100, 0, 0, 0, 0, "2023-06-23T00:00:00.000"},
    };
    for (const auto& c : cases) {
        // Adds the row's name to any failure message, as the rows share the same assertions.
        SCOPED_TRACE(c.name);
        const auto v = core::civilToMicros(c.y, c.mo, c.d, c.h, c.mi, c.s, c.us);
        // Must be fatal: reading an empty optional on the next lines is undefined behaviour.
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(core::isoDateTimeText(*v, false), c.text);
    }
}

TEST(CivilToMicros, OutOfRangeIsEmpty) {
    // One microsecond beyond the last moment is refused, while the moment itself, on the next
    // line, is accepted.
    EXPECT_FALSE(core::civilToMicros(275760, 9, 13, 0, 0, 0, 1).has_value());
    EXPECT_TRUE(core::civilToMicros(275760, 9, 13, 0, 0, 0, 0).has_value());
    // The same edge at the lower end: the last microsecond of 19 April is out, the midnight that
    // follows is in.
    EXPECT_FALSE(core::civilToMicros(-271821, 4, 19, 23, 59, 59, 999999).has_value());
    EXPECT_TRUE(core::civilToMicros(-271821, 4, 20, 0, 0, 0, 0).has_value());
    // Absurd fields must not overflow the arithmetic.
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    // The extreme value goes through year, month, day and microseconds in turn, because each
    // enters the calculation at a different point.
    EXPECT_FALSE(core::civilToMicros(big, 1, 1, 0, 0, 0, 0).has_value());
    EXPECT_FALSE(core::civilToMicros(2023, big, 1, 0, 0, 0, 0).has_value());
    EXPECT_FALSE(core::civilToMicros(2023, 1, -big, 0, 0, 0, 0).has_value());
    EXPECT_FALSE(core::civilToMicros(2023, 1, 1, 0, 0, 0, big).has_value());
    // The minimum has no positive counterpart in 64 bits, so code that negates it would overflow.
    EXPECT_FALSE(core::civilToMicros(2023, 1, 1, 0, 0, 0, std::numeric_limits<std::int64_t>::min()).has_value());
}

TEST(CivilToMicros, IndependentOfTimeZone) {
    // Civil arithmetic: a zone with daylight saving must not shift the result.
    const char* old = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = old ? old : "";
    ::setenv("TZ", "Europe/Amsterdam", 1);
    ::tzset();
    const auto summer = core::civilToMicros(2023, 3, 26, 2, 30, 0, 0);  // a skipped local hour
    // Restored before the assertions, because ASSERT_TRUE leaves the test on failure and later
    // tests would run in the wrong zone. A variable that was not set is removed again, not set to
    // an empty value.
    if (old) ::setenv("TZ", saved.c_str(), 1); else ::unsetenv("TZ");
    ::tzset();
    ASSERT_TRUE(summer.has_value());
    // A conversion through local time could not keep 02:30 here, as clocks jump from 02:00 to
    // 03:00 that night.
    EXPECT_EQ(core::isoDateTimeText(*summer, false), "2023-03-26T02:30:00.000");
}

TEST(IsoText, EveryDayOfFourCenturiesRoundTrips) {
    // civilFromDays must invert daysFromCivil across leap rules, both sides of the epoch.
    const std::int64_t first = core::daysFromCivil(1800, 1, 1);
    // This day itself is excluded. The span is one full Gregorian cycle of 146097 days, with 1800,
    // 1900 and 2100 as common years and 2000 as a leap year.
    const std::int64_t last = core::daysFromCivil(2200, 1, 1);
    int failures = 0;
    for (std::int64_t day = first; day < last; day += 1) {
        const std::string text = core::isoDateTimeText(day * kMicrosPerDay, false);
        // Fixed positions work because the years 1800 to 2199 have four digits and no sign: in
        // "2023-06-23" the month starts at 5 and the day at 8.
        const std::int64_t y = std::stoll(text.substr(0, 4));
        const unsigned m = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
        const unsigned d = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
        if (core::daysFromCivil(y, m, d) != day) {
            ADD_FAILURE() << "day " << day << " printed as " << text;
            // Stops at the sixth failure, so a broken rule does not print a message for each of
            // the remaining days.
            if (++failures > 5) break;
        }
    }
}

}  // namespace
