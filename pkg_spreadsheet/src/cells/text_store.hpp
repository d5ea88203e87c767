#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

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
    // LimitExceeded when the distinct texts kept would pass `maxBytes` (lowered in tests).
    explicit TextStore(Limit maxBytes = limits::kMaxDecodedTextBytes) : _maxBytes(maxBytes) {}

    // A text equal to one kept before is that one, whatever else came between: a column of names
    // or places, which a file without shared strings repeats cell by cell, is kept once per
    // distinct text, and a long text repeated by many cells is kept (and later converted) once.
    // LimitExceeded when the texts kept would pass the limit; the check comes before the copy.
    KeptText keep(std::string_view text);
    // A shared-string entry: found again among the recent texts only, and not put in the index.
    // Writers list each shared text once, and the entries and their bytes have limits of their
    // own (kMaxSharedStrings, kMaxSharedStringBytes); an index of every entry would cost about a
    // sixth of a million-row workbook's peak for nothing.
    KeptText keepListed(std::string_view text);
    // The bytes of every text kept, for sheets that show the texts where they lie.
    const std::shared_ptr<TextArena>& arena() const { return _bytes; }

    // The slot of the recent texts that `text` takes: texts of one slot take turns in it, and are
    // found again in the index of all texts kept.
    static std::size_t recentSlot(std::string_view text) { return _hash(text) % kRecentSlots; }

private:
    static constexpr std::size_t kRecentSlots = 4096;
    static constexpr std::size_t kFirstIndexSlots = 4096;

    static std::uint64_t _hash(std::string_view text) { return std::hash<std::string_view>()(text); }
    // The index's tag of a hash, its upper half: never 0, which marks a free slot. Its top bits
    // are the text's first slot, so the index grows without hashing the texts again.
    static std::uint32_t _tag(std::uint64_t hash) {
        return std::max<std::uint32_t>(1, static_cast<std::uint32_t>(hash >> 32));
    }
    std::size_t _firstSlot(std::uint32_t tag) const { return tag >> _freeBits; }

    // The text kept before, found in the index of all texts kept; null when it is new.
    const char* _find(std::string_view text, std::uint32_t tag) const;
    // `tag` is the index's tag of the text, or nothing for a text left out of the index.
    KeptText _append(std::string_view text, std::optional<std::uint32_t> tag);
    void _index(const char* record, std::uint32_t tag);

    Limit _maxBytes;
    std::unique_ptr<KeptText[]> _recent;  // the latest text of each slot, by hash; null entries

    // Every text kept, by hash, open addressing with linear probing: a tag of the hash per slot
    // (0 when free), so that a probe reads a text only when its tag matches.
    std::vector<std::uint32_t> _tags;
    std::vector<const char*> _records;
    std::size_t _indexed = 0;
    unsigned _freeBits = 32;  // 32 less the bits of a slot number

    std::shared_ptr<TextArena> _bytes = std::make_shared<TextArena>();
    std::int64_t _keptBytes = 0;
};

}  // namespace spreadsheet
