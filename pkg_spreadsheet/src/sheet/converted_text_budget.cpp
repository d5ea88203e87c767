#include "sheet/converted_text_budget.hpp"

#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/limit_error.hpp"

namespace spreadsheet {

namespace {

// A converted text grows at most five times: a marker is at most five bytes for one.
constexpr std::int64_t kMostGrowth = 5;

}  // namespace

void ConvertedTextLog::longText(const char* text, std::int64_t size, std::int64_t convertedSize) {
    if (_logged.insert(text).second) _entries.push_back({text, size, convertedSize});
}

void ConvertedTextLog::grownShortText(std::int64_t convertedSize) {
    if (!_entries.empty() && _entries.back().text == nullptr)
        _entries.back().convertedSize += convertedSize;
    else
        _entries.push_back({nullptr, 0, convertedSize});
}

void ConvertedTextBudget::count(const ConvertedTextLog& log) {
    for (const ConvertedTextLog::Entry& entry : log._entries) {
        if (entry.text == nullptr) {
            add(entry.convertedSize);
        } else if (_counted.insert(entry.text).second) {
            requireRoom(entry.size);
            add(entry.convertedSize);
        }
    }
}

void ConvertedTextBudget::requireRoom(std::int64_t size) const {
    if (_bytes + size * kMostGrowth > limits::kMaxConvertedTextBytes)
        throw limitError(messages::limitExceeded(messages::kConvertedTextBytes, limits::kMaxConvertedTextBytes,
                                                 "bytes, with a text of " + std::to_string(size) + " bytes to convert"),
                         limits::kMaxConvertedTextBytes, _bytes + size * kMostGrowth);
}

}  // namespace spreadsheet
