/*
 * Turns calendar fields into a signed count of microseconds from 1970 and that count back into ISO
 * text. Both directions go through a whole number of days, counted in 400-year cycles of 146097
 * days whose years start on 1 March, so a leap day falls at a year's end. Divisions that may meet
 * negative values round down, which keeps moments before 1970 on the right day.
 */
#include "pkg_core/date_time.hpp"

#include <cstdio>
#include <cstdlib>

namespace core {
namespace {

constexpr std::int64_t kMicrosPerDay = 86'400'000'000LL;

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// Howard Hinnant's days_from_civil / civil_from_days, valid far beyond the supported range.
Civil civilFromDays(std::int64_t z) noexcept {
    // Moves day 0 from 1970-01-01 to 0000-03-01; z = 0 gives era 4, doe 135080, yoe 369, doy 306,
    // mp 10, hence 1 January 1970.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const unsigned d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    const unsigned m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close the March-based year, so their calendar year is one higher.
    return {yoe + era * 400 + (m <= 2), m, d};
}

// Rounds toward minus infinity where "/" truncates: -1 by 12 gives -1, not 0.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) noexcept {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

std::string yearText(std::int64_t year) {
    char buf[32];
    std::int64_t absYear = year < 0 ? -year : year;
    // Year -5 gives "-0005", 12023 gives "+012023".
    if (year >= -9999 && year <= 9999)
        std::snprintf(buf, sizeof buf, "%s%04lld", year < 0 ? "-" : "", static_cast<long long>(absYear));
    else
        std::snprintf(buf, sizeof buf, "%s%06lld", year < 0 ? "-" : "+", static_cast<long long>(absYear));
    return buf;
}

}  // namespace

std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d) noexcept {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Days before the month, counted from March: April 31, May 61.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::optional<std::int64_t> civilToMicros(std::int64_t year, std::int64_t month, std::int64_t day,
                                          std::int64_t hour, std::int64_t minute, std::int64_t second,
                                          std::int64_t micros) noexcept {
    // Guard the arithmetic below against absurd field values before they can overflow.
    constexpr std::int64_t kFieldLimit = 1'000'000'000'000LL;
    for (std::int64_t f : {year, month, day, hour, minute, second})
        if (f > kFieldLimit || f < -kFieldLimit) return std::nullopt;
    if (micros > kFieldLimit * 1000 || micros < -kFieldLimit * 1000) return std::nullopt;
    // Month 0 of 2023 gives 24275, hence y = 2022 and m = 12.
    const std::int64_t totalMonths = year * 12 + (month - 1);
    const std::int64_t y = floorDiv(totalMonths, 12);
    const unsigned m = static_cast<unsigned>(totalMonths - y * 12 + 1);
    if (y > 10'000'000 || y < -10'000'000) return std::nullopt;
    // 128 bits, since a day field near kFieldLimit passes 64 bits once scaled to microseconds.
    __int128 days = static_cast<__int128>(daysFromCivil(y, m, 1)) + (day - 1);
    __int128 total = ((days * 24 + hour) * 60 + minute) * 60 + second;
    total = total * 1'000'000 + micros;
    if (total > kMaxDateTimeMicros || total < -kMaxDateTimeMicros) return std::nullopt;
    return static_cast<std::int64_t>(total);
}

std::string isoDateTimeText(std::int64_t micros, bool utc) {
    // With -1 the day is -1 and the rest 86399999999, so the text reads
    // 1969-12-31T23:59:59.999999.
    const std::int64_t days = floorDiv(micros, kMicrosPerDay);
    std::int64_t rest = micros - days * kMicrosPerDay;
    const Civil date = civilFromDays(days);
    const int us = static_cast<int>(rest % 1000);
    rest /= 1000;
    const int ms = static_cast<int>(rest % 1000);
    rest /= 1000;
    const int sec = static_cast<int>(rest % 60);
    rest /= 60;
    const int min = static_cast<int>(rest % 60);
    const int hour = static_cast<int>(rest / 60);
    char buf[64];
    std::snprintf(buf, sizeof buf, "-%02u-%02uT%02d:%02d:%02d.%03d", date.month, date.day, hour, min, sec, ms);
    std::string out = yearText(date.year) + buf;
    if (us != 0) {
        std::snprintf(buf, sizeof buf, "%03d", us);
        out += buf;
    }
    if (utc) out += 'Z';
    return out;
}

}  // namespace core
