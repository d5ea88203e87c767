#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "pkg_spreadsheet/cell_text.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/text_arena.hpp"

namespace spreadsheet {

// A decoded text: the address of a record in a TextStore (its length, then its bytes). The text
// stays with the decoder, so a cell is 16 bytes and trivially copyable: a row repeated thousands
// of times or a row padded to thousands of columns costs little memory and copies at memcpy
// speed. Equal addresses are one stored text, which the sheets convert once.
struct KeptText {
    const char* record;

    std::string_view str() const {
        std::uint32_t size = 0;
        std::memcpy(&size, record, sizeof size);
        return {record + sizeof size, size};
    }
    bool operator==(const KeptText& other) const { return str() == other.str(); }
};

// Owns the texts that cells point at, back to back in an arena's blocks: a text costs its bytes
// and four more, where a string per text would cost a heap block and a string object besides. A
// text keeps its address while the store lives.
class TextStore {
public:
    explicit TextStore(Limit decodedTextBytes = limits::kMaxDecodedTextBytes) : _limit(decodedTextBytes) {}

    // A text equal to one kept recently is that one: a column of names or places, which a file
    // without shared strings repeats cell by cell, is kept about once per distinct text, and a
    // long text repeated by many cells is kept (and later converted) once. LimitExceeded when
    // the texts kept would pass the decoded-text limit; the check comes before the copy.
    KeptText keep(std::string_view text);
    // The bytes of every text kept, for sheets that show the texts where they lie.
    const std::shared_ptr<TextArena>& arena() const { return _bytes; }

private:
    static constexpr std::size_t kRecentSlots = 4096;

    KeptText _append(std::string_view text);

    std::unique_ptr<KeptText[]> _recent;  // short texts by hash, the latest of each slot; null entries

    std::shared_ptr<TextArena> _bytes = std::make_shared<TextArena>();
    Limit _limit;
    std::int64_t _keptBytes = 0;
};

}  // namespace spreadsheet
