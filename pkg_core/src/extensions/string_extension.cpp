/*
 * Cuts and compares text by characters rather than bytes: positions count code points and become
 * byte offsets just before the cut.
 */
#include "pkg_core/string_extension.hpp"

#include "pkg_core/errors.hpp"
#include "pkg_core/korr_regexes.hpp"
#include "pkg_core/text.hpp"

namespace core::StringExtension {

std::string getRange(std::string_view text, std::size_t start, std::optional<std::size_t> end) {
    const std::size_t length = codePointCount(text);
    const std::size_t stop = end ? std::min(*end, length) : length;
    // Only the end is clamped: on 5 characters, start 2 and end 9 give characters 2 to 4. A start
    // equal to the length passes and gives an empty string.
    if (start > length)
        throw RangeError("getRange: start " + std::to_string(start) + " is beyond the end of a text of " +
                         std::to_string(length) + " characters");
    if (stop < start)
        throw RangeError("getRange: end " + std::to_string(stop) + " is before start " + std::to_string(start));
    const std::size_t from = byteOffsetOfCodePoint(text, start);
    const std::size_t to = byteOffsetOfCodePoint(text, stop);
    return std::string(text.substr(from, to - from));
}

bool equalsIgnoreCase(std::string_view text, std::string_view other) {
    return toLowerCase(text) == toLowerCase(other);
}

bool isInteger(std::string_view text) noexcept { return matchesInteger(text); }

}  // namespace core::StringExtension
