#include "cells/text_store.hpp"

#include <functional>
#include <limits>
#include <string>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/limit_error.hpp"

namespace spreadsheet {

KeptText TextStore::keep(std::string_view text) {
    if (!_recent) _recent = std::make_unique<KeptText[]>(kRecentSlots);
    KeptText& recent = _recent[std::hash<std::string_view>()(text) % kRecentSlots];
    if (recent.record == nullptr || recent.str() != text) recent = _append(text);
    return recent;
}

KeptText TextStore::_append(std::string_view text) {
    if (_keptBytes + static_cast<std::int64_t>(text.size()) > _limit.value)
        throw limitError(messages::limitExceeded(messages::kDecodedTextBytes, _limit.value,
                                                 "bytes, with " + std::to_string(text.size()) + " more"),
                         _limit,
                         _keptBytes + static_cast<std::int64_t>(text.size()));
    _keptBytes += static_cast<std::int64_t>(text.size());
    const auto size = static_cast<std::uint32_t>(text.size());
    char* record = _bytes->allocate(sizeof size + text.size());
    std::memcpy(record, &size, sizeof size);
    if (size > 0) std::memcpy(record + sizeof size, text.data(), size);
    return KeptText{record};
}

}  // namespace spreadsheet
