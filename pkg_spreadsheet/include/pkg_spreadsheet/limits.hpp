#pragma once
// The work one input may cause, bounded per workbook: exceeding a limit fails with a clear
// GeneralException naming the limit and the numbers, instead of exhausting memory, time or
// the stack. A full-size legitimate workbook (1,048,576 rows of the office suites' shape)
// stays within every limit.
#include <cstdint>
#include <string_view>

namespace spreadsheet {

// A limit's value with the name its constant is written under, which errors report beside it.
struct Limit {
    std::string_view name;
    std::int64_t value;

    // The same limit at another value: an instance's own cap, lowered in tests.
    constexpr Limit withValue(std::int64_t other) const { return {name, other}; }
};

}  // namespace spreadsheet

namespace spreadsheet::limits {

inline constexpr Limit kMaxRows{"kMaxRows", 1'048'576};         // rows appended to one table
inline constexpr Limit kMaxColumns{"kMaxColumns", 16'384};         // cells of one row
inline constexpr Limit kMaxCells{"kMaxCells", 50'000'000};       // cells materialised over all tables of a workbook
// Sheets and tables of a workbook as its file lists them (XLSX sheet entries, ODS tables):
// ten times the most office programs hold (about 10,000).
inline constexpr Limit kMaxSheets{"kMaxSheets", 100'000};
// What a sheet costs beside its cells (its name, its table's build and the sheet itself, about
// 2 KB), counted against kMaxCells as that many cells: any number of small sheets stays within
// the memory that the cell limit allows.
inline constexpr std::int64_t kCellsPerSheet = 64;

// Inflated bytes over every read of every ZIP entry of one workbook: well above the 2.2 GB
// content.xml of a 1,000,000-row ODS.
inline constexpr Limit kMaxInflatedBytes{"kMaxInflatedBytes", 8LL << 30};
// A part read whole, or streamed but kept whole (the XLSX styles); large parts are streamed.
inline constexpr Limit kMaxWholePartBytes{"kMaxWholePartBytes", 64LL << 20};

inline constexpr Limit kMaxSharedStrings{"kMaxSharedStrings", 16'777'216};       // entries of the shared-string table
inline constexpr Limit kMaxSharedStringBytes{"kMaxSharedStringBytes", 1LL << 30};    // their texts together
inline constexpr Limit kMaxSharedStringNesting{"kMaxSharedStringNesting", 64};         // "si" inside "si"
inline constexpr Limit kMaxOdsNesting{"kMaxOdsNesting", 64};                  // ODS tables in tables, rows in rows
inline constexpr Limit kMaxXmlDepth{"kMaxXmlDepth", 1'000'000};              // open elements at once
inline constexpr Limit kMaxXmlAttributes{"kMaxXmlAttributes", 10'000};           // attributes of one element
inline constexpr Limit kMaxXmlTokenBytes{"kMaxXmlTokenBytes", 256LL << 20};      // one tag, text node, comment...
// Text over all sheets of a workbook, each distinct text counted once: as decoded (shared
// strings included), and as converted for the sheets where conversion changes it.
inline constexpr Limit kMaxDecodedTextBytes{"kMaxDecodedTextBytes", 1LL << 30};
inline constexpr Limit kMaxConvertedTextBytes{"kMaxConvertedTextBytes", 1LL << 30};

// An encrypted workbook: the rounds of hashing its key derivation may ask for (Excel writes
// 100,000; at the limit SHA-512 takes a few seconds), and the size of the description of its
// encryption, an XML text of a few KB.
inline constexpr Limit kMaxSpinCount{"kMaxSpinCount", 10'000'000};
inline constexpr Limit kMaxEncryptionInfoBytes{"kMaxEncryptionInfoBytes", 1LL << 20};

// Bounds of storage: a sheet's cells and the text of one delimited row are counted in 32-bit
// positions, far beyond what the limits above let through.
inline constexpr Limit kMaxStoredCells{"kMaxStoredCells", 4'294'967'295};
inline constexpr Limit kMaxDelimitedRowBytes{"kMaxDelimitedRowBytes", 4'294'967'295};

// The largest briefing file written (4 GiB): far beyond the text a full sheet of ordinary cells
// holds, and known before anything is written.
inline constexpr Limit kMaxBriefingBytes{"kMaxBriefingBytes", std::int64_t{4} << 30};

}  // namespace spreadsheet::limits

// Delimited text (csv, tsv): the sizes of a full sheet, counted while the lines are parsed. Rows
// are rows appended; cells are rows times the widest row, checked before any row is padded.
namespace spreadsheet::limits {

inline constexpr Limit kMaxDelimitedRows{"kMaxDelimitedRows", 1'048'576};
inline constexpr Limit kMaxDelimitedColumns{"kMaxDelimitedColumns", 16'384};
inline constexpr Limit kMaxDelimitedCells{"kMaxDelimitedCells", 50'000'000};

}  // namespace spreadsheet::limits

namespace spreadsheet {

// The limits a read works under, each with its name: the constants above unless a test lowers
// one to reach it with a small input.
struct Limits {
    Limit sharedStrings = limits::kMaxSharedStrings;
    Limit sharedStringBytes = limits::kMaxSharedStringBytes;
    Limit decodedTextBytes = limits::kMaxDecodedTextBytes;
    Limit convertedTextBytes = limits::kMaxConvertedTextBytes;
};

}  // namespace spreadsheet
