#pragma once
// The date and time attribute values of OpenDocument cells, turned into the texts the
// decoders hand on.
#include <string>
#include <string_view>

namespace spreadsheet::ods {

// An ISO 8601 date or date-time ("2024-03-01", "2024-03-01T13:45:00.5", "20240301 1345+0100")
// as ISO date-time text. Civil arithmetic, independent of the machine's time zone: a value
// without a zone is written back as it stands (no "Z"); a value with a zone is moved to UTC
// and ends in "Z". Fields beyond their range carry over (month 13 is January of the next year).
// FormatError "Invalid date format" for any other text, "Time out of range" beyond
// core::kMaxDateTimeMicros.
std::string dateValueText(std::string_view text);

// The same moment with its fraction of a second rounded to the nearest millisecond, as date
// serials are, carrying into the seconds and on: "2014-01-16T15:59:59.99999979" gives
// "2014-01-16T16:00:00.000". For the ISO dates of Strict workbooks, whose fractions are as
// long as the double they came from.
std::string dateValueTextToTheMillisecond(std::string_view text);

// "PT12H30M00S" -> "12:30:00": the first two characters and the last one dropped, every
// "H", "M" and "|" turned into ":"; "-PT01H00M00S" -> "-01:00:00". RangeError for a text
// shorter than three characters.
std::string timeValueText(std::string_view text);

}  // namespace spreadsheet::ods
