/*
 * Writes each text as a four-byte length followed by its bytes, so "abc" takes seven, and lets
 * repeated short texts share a record.
 */
#include "decoder/models/text_store.hpp"

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

#include "pkg_spreadsheet/messages.hpp"

namespace spreadsheet {

Text TextStore::keep(std::string_view text) {
    if (text.size() > kShortText) return _append(text);
    if (!_recent) _recent = std::make_unique<Text[]>(kRecentSlots);
    // A slot holds one text and different texts can meet in it, so the content is compared too;
    // the newcomer replaces the old one.
    Text& recent = _recent[std::hash<std::string_view>()(text) % kRecentSlots];
    if (recent.record == nullptr || recent.str() != text) recent = _append(text);
    return recent;
}

Text TextStore::_append(std::string_view text) {
    // Texts are limited far below 4 GiB (a token, a shared string, a joined paragraph).
    if (text.size() > std::numeric_limits<std::uint32_t>::max()) throw std::length_error(std::string(messages::kTextTooLong));
    const auto size = static_cast<std::uint32_t>(text.size());
    char* record = _bytes->allocate(sizeof size + text.size());
    std::memcpy(record, &size, sizeof size);
    // An empty view may have a null data(), which memcpy must not be given.
    if (size > 0) std::memcpy(record + sizeof size, text.data(), size);
    return Text{record};
}

}  // namespace spreadsheet
