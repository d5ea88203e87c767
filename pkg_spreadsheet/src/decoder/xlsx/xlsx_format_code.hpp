#pragma once
// What a number-format code shows a number as, read by the code's grammar: a date (with or
// without a time of day), a time of day, an elapsed time, or a number.
#include <cstdint>
#include <string_view>

namespace spreadsheet {

enum class FormatCodeKind : std::uint8_t { Number, Date, Time, Elapsed };

// The first section (up to an unquoted ";") decides. Quoted text, "\x" escapes, "_x" and "*x",
// and bracketed parts ([Red], [$-413], [<100]) are no tokens, nor is the word General; an "E"
// followed by a sign is an exponent. Date tokens are y, d, e, g, b and an m that is a month; time
// tokens are h, s, an m that is a minute (right after an h, or right before an s), AM/PM and A/P;
// [h], [mm], [ss] and the like are elapsed times. Letters are read in either case.
// Any date token makes a date; time tokens alone make a time, or an elapsed time when one of
// them is bracketed; anything else is a number.
FormatCodeKind formatCodeKind(std::string_view code);

}  // namespace spreadsheet
