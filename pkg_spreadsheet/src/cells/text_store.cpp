/*
 * Keeps decoded texts by looking in two places before copying: a table of recent texts with one
 * per slot, then an index of hash tags. A miss in both appends a record to the arena and enters
 * its address in the index. Listed texts skip the index, so a later equal text finds them only
 * while they hold their recent slot.
 */
#include "cells/text_store.hpp"

#include <algorithm>
#include <bit>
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
    const std::uint64_t hash = _hash(text);
    KeptText& recent = _recent[hash % kRecentSlots];
    if (recent.record != nullptr && recent.str() == text) return recent;
    if (const char* record = _find(text, _tag(hash))) {
        recent = KeptText{record};
    } else {
        // The slot changes only once the append returns, so a text over the limit leaves the
        // earlier one in place.
        recent = _append(text, _tag(hash));
    }
    return recent;
}

KeptText TextStore::keepListed(std::string_view text) {
    if (!_recent) _recent = std::make_unique<KeptText[]>(kRecentSlots);
    KeptText& recent = _recent[_hash(text) % kRecentSlots];
    if (recent.record == nullptr || recent.str() != text) recent = _append(text, std::nullopt);
    return recent;
}

const char* TextStore::_find(std::string_view text, std::uint32_t tag) const {
    // Before the first insertion there are no slots, and shifting a tag by the initial 32 bits
    // would be undefined.
    if (_tags.empty()) return nullptr;
    const std::size_t mask = _tags.size() - 1;
    // A free slot always remains, so the probe ends.
    for (std::size_t at = _firstSlot(tag);; at = (at + 1) & mask) {
        if (_tags[at] == 0) return nullptr;
        if (_tags[at] == tag && KeptText{_records[at]}.str() == text) return _records[at];
    }
}

void TextStore::_index(const char* record, std::uint32_t tag) {
    // At most three quarters full, so that a probe for a new text ends soon.
    if ((_indexed + 1) * 4 > _tags.size() * 3) {
        const std::size_t size = std::max(kFirstIndexSlots, _tags.size() * 2);
        std::vector<std::uint32_t> tags(size, 0);
        std::vector<const char*> records(size, nullptr);
        // With 4096 slots this is 32 - 12 = 20, so tag 0x12345678 starts at slot 0x123; the 3073rd
        // text doubles the slots and makes it 19.
        _freeBits = 32 - static_cast<unsigned>(std::countr_zero(size));
        for (std::size_t i = 0; i < _tags.size(); ++i) {
            if (_tags[i] == 0) continue;
            std::size_t at = _firstSlot(_tags[i]);
            while (tags[at] != 0) at = (at + 1) & (size - 1);
            tags[at] = _tags[i];
            records[at] = _records[i];
        }
        _tags = std::move(tags);
        _records = std::move(records);
    }
    const std::size_t mask = _tags.size() - 1;
    std::size_t at = _firstSlot(tag);
    while (_tags[at] != 0) at = (at + 1) & mask;
    _tags[at] = tag;
    _records[at] = record;
    ++_indexed;
}

KeptText TextStore::_append(std::string_view text, std::optional<std::uint32_t> tag) {
    // Checked before anything changes, so a refused text leaves the count and arena as they were;
    // the length bytes are not counted.
    if (_keptBytes + static_cast<std::int64_t>(text.size()) > _maxBytes.value)
        throw limitError(messages::limitExceeded(messages::kDecodedTextBytes, _maxBytes.value,
                                                 "bytes, with " + std::to_string(text.size()) + " more"),
                         _maxBytes, _keptBytes + static_cast<std::int64_t>(text.size()));
    _keptBytes += static_cast<std::int64_t>(text.size());
    const auto size = static_cast<std::uint32_t>(text.size());
    char* record = _bytes->allocate(sizeof size + text.size());
    std::memcpy(record, &size, sizeof size);
    // An empty view may hold a null address, which memcpy must not get even for zero bytes.
    if (size > 0) std::memcpy(record + sizeof size, text.data(), size);
    if (tag) _index(record, *tag);
    return KeptText{record};
}

}  // namespace spreadsheet
