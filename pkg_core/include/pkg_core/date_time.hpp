#pragma once
// Civil (wall-clock) date arithmetic, independent of the machine's time zone, and the ISO
// date-time text of the system: "2023-06-23T00:00:00.000", micro digits only when not zero,
// "Z" only for UTC.
#include <cstdint>
#include <optional>
#include <string>

namespace core {

// Largest distance from 1970-01-01T00:00 that a date-time may have: 100,000,000 days.
inline constexpr std::int64_t kMaxDateTimeMicros = 8'640'000'000'000'000'000LL;

// Days from 1970-01-01 to the given proleptic Gregorian date (month 1..12, day 1..31).
std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) noexcept;

// Microseconds since 1970-01-01T00:00 of the wall-clock moment; fields beyond their range carry
// over (month 13 is January of the next year, day 32 of January is 1 February).
// Empty when the result lies beyond kMaxDateTimeMicros either way.
std::optional<std::int64_t> civilToMicros(std::int64_t year, std::int64_t month, std::int64_t day,
                                          std::int64_t hour, std::int64_t minute,
                                          std::int64_t second, std::int64_t micros) noexcept;

// ISO date-time text of a wall-clock moment given as microseconds since 1970-01-01T00:00.
std::string isoDateTimeText(std::int64_t micros, bool utc);

}  // namespace core
