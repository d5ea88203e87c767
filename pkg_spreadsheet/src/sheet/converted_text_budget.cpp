#include "sheet/converted_text_budget.hpp"

#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/limit_error.hpp"

namespace spreadsheet {

namespace {

// A converted text grows at most five times: a marker is at most five bytes for one.
constexpr std::int64_t kMostGrowth = 5;

}  // namespace

void ConvertedTextBudget::requireRoom(std::int64_t size) const {
    if (_bytes + size * kMostGrowth > limits::kMaxConvertedTextBytes)
        throw limitError(messages::limitExceeded(messages::kConvertedTextBytes, limits::kMaxConvertedTextBytes,
                                                 "bytes, with a text of " + std::to_string(size) + " bytes to convert"),
                         limits::kMaxConvertedTextBytes, _bytes + size * kMostGrowth);
}

}  // namespace spreadsheet
