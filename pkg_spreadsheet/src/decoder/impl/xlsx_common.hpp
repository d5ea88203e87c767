#pragma once
// What the XLSX readers share: the texts a missing value reads as, and their errors.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/messages.hpp"

namespace spreadsheet::xlsx {

inline constexpr const char* kNull = "null";
inline constexpr const char* kWhite = "FFFFFFFF";
inline constexpr const char* kBlack = "FF000000";

[[noreturn]] inline void throwNoElement() { throw core::StateError(std::string(messages::kNoElement)); }

[[noreturn]] inline void throwIndex(const char* what, std::int64_t index, std::size_t length) {
    throw core::RangeError(messages::indexOutOfRange(what, index, length));
}

}  // namespace spreadsheet::xlsx
