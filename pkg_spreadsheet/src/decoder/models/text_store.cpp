#include "decoder/models/text_store.hpp"

#include <functional>
#include <limits>
#include <stdexcept>

namespace spreadsheet {

Text TextStore::keep(std::string_view text) {
    if (text.size() > kShortText) return _append(text);
    if (!_recent) _recent = std::make_unique<Text[]>(kRecentSlots);
    Text& recent = _recent[std::hash<std::string_view>()(text) % kRecentSlots];
    if (recent.record == nullptr || recent.str() != text) recent = _append(text);
    return recent;
}

Text TextStore::_append(std::string_view text) {
    // Texts are limited far below 4 GiB (a token, a shared string, a joined paragraph).
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error("text too long to keep");
    const auto size = static_cast<std::uint32_t>(text.size());
    // Records start 8 bytes apart at least, so that addresses hash well.
    const std::size_t recordSize = (sizeof size + text.size() + 7) & ~std::size_t{7};
    char* record = nullptr;
    if (recordSize > kBlockSize / 4) {
        // A long text gets a block of its own, leaving the current block's free end as it is.
        _blocks.push_back(std::make_unique_for_overwrite<char[]>(recordSize));
        record = _blocks.back().get();
    } else {
        if (recordSize > _freeSize) {
            _blocks.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
            _free = _blocks.back().get();
            _freeSize = kBlockSize;
        }
        record = _free;
        _free += recordSize;
        _freeSize -= recordSize;
    }
    std::memcpy(record, &size, sizeof size);
    if (size > 0) std::memcpy(record + sizeof size, text.data(), size);
    return Text{record};
}

}  // namespace spreadsheet
