#pragma once
// What the XLSX readers share: the texts a missing value reads as, and their errors.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "decoder/xlsx/xlsx_names.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "xml/prefix_folding.hpp"

namespace spreadsheet::xlsx {

inline constexpr const char* kNull = "null";
inline constexpr const char* kWhite = "FFFFFFFF";
inline constexpr const char* kBlack = "FF000000";

// A required attribute's value; MissingValueError when it is absent.
inline std::string_view required(std::optional<std::string_view> value, const char* attribute, const char* element) {
    if (!value) throw core::MissingValueError(messages::missingAttribute(attribute, element));
    return *value;
}

[[noreturn]] inline void throwNoElement() { throw core::StateError(std::string(messages::kNoElement)); }

[[noreturn]] inline void throwIndex(const char* what, std::int64_t index, std::size_t length) {
    throw core::RangeError(messages::indexOutOfRange(what, index, length));
}

// One text node of a cell value: "\r\n" becomes "\n".
inline bool needsNewLineFix(std::string_view text) { return text.find('\r') != std::string_view::npos; }

// A cell value while streaming: the text nodes of one element joined, each with "\r\n" made
// "\n". Owned, since the reader's views last only until its next token.
class ValueText {
public:
    void reset() { _text.clear(); }
    void add(std::string_view piece) {
        if (needsNewLineFix(piece))
            _text += core::replaceAll(piece, "\r\n", "\n");
        else
            _text += piece;
    }
    std::string_view view() const { return _text; }
    std::string take() { return std::move(_text); }

private:
    std::string _text;
};

inline std::optional<std::string> copied(std::optional<std::string_view> value) {
    return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

// Names with a SpreadsheetML prefix (transitional or Strict) seen as the unprefixed ones.
inline xml::PrefixFolding spreadsheetNames() { return xml::PrefixFolding{kMainNamespace, kStrictMainNamespace}; }

// An empty or blank style index: the cell has the default style and the general format.
inline bool blankIndex(std::string_view s) {
    if (!s.empty() && s[0] >= '0' && s[0] <= '9') return false;  // the usual index, at no cost
    return core::trim(s).empty();
}

}  // namespace spreadsheet::xlsx
