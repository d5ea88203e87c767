/*
 * Keeps a running byte total and throws when a text would take it past the limit.
 * requireRoomToConvert tests the worst case and charges nothing; keep charges the real size.
 */
#include "util/converted_text_budget.hpp"

#include <string>

#include "pkg_spreadsheet/messages.hpp"
#include "util/limit_error.hpp"

namespace spreadsheet {

namespace {

// A converted text grows at most five times: a marker is at most five bytes for one.
constexpr std::int64_t kMostGrowth = 5;

}  // namespace

void ConvertedTextBudget::requireRoomToConvert(std::int64_t size) const {
    // With a limit of 100 and 60 bytes kept, a text of 8 passes (60 + 40) and one of 9 is refused
    // (105).
    if (_bytes + size * kMostGrowth > _limit.value) _exceeded(size, "to convert", _bytes + size * kMostGrowth);
}

void ConvertedTextBudget::keep(std::int64_t size, std::string_view what, std::int64_t besides) {
    // Tested before adding, so a refused text leaves the total unchanged.
    if (_bytes + size + besides > _limit.value) _exceeded(size, what, _bytes + size + besides);
    _bytes += size + besides;
}

void ConvertedTextBudget::_exceeded(std::int64_t size, std::string_view what, std::int64_t amount) const {
    throw limitError(messages::limitExceeded(messages::kConvertedTextBytes, _limit.value,
                                             "bytes, with a text of " + std::to_string(size) + " bytes " +
                                                 std::string(what)),
                     _limit, amount);
}

}  // namespace spreadsheet
