#pragma once
// What a number-format code shows a number as, read by the code's grammar: a date (with or
// without a time of day), a time of day, an elapsed time, or a number.
#include <cstddef>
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
// A code is read no further than its first kFormatCodeReadBytes: a longer one is what its first
// section says when that section ends within them, else a number.
FormatCodeKind formatCodeKind(std::string_view code);

// Office programs write codes of at most 255 characters (Excel refuses longer ones), 1,020 bytes
// of UTF-8 at the very most; four times that leaves room for any writer while a crafted code of
// megabytes costs no more than an ordinary one.
inline constexpr std::size_t kFormatCodeReadBytes = 4096;

}  // namespace spreadsheet
