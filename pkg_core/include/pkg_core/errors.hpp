#pragma once
// The error kinds of the whole system. Every failure is thrown as one of these; the
// command-line tool prints kind() and message(), callers and tests compare by type.
#include <stdexcept>
#include <string>

namespace core {

class Error : public std::runtime_error {
public:
    Error(std::string kind, std::string message, const std::string& textForm)
        : std::runtime_error(textForm), _kind(std::move(kind)), _message(std::move(message)) {}

    // Short name of the kind: Exception, Unsupported, Format, Range, State, MissingValue, FileSystem.
    const std::string& kind() const noexcept { return _kind; }
    // The message as the library words it, without any prefix.
    const std::string& message() const noexcept { return _message; }

private:
    std::string _kind;
    std::string _message;
};

// A rule violation of the library ("Invalid row!", "Unhandled format '.xls'.").
class GeneralException : public Error {
public:
    explicit GeneralException(const std::string& message) : Error("Exception", message, message) {}
};

// A package of no supported kind; its text form carries the usual prefix.
class UnsupportedError : public Error {
public:
    explicit UnsupportedError(const std::string& message)
        : Error("Unsupported", message, "Unsupported operation: " + message) {}
};

// A text that must be an integer, a number, UTF-8 or a date and is not.
class FormatError : public Error {
public:
    explicit FormatError(const std::string& message) : Error("Format", message, message) {}
};

// An index outside a list.
class RangeError : public Error {
public:
    explicit RangeError(const std::string& message) : Error("Range", message, message) {}
};

// A required XML element that is absent.
class StateError : public Error {
public:
    explicit StateError(const std::string& message = "No element") : Error("State", message, message) {}
};

// A required XML attribute that is absent.
class MissingValueError : public Error {
public:
    explicit MissingValueError(const std::string& message) : Error("MissingValue", message, message) {}
};

// Reading, writing or creating a file or folder failed; the message names the path and the reason.
class FileSystemError : public Error {
public:
    explicit FileSystemError(const std::string& message) : Error("FileSystem", message, message) {}
};

}  // namespace core
