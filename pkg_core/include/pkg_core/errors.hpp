#pragma once
// The error kinds of the whole system. Every failure is thrown as one of these; the
// command-line tool prints kindName() and message(), callers decide by kind() and reason().
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

namespace core {

// One per error class below; kindName() is how the command-line tool and the window's details
// print it.
enum class ErrorKind { General, Unsupported, Format, Range, State, MissingValue, FileSystem };

constexpr const char* kindName(ErrorKind kind) noexcept {
    switch (kind) {
    case ErrorKind::General: return "Exception";
    case ErrorKind::Unsupported: return "Unsupported";
    case ErrorKind::Format: return "Format";
    case ErrorKind::Range: return "Range";
    case ErrorKind::State: return "State";
    case ErrorKind::MissingValue: return "MissingValue";
    case ErrorKind::FileSystem: return "FileSystem";
    }
    return "Exception";
}

// Why an error was raised, for callers that act on it (the window picks its advice by this,
// never by the message text). Most errors need no more than their kind: Unspecified.
enum class Reason {
    Unspecified,
    InvalidRow,          // delimited text: a row the row parser refuses (line() tells where)
    IncompleteLastRow,   // delimited text: ends inside a quoted cell (line() is where it opens)
    UnhandledFormat,     // an extension no loader takes
    NotAWorkbook,        // a package or file of no supported kind
    EncryptedWorkbook,   // a password-protected workbook (an encrypted package in a compound file)
    LegacyExcelWorkbook, // the binary Excel format of before 2007, under a new extension
    FileNotFound,        // the file to read does not exist
    FileUnreadable,      // the file exists but cannot be read
    CannotWrite,         // the briefing file cannot be written into its folder
    LimitExceeded,       // a named limit of the library
    MalformedPart,       // a workbook part that is not well-formed XML (part() and line() tell where)
    DamagedPackage,      // a ZIP package whose end is missing or cut short (an interrupted download)
};

// The reason and the place it concerns, carried beside the message.
struct ErrorDetail {
    Reason reason = Reason::Unspecified;
    std::int64_t line = 0;  // 1-based line of the text concerned, 0 when none applies
    std::string part = {};  // the workbook part (ZIP entry) concerned, empty when none applies
    // LimitExceeded: the limit passed, named as its constant is written ("kMaxRows" for
    // spreadsheet::limits::kMaxRows; a few bounds of storage and the briefing's size are named by
    // their own constants), the value in force (a ZipArchive may be given lower budgets), and how
    // much was asked for or counted when the check failed, in the limit's unit (0 when unknown).
    // Counting stops at the first step past the limit, so an amount counted while reading is a
    // lower bound.
    std::string limit = {};
    std::int64_t limitValue = 0;
    std::int64_t amount = 0;
};

class Error : public std::runtime_error {
public:
    Error(ErrorKind kind, std::string message, const std::string& textForm, ErrorDetail detail = {})
        : std::runtime_error(textForm), _kind(kind), _message(std::move(message)), _detail(std::move(detail)) {}

    ErrorKind kind() const noexcept { return _kind; }
    // Short name of the kind: Exception, Unsupported, Format, Range, State, MissingValue, FileSystem.
    const char* kindName() const noexcept { return core::kindName(_kind); }
    // The message as the library words it, without any prefix.
    const std::string& message() const noexcept { return _message; }
    Reason reason() const noexcept { return _detail.reason; }
    std::int64_t line() const noexcept { return _detail.line; }
    const std::string& part() const noexcept { return _detail.part; }
    const std::string& limit() const noexcept { return _detail.limit; }
    std::int64_t limitValue() const noexcept { return _detail.limitValue; }
    std::int64_t amount() const noexcept { return _detail.amount; }

private:
    ErrorKind _kind;
    std::string _message;
    ErrorDetail _detail;
};

// A rule violation of the library ("Invalid row!", "Unhandled format '.xls'.").
class GeneralException : public Error {
public:
    explicit GeneralException(const std::string& message, ErrorDetail detail = {})
        : Error(ErrorKind::General, message, message, std::move(detail)) {}
};

// A package of no supported kind; its text form carries the usual prefix.
class UnsupportedError : public Error {
public:
    explicit UnsupportedError(const std::string& message, ErrorDetail detail = {Reason::NotAWorkbook})
        : Error(ErrorKind::Unsupported, message, "Unsupported operation: " + message, std::move(detail)) {}
};

// A text that must be an integer, a number, UTF-8 or a date and is not.
class FormatError : public Error {
public:
    explicit FormatError(const std::string& message, ErrorDetail detail = {})
        : Error(ErrorKind::Format, message, message, std::move(detail)) {}
};

// An index outside a list.
class RangeError : public Error {
public:
    explicit RangeError(const std::string& message) : Error(ErrorKind::Range, message, message) {}
};

// A required XML element that is absent.
class StateError : public Error {
public:
    explicit StateError(const std::string& message = "No element") : Error(ErrorKind::State, message, message) {}
};

// A required XML attribute that is absent.
class MissingValueError : public Error {
public:
    explicit MissingValueError(const std::string& message) : Error(ErrorKind::MissingValue, message, message) {}
};

// Reading, writing or creating a file or folder failed; the message names the path and the reason.
class FileSystemError : public Error {
public:
    explicit FileSystemError(const std::string& message, ErrorDetail detail = {})
        : Error(ErrorKind::FileSystem, message, message, std::move(detail)) {}
};

}  // namespace core
