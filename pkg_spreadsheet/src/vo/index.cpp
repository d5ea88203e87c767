#include "pkg_spreadsheet/index.hpp"

#include <algorithm>
#include <functional>

namespace spreadsheet {

namespace {

std::size_t hashOf(const std::string& key) { return std::hash<std::string>{}(key); }

}  // namespace

std::size_t OrderedIndexMap::_slotOf(const std::string& key) const {
    const std::size_t mask = _slots.size() - 1;
    for (std::size_t slot = hashOf(key) & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = _slots[slot];
        if (entry == 0 || _entries[entry - 1].first == key) return slot;
    }
}

void OrderedIndexMap::_rehash(std::size_t slotCount) {
    _slots.assign(slotCount, 0);
    const std::size_t mask = slotCount - 1;
    for (std::size_t i = 0; i < _entries.size(); ++i) {
        std::size_t slot = hashOf(_entries[i].first) & mask;
        while (_slots[slot] != 0) slot = (slot + 1) & mask;
        _slots[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

void OrderedIndexMap::set(const std::string& key, std::int64_t value) {
    // At most half full, so probes stay short and a free slot always exists.
    if ((_entries.size() + 1) * 2 > _slots.size()) _rehash(std::max<std::size_t>(16, _slots.size() * 2));
    const std::size_t slot = _slotOf(key);
    if (_slots[slot] != 0) {
        _entries[_slots[slot] - 1].second = value;
        return;
    }
    _entries.emplace_back(key, value);
    _slots[slot] = static_cast<std::uint32_t>(_entries.size());
}

const std::int64_t* OrderedIndexMap::find(const std::string& key) const {
    if (_slots.empty()) return nullptr;
    const std::uint32_t entry = _slots[_slotOf(key)];
    return entry == 0 ? nullptr : &_entries[entry - 1].second;
}

void OrderedIndexMap::clear() {
    _entries.clear();
    _slots.clear();
}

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
