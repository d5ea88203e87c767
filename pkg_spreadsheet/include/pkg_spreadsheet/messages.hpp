/*
 * Words the library's error texts: fixed ones are constexpr views, and those that carry values are
 * built by inline functions returning a new string. The functions only format what they are given;
 * comparing a number with its limit and raising the error are left to the caller. Some texts are
 * built in two stages: xmlError takes a reason, odsSheetTooLarge wraps a reason from the ods
 * functions, and limitExceeded joins a subject constant with a limit and a detail. No state is
 * kept and arguments are copied into the result, so calls may come in any order and the views
 * passed in need only live through the call.
 */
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
inline constexpr std::string_view kInvalidUtf16 = "An XML part in UTF-16 holds a broken character";
// The blank at the end is part of the text, so a comparison without it fails.
inline constexpr std::string_view kNotUniqueHeaders = "Not all headers are unique. ";

// ---- XML ---------------------------------------------------------------------------------------

// Where a part's text is not XML: "XML error in '<part>' on line <line>: <reason>" (without a
// part, "XML error on line <line>: <reason>"). Lines count from 1, after CR LF became LF.
inline std::string xmlError(std::string_view part, std::uint64_t line, std::string_view reason) {
    std::string where = part.empty() ? "XML error on line " : "XML error in '" + std::string(part) + "' on line ";
    return where + std::to_string(line) + ": " + std::string(reason);
}
// These reasons are fragments in lower case without a full stop, so that they read on after the
// colon of xmlError.
inline constexpr std::string_view kXmlBadPi = "malformed XML declaration or processing instruction";
inline constexpr std::string_view kXmlBadComment = "malformed comment";
inline constexpr std::string_view kXmlBadCdata = "malformed CDATA section";
inline constexpr std::string_view kXmlBadDoctype = "malformed document type declaration";
inline constexpr std::string_view kXmlBadStartElement = "malformed start tag";
inline constexpr std::string_view kXmlBadAttribute = "malformed attribute";
inline constexpr std::string_view kXmlBadEndElement = "malformed end tag";
inline constexpr std::string_view kXmlMismatch = "the end tag does not match the open element";
inline constexpr std::string_view kXmlUnrecognizedTag = "a '<' that starts no tag";
inline constexpr std::string_view kXmlNul = "the character U+0000, which XML does not allow";
inline constexpr std::string_view kXmlInvalidUtf8 = "bytes that are not UTF-8";
// Faults of the document's shape.
inline constexpr std::string_view kXmlTextOutsideRoot = "text outside the root element";
inline constexpr std::string_view kXmlCdataOutsideRoot = "a CDATA section outside the root element";
// XML allows the declaration only at the very start of a document; even white space or a comment
// before it makes it late.
inline constexpr std::string_view kXmlLateDeclaration = "an XML declaration after the start of the document";
inline constexpr std::string_view kXmlMisplacedDoctype = "a document type declaration after the root element or another one";
// A character reference to a code point XML does not allow.
inline constexpr std::string_view kBadCharacterReference = "a character reference to a character XML does not allow";

// ---- Workbook parts ----------------------------------------------------------------------------

// XLSX words it "of element", ODS "on element".
inline std::string missingAttribute(std::string_view attribute, std::string_view element) {
    // Differs from missingOdsAttribute in one word only. Merging the two would change a text that
    // tests compare.
    return "Missing attribute \"" + std::string(attribute) + "\" of element \"" + std::string(element) + "\"";
}
inline std::string missingOdsAttribute(std::string_view attribute, std::string_view element) {
    return "Missing attribute \"" + std::string(attribute) + "\" on element \"" + std::string(element) + "\"";
}
inline std::string indexOutOfRange(std::string_view what, std::int64_t index, std::size_t length) {
    // The length is the exclusive bound and is printed before the index. The index is signed, so a
    // negative one shows as it is: ("Style", -1, 5) gives "Style index out of range: index should
    // be less than 5: -1".
    return std::string(what) + " index out of range: index should be less than " + std::to_string(length) + ": " +
           std::to_string(index);
}
inline std::string noWorksheetRelationship(std::string_view id) {
    return "No worksheet relationship with id \"" + std::string(id) + "\"";
}
inline std::string dateOrTimeOutOfRange(std::string_view serial) {
    // The serial comes as text and is printed unchanged; passing a double through std::to_string
    // would cut it to six decimals.
    return "Date or time out of range: " + std::string(serial);
}
inline std::string timeValueTooShort(std::string_view text) {
    // The 3 is written into the text, so it has to change together with the check that reports it.
    return "Time value \"" + std::string(text) + "\" is shorter than 3 characters";
}

// ---- Sheet size ----------------------------------------------------------------------------------

// A sheet beyond what its 32-bit cell positions can hold.
inline std::string sheetCellsExceeded(std::uint64_t cells, std::uint64_t limit) {
    return "A sheet of " + std::to_string(cells) + " cells is more than " + std::to_string(limit) + " cells";
}

