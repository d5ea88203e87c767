#pragma once
// A map from text to value that keeps its keys in first-insertion order; setting a key again
// replaces its value and keeps its place. Sheets, workbook tables and a sheet's lookup maps all
// need that order.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace core {

template <typename Value>
class OrderedMap {
public:
    using Entry = std::pair<std::string, Value>;

    // The stored value, valid until the next key is added.
    Value& set(const std::string& key, Value value) {
        // At most half full, so probes stay short and a free slot always exists.
        if ((_entries.size() + 1) * 2 > _slots.size()) _rehash(std::max<std::size_t>(16, _slots.size() * 2));
        const std::size_t slot = _slotOf(key);
        if (_slots[slot] != 0) {
            Value& stored = _entries[_entryOf(_slots[slot]) - 1].second;
            stored = std::move(value);
            return stored;
        }
        _entries.emplace_back(key, std::move(value));
        _slots[slot] = _tagOf(_hashOf(key)) | _entries.size();
        return _entries.back().second;
    }

    const Value* find(const std::string& key) const {
        if (_slots.empty()) return nullptr;
        const std::uint32_t entry = _entryOf(_slots[_slotOf(key)]);
        return entry == 0 ? nullptr : &_entries[entry - 1].second;
    }

    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    void clear() {
        _entries.clear();
        _slots.clear();
    }
    void reserve(std::size_t count) {
        _entries.reserve(count);
        // "slots" is a macro where Qt is included.
        std::size_t slotCount = 16;
        while (slotCount < count * 2) slotCount *= 2;
        if (slotCount > _slots.size()) _rehash(slotCount);
    }

    // In first-insertion order.
    const std::vector<Entry>& entries() const { return _entries; }
    auto begin() const { return _entries.begin(); }
    auto end() const { return _entries.end(); }
    // Removes the key's entry, keeping the others in order; rare, so it rebuilds the slots.
    void erase(const std::string& key) {
        if (find(key) == nullptr) return;
        for (auto it = _entries.begin(); it != _entries.end(); ++it)
            if (it->first == key) {
                _entries.erase(it);
                break;
            }
        _rehash(_slots.size());
    }
    // Moves the entries out in order, leaving the map empty.
    std::vector<Entry> releaseEntries() {
        std::vector<Entry> entries = std::move(_entries);
        clear();
        return entries;
    }

private:
    static std::size_t _hashOf(const std::string& key) { return std::hash<std::string>{}(key); }
    static std::uint64_t _tagOf(std::size_t hash) { return static_cast<std::uint64_t>(hash >> 32) << 32; }
    static std::uint32_t _entryOf(std::uint64_t slot) { return static_cast<std::uint32_t>(slot); }

    // The slot holding key, or the free one where it would go.
    std::size_t _slotOf(const std::string& key) const {
        const std::size_t mask = _slots.size() - 1;
        const std::size_t hash = _hashOf(key);
        const std::uint64_t tag = _tagOf(hash);
        for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t content = _slots[slot];
            if (content == 0) return slot;
            if ((content & ~std::uint64_t{0xFFFFFFFF}) == tag && _entries[_entryOf(content) - 1].first == key) return slot;
        }
    }

    void _rehash(std::size_t slotCount) {
        _slots.assign(slotCount, 0);
        const std::size_t mask = slotCount - 1;
        for (std::size_t i = 0; i < _entries.size(); ++i) {
            const std::size_t hash = _hashOf(_entries[i].first);
            std::size_t slot = hash & mask;
            while (_slots[slot] != 0) slot = (slot + 1) & mask;
            _slots[slot] = _tagOf(hash) | (i + 1);
        }
    }

    std::vector<Entry> _entries;
    // Open addressing over entry numbers (low half: 0 = free, else number + 1; high half: the
    // key's hash, so that most probes need not visit the entry): the keys are stored once, in
    // _entries, which keeps a million-row sheet's row index small.
    std::vector<std::uint64_t> _slots;
};

}  // namespace core
