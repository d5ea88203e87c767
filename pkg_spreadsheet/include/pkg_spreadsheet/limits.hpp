#pragma once
// Sizes beyond the formats' own limits fail with a clear GeneralException instead of
// exhausting memory or the stack.
#include <cstdint>

namespace spreadsheet::limits {

inline constexpr std::int64_t kMaxRows = 1'048'576;         // rows per table
inline constexpr std::int64_t kMaxColumns = 16'384;         // columns per table
inline constexpr std::int64_t kMaxCells = 50'000'000;       // cells materialised per table
inline constexpr std::int64_t kMaxEntryBytes = 1LL << 30;   // inflated bytes per ZIP entry

}  // namespace spreadsheet::limits

// Delimited text (csv, tsv): the sizes of a full sheet, counted while the lines are parsed. Rows
// are rows appended; cells are rows times the widest row, checked before any row is padded.
namespace spreadsheet::limits {

inline constexpr std::int64_t kMaxDelimitedRows = 1'048'576;
inline constexpr std::int64_t kMaxDelimitedColumns = 16'384;
inline constexpr std::int64_t kMaxDelimitedCells = 50'000'000;

}  // namespace spreadsheet::limits
