#pragma once
// Every message text of the library, in one place; tests compare against these.
#include <cstdint>
#include <string>
#include <string_view>

namespace spreadsheet::messages {

inline constexpr std::string_view kInvalidRow = "Invalid row!";
inline constexpr std::string_view kIncompleteLastRow = "incomplete or invalid last row";
inline constexpr std::string_view kFormatUnsupported = "Spreadsheet format unsupported";
inline constexpr std::string_view kInvalidDateFormat = "Invalid date format";
inline constexpr std::string_view kTimeOutOfRange = "Time out of range";
inline constexpr std::string_view kNoElement = "No element";
inline constexpr std::string_view kNoRootElement = "Expected a single root element";
inline constexpr std::string_view kNotUniqueHeaders = "Not all headers are unique. ";

// The workbook budget: "<what> <where> exceeds the limit of <limit> (<detail>)".
inline std::string limitExceeded(std::string_view what, std::int64_t limit, std::string_view detail) {
    std::string text(what);
    text += " exceeds the limit of ";
    text += std::to_string(limit);
    if (!detail.empty()) {
        text += " (";
        text += detail;
        text += ")";
    }
    return text;
}

inline constexpr std::string_view kInflatedBytes = "The workbook's inflated data";
inline constexpr std::string_view kWholePartBytes = "A part read whole";
inline constexpr std::string_view kWorkbookCells = "The workbook's cell count";
inline constexpr std::string_view kSharedStrings = "The shared-string count";
inline constexpr std::string_view kSharedStringBytes = "The shared strings' text size";
inline constexpr std::string_view kSharedStringNesting = "Nesting of shared-string items";
inline constexpr std::string_view kOdsTableNesting = "Nesting of ODS tables";
inline constexpr std::string_view kOdsRowNesting = "Nesting of ODS rows";
inline constexpr std::string_view kXmlDepth = "XML element nesting";
inline constexpr std::string_view kXmlAttributes = "The attribute count of one XML element";
inline constexpr std::string_view kXmlTokenBytes = "The size of one XML tag, text or comment";

// The ZIP layer.
inline std::string zipEntryDamaged(std::string_view path) {
    return "ZIP entry '" + std::string(path) + "' cannot be decompressed";
}
inline std::string inflatedBytesExceeded(std::int64_t limit, std::string_view path) {
    return limitExceeded(kInflatedBytes, limit, "bytes, reached while reading '" + std::string(path) + "'");
}
inline std::string wholePartBytesExceeded(std::int64_t limit, std::string_view path) {
    return limitExceeded(kWholePartBytes, limit, "bytes, ZIP entry '" + std::string(path) + "' inflates to more");
}

// A file whose extension the library does not read.
inline std::string unhandledFormat(std::string_view extension) {
    return "Unhandled format '." + std::string(extension) + "'.";
}

// A sheet beyond what its 32-bit cell positions can hold.
inline std::string sheetCellsExceeded(std::uint64_t cells, std::uint64_t limit) {
    return "A sheet of " + std::to_string(cells) + " cells is more than " + std::to_string(limit) + " cells";
}

// Delimited text beyond the size of a full sheet; rows are counted from 1.
inline constexpr std::string_view kDelimitedTooLarge = "Delimited text too large: ";
inline std::string delimitedRowsExceeded(std::int64_t limit) {
    return std::string(kDelimitedTooLarge) + "more than " + std::to_string(limit) + " rows";
}
inline std::string delimitedCellsExceeded(std::uint64_t rows, std::uint64_t width, std::int64_t limit) {
    return std::string(kDelimitedTooLarge) + std::to_string(rows) + " rows of up to " + std::to_string(width) +
           " cells would make " + std::to_string(rows * width) + " cells, more than " + std::to_string(limit);
}
inline std::string delimitedRowCellsExceeded(std::uint64_t row, std::int64_t limit) {
    return std::string(kDelimitedTooLarge) + "row " + std::to_string(row) + " has more than " +
           std::to_string(limit) + " cells";
}
inline std::string delimitedRowBytesExceeded(std::uint64_t row, std::uint64_t limit) {
    return std::string(kDelimitedTooLarge) + "row " + std::to_string(row) + " holds more than " +
           std::to_string(limit) + " bytes";
}

// A character reference to a code point XML does not allow.
inline constexpr std::string_view kBadCharacterReference = "Character reference to a character XML does not allow";

}  // namespace spreadsheet::messages
