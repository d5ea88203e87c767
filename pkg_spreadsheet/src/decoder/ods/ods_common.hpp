#pragma once
// What the ODS readers share: the attributes of the element being read and repeat counts.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pkg_core/errors.hpp"
#include "pkg_core/numbers.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "xml/pull_reader.hpp"
#include "xml/usual_prefixes.hpp"

namespace spreadsheet::ods {

// The attributes of the start element the reader stands on, by their usual names.
class Attributes {
public:
    Attributes(xml::UsualPrefixes& prefixes, const xml::PullReader& reader) : _prefixes(prefixes), _reader(reader) {}

    std::optional<std::string_view> find(std::string_view name) const { return _prefixes.attribute(_reader, name); }

    // MissingValueError naming the attribute and the element when it is absent.
    std::string_view required(std::string_view name) const {
        const auto value = find(name);
        if (!value) throw core::MissingValueError(messages::missingOdsAttribute(name, _reader.name()));
        return *value;
    }

    // A copy, for what is needed once the element ends (the reader's views last one token).
    std::optional<std::string> copy(std::string_view name) const {
        const auto value = find(name);
        return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
    }

private:
    xml::UsualPrefixes& _prefixes;
    const xml::PullReader& _reader;
};

// Looks up a map keyed by std::string with a string_view, without a copy.
struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

// A repeat attribute as read: 1 when absent, FormatError when not an integer literal.
inline std::int64_t repeatCount(const std::optional<std::string>& raw) { return raw ? core::parseInt(*raw) : 1; }

// Empty rows and cells count only when something follows them, and so does a bad repeat count
// of theirs: it is kept in `bad` (nothing is returned) until failIfBad meets it.
inline std::optional<std::int64_t> emptyRepeatCount(const std::optional<std::string>& raw,
                                                    std::optional<std::string>& bad) {
    try {
        return repeatCount(raw);
    } catch (const core::Error&) {
        bad = raw;
        return std::nullopt;
    }
}

inline void failIfBad(std::optional<std::string>& bad) {
    if (!bad) return;
    const std::string text = *bad;
    bad.reset();
    core::parseInt(text);
}

}  // namespace spreadsheet::ods
