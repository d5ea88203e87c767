#pragma once
// Every message text of the library, in one place; tests compare against these.
#include <string_view>

namespace spreadsheet::messages {

inline constexpr std::string_view kInvalidRow = "Invalid row!";
inline constexpr std::string_view kIncompleteLastRow = "incomplete or invalid last row";
inline constexpr std::string_view kFormatUnsupported = "Spreadsheet format unsupported";
inline constexpr std::string_view kInvalidDateFormat = "Invalid date format";
inline constexpr std::string_view kTimeOutOfRange = "Time out of range";
inline constexpr std::string_view kNoElement = "No element";
inline constexpr std::string_view kNoRootElement = "Expected a single root element";
inline constexpr std::string_view kNotUniqueHeaders = "Not all headers are unique. ";

}  // namespace spreadsheet::messages
