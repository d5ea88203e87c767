#pragma once
// The error of a passed limit, built in one call: the message for people, and the limit, its
// value, the amount and the part as data for callers that act on them (core::ErrorDetail).
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"

namespace spreadsheet {

// A GeneralException with the reason LimitExceeded, naming the limit passed and its value in
// force. `amount` is what was asked for or counted when the check failed, in the limit's unit, 0
// when the site cannot tell; `part` is the workbook part concerned and `line` its line, when known.
[[nodiscard]] inline core::GeneralException limitError(const std::string& message, Limit limit,
                                                       std::int64_t amount = 0, std::string part = {},
                                                       std::int64_t line = 0) {
    return core::GeneralException(message, {.reason = core::Reason::LimitExceeded,
                                            .line = line,
                                            .part = std::move(part),
                                            .limit = std::string(limit.name),
                                            .limitValue = limit.value,
                                            .amount = amount});
}

// An amount counted in a type that may hold more than std::int64_t (a size, a repeat count
// added to a size): the largest std::int64_t stands for anything beyond.
inline std::int64_t saturatedAmount(__int128 amount) {
    constexpr auto kMost = std::numeric_limits<std::int64_t>::max();
    return amount > kMost ? kMost : static_cast<std::int64_t>(amount);
}

}  // namespace spreadsheet