inline std::string worksheetTooLarge(std::string_view path, std::int64_t rows, std::int64_t columns,
                                     std::int64_t limit) {
    // Prints the two factors, not their product, so nothing is multiplied here that could
    // overflow.
    return "Sheet " + std::string(path) + " would hold " + std::to_string(rows) + " x " + std::to_string(columns) +
           " cells, more than the limit of " + std::to_string(limit);
}
inline std::string rowNumberBeyondLimit(std::int64_t number, std::string_view path, std::int64_t limit) {
    return "Row number " + std::to_string(number) + " in " + std::string(path) + " is beyond the limit of " +
           std::to_string(limit) + " rows";
}
// The limit, the element's position and its row number are integers that convert into each other,
// so a call with them swapped still compiles. Position and row number are both printed because
// they can differ: the second row element may carry row number 2000000.
inline std::string rowsExceedLimit(std::string_view path, std::int64_t limit, std::size_t element,
                                   std::int64_t number) {
    return "Rows of " + std::string(path) + " exceed the limit of " + std::to_string(limit) + " (row element number " +
           std::to_string(element) + " has row number " + std::to_string(number) + ")";
}
inline std::string cellReferenceBeyondLimit(std::string_view reference, std::string_view path, std::int64_t limit) {
    return "Cell reference " + std::string(reference) + " in " + std::string(path) + " is beyond the limit of " +
           std::to_string(limit) + " columns";
}
// As for rows, the cell's position in the row and the reference it carries are reported
// separately, since a row may skip columns.
inline std::string rowCellsExceedLimit(std::string_view path, std::int64_t limit, std::size_t cell,
                                       std::string_view reference) {
    return "Cells of one row of " + std::string(path) + " exceed the limit of " + std::to_string(limit) +
           " columns (cell " + std::to_string(cell) + " has reference " + std::string(reference) + ")";
}
// "Sheet "<name>" is too large: <why>", with the reasons of ODS tables below.
inline std::string odsSheetTooLarge(std::string_view sheet, std::string_view why) {
    // The reason is put in after the colon as given. Around odsRepeatedRows(5, 10, 12), sheet
    // "Data" gives: Sheet "Data" is too large: a row repeated 5 times after 10 rows would make
    // more than 12 rows.
    return "Sheet \"" + std::string(sheet) + "\" is too large: " + std::string(why);
}
// The cell total is passed in, not worked out from rows and columns as delimitedCellsExceeded
// does, so the caller must hand over a matching number.
inline std::string odsTableCells(std::int64_t rows, std::int64_t columns, std::int64_t cells, std::int64_t limit) {
    return std::to_string(rows) + " rows by " + std::to_string(columns) + " columns would make " +
           std::to_string(cells) + " cells, more than " + std::to_string(limit);
}
inline std::string odsRepeatedRows(std::int64_t repeat, std::int64_t rows, std::int64_t limit) {
    return "a row repeated " + std::to_string(repeat) + " times after " + std::to_string(rows) +
           " rows would make more than " + std::to_string(limit) + " rows";
}
// Here `cells` is the count before the repeated row is added, not the resulting total. With width
// 3, repeat 10, cells 80 and limit 100, the row would add 30 cells and reach 110.
inline std::string odsRepeatedRowCells(std::int64_t width, std::int64_t repeat, std::int64_t cells,
                                       std::int64_t limit) {
    return "a row of " + std::to_string(width) + " cells repeated " + std::to_string(repeat) + " times after " +
           std::to_string(cells) + " cells would make more than " + std::to_string(limit) + " cells";
}
// The limit is a number of columns and `cells` counts the current row only, unlike in
// odsRepeatedRowCells.
inline std::string odsRepeatedCells(std::int64_t repeat, std::int64_t cells, std::int64_t limit) {
    return "a cell repeated " + std::to_string(repeat) + " times after " + std::to_string(cells) +
           " cells would make a row wider than " + std::to_string(limit) + " columns";
}

// The workbook budget: "<what> <where> exceeds the limit of <limit> (<detail>)".
inline std::string limitExceeded(std::string_view what, std::int64_t limit, std::string_view detail) {
    // There is no separate parameter for a place, so a caller that names one puts it into `what`.
    std::string text(what);
    text += " exceeds the limit of ";
    text += std::to_string(limit);
    // Without a detail the parentheses are left out as well: kXmlDepth with limit 1000000 gives
    // "XML element nesting exceeds the limit of 1000000".
    if (!detail.empty()) {
        text += " (";
        text += detail;
        text += ")";
    }
    return text;
}

