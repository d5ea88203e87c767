#pragma once
// The work one input may cause, bounded per workbook: exceeding a limit fails with a clear
// GeneralException naming the limit and the numbers, instead of exhausting memory, time or
// the stack. A full-size legitimate workbook (1,048,576 rows of the office suites' shape)
// stays within every limit.
#include <cstdint>

namespace spreadsheet::limits {

inline constexpr std::int64_t kMaxRows = 1'048'576;         // rows appended to one table
inline constexpr std::int64_t kMaxColumns = 16'384;         // cells of one row
inline constexpr std::int64_t kMaxCells = 50'000'000;       // cells materialised over all tables of a workbook

// Inflated bytes over every read of every ZIP entry of one workbook: well above the 2.2 GB
// content.xml of a 1,000,000-row ODS.
inline constexpr std::int64_t kMaxInflatedBytes = 8LL << 30;
// A part read whole (small parts kept as a DOM, such as the XLSX styles); large parts are streamed.
inline constexpr std::int64_t kMaxWholePartBytes = 64LL << 20;

inline constexpr std::int64_t kMaxSharedStrings = 16'777'216;       // entries of the shared-string table
inline constexpr std::int64_t kMaxSharedStringBytes = 1LL << 30;    // their texts together
inline constexpr std::int64_t kMaxSharedStringNesting = 64;         // "si" inside "si"
inline constexpr std::int64_t kMaxOdsNesting = 64;                  // ODS tables in tables, rows in rows
inline constexpr std::int64_t kMaxXmlDepth = 1'000'000;              // open elements at once
inline constexpr std::int64_t kMaxXmlAttributes = 10'000;           // attributes of one element
inline constexpr std::int64_t kMaxXmlTokenBytes = 256LL << 20;      // one tag, text node, comment...
// Text over all sheets of a workbook, each distinct text counted once: as decoded (shared
// strings included), and as converted for the sheets where conversion changes it.
inline constexpr std::int64_t kMaxDecodedTextBytes = 1LL << 30;
inline constexpr std::int64_t kMaxConvertedTextBytes = 1LL << 30;

}  // namespace spreadsheet::limits

// Delimited text (csv, tsv): the sizes of a full sheet, counted while the lines are parsed. Rows
// are rows appended; cells are rows times the widest row, checked before any row is padded.
namespace spreadsheet::limits {

inline constexpr std::int64_t kMaxDelimitedRows = 1'048'576;
inline constexpr std::int64_t kMaxDelimitedColumns = 16'384;
inline constexpr std::int64_t kMaxDelimitedCells = 50'000'000;

}  // namespace spreadsheet::limits
