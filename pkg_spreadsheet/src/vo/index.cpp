/*
 * Maps string keys to integers while keeping the entries in insertion order. The entries lie in
 * one sequence, and a separate open-addressed table of 64-bit slots finds them by hash. A slot
 * holds the upper hash bits and the entry's position plus one, so 0 can mean free.
 */
#include "pkg_spreadsheet/index.hpp"

#include <algorithm>
#include <functional>

namespace spreadsheet {

namespace {

std::size_t hashOf(const std::string& key) { return std::hash<std::string>{}(key); }

// A hash of 0x1234567800000005 gives the tag 0x1234567800000000; for the third entry the slot
// holds 0x1234567800000003.
std::uint64_t tagOf(std::size_t hash) { return static_cast<std::uint64_t>(hash >> 32) << 32; }
std::uint32_t entryOf(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }

}  // namespace

std::size_t OrderedIndexMap::_slotOf(const std::string& key) const {
    // Masking replaces a modulo only because slot counts are powers of two.
    const std::size_t mask = _slots.size() - 1;
    const std::size_t hash = hashOf(key);
    const std::uint64_t tag = tagOf(hash);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint64_t content = _slots[slot];
        if (content == 0) return slot;
        // Comparing tags first spares most string comparisons with other keys.
        if ((content & ~std::uint64_t{0xFFFFFFFF}) == tag && _entries[entryOf(content) - 1].first == key) return slot;
    }
}

void OrderedIndexMap::_rehash(std::size_t slotCount) {
    _slots.assign(slotCount, 0);
    const std::size_t mask = slotCount - 1;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        const std::size_t hash = hashOf(_entries[i].first);
        std::size_t slot = hash & mask;
        while (_slots[slot] != 0) slot = (slot + 1) & mask;
        _slots[slot] = tagOf(hash) | (i + 1);
    }
}

void OrderedIndexMap::set(const std::string& key, std::int64_t value) {
    // At most half full, so probes stay short and a free slot always exists.
    if ((_entries.size() + 1) * 2 > _slots.size()) _rehash(std::max<std::size_t>(16, _slots.size() * 2));
    // Looked up after any rehash, which moves the slots.
    const std::size_t slot = _slotOf(key);
    if (_slots[slot] != 0) {
        _entries[entryOf(_slots[slot]) - 1].second = value;
        return;
    }
    _entries.emplace_back(key, value);
    _slots[slot] = tagOf(hashOf(key)) | _entries.size();
}

const std::int64_t* OrderedIndexMap::find(const std::string& key) const {
    // Without slots the mask would wrap round and the probe read out of bounds.
    if (_slots.empty()) return nullptr;
    const std::uint32_t entry = entryOf(_slots[_slotOf(key)]);
    return entry == 0 ? nullptr : &_entries[entry - 1].second;
}

void OrderedIndexMap::clear() {
    _entries.clear();
    _slots.clear();
}

// For 20 keys the slots double from 16 to 64, since 32 is below 40.
void OrderedIndexMap::reserve(std::size_t count) {
    _entries.reserve(count);
    std::size_t slots = 16;
    while (slots < count * 2) slots *= 2;
    if (slots > _slots.size()) _rehash(slots);
}

void Index::clear() {
    rows.clear();
    columns.clear();
}

}  // namespace spreadsheet