// The subjects for limitExceeded are worded in the singular, because "exceeds" follows them
// directly.
inline constexpr std::string_view kInflatedBytes = "The workbook's inflated data";
inline constexpr std::string_view kWholePartBytes = "A part read whole";
inline constexpr std::string_view kWorkbookCells = "The workbook's cell count";
inline constexpr std::string_view kWorkbookSheets = "The workbook's sheet count";
inline constexpr std::string_view kSharedStrings = "The shared-string count";
inline constexpr std::string_view kSharedStringBytes = "The shared strings' text size";
inline constexpr std::string_view kSharedStringNesting = "Nesting of shared-string items";
// Tables and rows share one limit constant, kMaxOdsNesting, so the subject is what tells which
// nesting went too deep.
inline constexpr std::string_view kOdsTableNesting = "Nesting of ODS tables";
inline constexpr std::string_view kOdsRowNesting = "Nesting of ODS rows";
inline constexpr std::string_view kXmlDepth = "XML element nesting";
inline constexpr std::string_view kXmlAttributes = "The attribute count of one XML element";
inline constexpr std::string_view kXmlTokenBytes = "The size of one XML tag, text or comment";
// The decoded and converted text limits have the same default value, so the number alone would not
// tell them apart.
inline constexpr std::string_view kDecodedTextBytes = "The workbook's decoded text size";
inline constexpr std::string_view kConvertedTextBytes = "The workbook's converted text size";

// ---- ZIP -----------------------------------------------------------------------------------------

inline std::string zipEntryDamaged(std::string_view path) {
    return "ZIP entry '" + std::string(path) + "' cannot be decompressed";
}
inline std::string inflatedBytesExceeded(std::int64_t limit, std::string_view path) {
    // The detail opens with the unit of the number just before it: "exceeds the limit of
    // 8589934592 (bytes, reached while reading 'content.xml')". The total runs over all entries,
    // so the path names where it was reached, not necessarily the largest entry.
    return limitExceeded(kInflatedBytes, limit, "bytes, reached while reading '" + std::string(path) + "'");
}
inline std::string wholePartBytesExceeded(std::int64_t limit, std::string_view path) {
    return limitExceeded(kWholePartBytes, limit, "bytes, ZIP entry '" + std::string(path) + "' inflates to more");
}

// ---- Encrypted workbooks --------------------------------------------------------------------

// A compound file holding an encrypted package that cannot be read as one; `what` says where.
inline std::string damagedCompoundFile(std::string_view what) {
    return "Damaged compound file: " + std::string(what);
}
inline constexpr std::string_view kSpinCount = "The key derivation's spin count";
inline constexpr std::string_view kEncryptionInfoBytes = "The size of the encryption description";
// The limit comes first and the requested count second; both have the same type, so the compiler
// does not notice a swap.
inline std::string spinCountExceeded(std::int64_t limit, std::int64_t spinCount) {
    return limitExceeded(kSpinCount, limit, "the encrypted workbook asks for " + std::to_string(spinCount) + " rounds");
}
inline std::string encryptionInfoBytesExceeded(std::int64_t limit, std::uint64_t bytes) {
    return limitExceeded(kEncryptionInfoBytes, limit, "bytes; the encrypted workbook's holds " + std::to_string(bytes));
}

// ---- Delimited text and the entry point ---------------------------------------------------------

// A file whose extension the library does not read.
inline std::string unhandledFormat(std::string_view extension) {
    // The dot is added here, so the extension is passed without one: "pdf" gives "Unhandled format
    // '.pdf'."
    return "Unhandled format '." + std::string(extension) + "'.";
}

// Delimited text beyond the size of a full sheet; rows are counted from 1.
inline constexpr std::string_view kDelimitedTooLarge = "Delimited text too large: ";
inline std::string delimitedRowsExceeded(std::int64_t limit) {
    return std::string(kDelimitedTooLarge) + "more than " + std::to_string(limit) + " rows";
}
inline std::string delimitedCellsExceeded(std::uint64_t rows, std::uint64_t width, std::int64_t limit) {
    // `width` is the widest row, so the product counts short rows at full width and can exceed the
    // cells present in the text. For example, 1000000 rows of up to 60 cells are reported as
    // 60000000, above a limit of 50000000. At the full sheet size, 1048576 x 16384 is 2^34, which
    // fits easily in 64 bits.
    return std::string(kDelimitedTooLarge) + std::to_string(rows) + " rows of up to " + std::to_string(width) +
           " cells would make " + std::to_string(rows * width) + " cells, more than " + std::to_string(limit);
}
inline std::string delimitedRowCellsExceeded(std::uint64_t row, std::int64_t limit) {
    // The row number is printed as given, so a caller counting from 0 has to add 1 first.
    return std::string(kDelimitedTooLarge) + "row " + std::to_string(row) + " has more than " +
           std::to_string(limit) + " cells";
}
inline std::string delimitedRowBytesExceeded(std::uint64_t row, std::uint64_t limit) {
    return std::string(kDelimitedTooLarge) + "row " + std::to_string(row) + " holds more than " +
           std::to_string(limit) + " bytes";
}

}  // namespace spreadsheet::messages
