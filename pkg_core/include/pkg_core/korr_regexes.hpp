#pragma once
#include <string_view>

namespace core {

// "^[+-]?\d+$": an optional sign and one or more ASCII digits, nothing else (a trailing
// line feed makes the match fail).
inline constexpr std::string_view reInteger = "^[+-]?\\d+$";

bool matchesInteger(std::string_view text) noexcept;

}  // namespace core
