#include "pkg_spreadsheet/index.hpp"

namespace spreadsheet {

void OrderedIndexMap::set(const std::string& key, std::int64_t value) {
    auto [it, inserted] = _positions.try_emplace(key, _entries.size());
    if (inserted)
        _entries.emplace_back(key, value);
    else
        _entries[it->second].second = value;
}

const std::int64_t* OrderedIndexMap::find(const std::string& key) const {
    auto it = _positions.find(key);
    return it == _positions.end() ? nullptr : &_entries[it->second].second;
}

void OrderedIndexMap::clear() {
    _entries.clear();
    _positions.clear();
}

void OrderedIndexMap::reserve(std::size_t count) {
    _entries.reserve(count);
    _positions.reserve(count);
}

void Index::clear() {
    rows.clear();
    columns.clear();
}

}  // namespace spreadsheet
