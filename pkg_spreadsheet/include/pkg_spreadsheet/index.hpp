#pragma once
#include <cstdint>

#include "pkg_core/ordered_map.hpp"

namespace spreadsheet {

// Text to integer, in first-insertion order; setting a key again changes its value, not its place.
using OrderedIndexMap = core::OrderedMap<std::int64_t>;

// Lookup maps of a sheet: first cell of a row -> row number, header text -> column number.
struct Index {
    OrderedIndexMap rows;
    OrderedIndexMap columns;

    // Empties rows, then columns.
    void clear();
};

}  // namespace spreadsheet
