#pragma once
// Helpers on texts. Positions count code points.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace core::StringExtension {

// The part from start up to end (clamped to the length); RangeError when start is beyond the
// end of the text or end is below start.
std::string getRange(std::string_view text, std::size_t start, std::optional<std::size_t> end = {});

// Both texts lower-cased are equal.
bool equalsIgnoreCase(std::string_view text, std::string_view other);

// The whole text matches reInteger.
bool isInteger(std::string_view text) noexcept;

}  // namespace core::StringExtension
