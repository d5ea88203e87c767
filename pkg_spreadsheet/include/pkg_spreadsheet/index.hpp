#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace spreadsheet {

// A map from text to integer that keeps its keys in first-insertion order; setting a key
// again changes its value, not its place.
class OrderedIndexMap {
public:
    void set(const std::string& key, std::int64_t value);
    const std::int64_t* find(const std::string& key) const;
    std::size_t size() const { return _entries.size(); }
    bool empty() const { return _entries.empty(); }
    void clear();
    void reserve(std::size_t count);
    const std::vector<std::pair<std::string, std::int64_t>>& entries() const { return _entries; }

private:
    std::size_t _slotOf(const std::string& key) const;  // the slot holding key, or the free one
    void _rehash(std::size_t slotCount);

    std::vector<std::pair<std::string, std::int64_t>> _entries;
    // Open addressing over entry numbers (low half: 0 = free, else number + 1; high half: the
    // key's hash, so that most probes need not visit the entry): the keys are stored once, in
    // _entries, which keeps a million-row sheet's row index small.
    std::vector<std::uint64_t> _slots;
};

// Lookup maps of a sheet: first cell of a row -> row number, header text -> column number.
struct Index {
    OrderedIndexMap rows;
    OrderedIndexMap columns;

    // Empties rows, then columns.
    void clear();
};

}  // namespace spreadsheet
