/*
 * Turns a caught error into an enum value by testing its dynamic type against one class after
 * another, and prints that value as a class name so that a failed comparison is readable.
 */
#include "support/error_kind.hpp"

#include <ostream>

namespace testsupport {
namespace {

// The pointer form of dynamic_cast gives null on a mismatch instead of throwing. It also accepts
// classes derived from Kind.
template <class Kind>
bool is(const core::Error& error) {
    return dynamic_cast<const Kind*>(&error) != nullptr;
}

}  // namespace

ErrorKind kindOf(const core::Error& error) {
    // The first match wins, so a class derived from another one in this chain has to be tested
    // before its base.
    if (is<core::GeneralException>(error)) return ErrorKind::General;
    if (is<core::UnsupportedError>(error)) return ErrorKind::Unsupported;
    if (is<core::FormatError>(error)) return ErrorKind::Format;
    if (is<core::RangeError>(error)) return ErrorKind::Range;
    if (is<core::StateError>(error)) return ErrorKind::State;
    if (is<core::MissingValueError>(error)) return ErrorKind::MissingValue;
    if (is<core::FileSystemError>(error)) return ErrorKind::FileSystem;
    return ErrorKind::Other;
}

std::ostream& operator<<(std::ostream& out, ErrorKind kind) {
    switch (kind) {
    case ErrorKind::General: return out << "GeneralException";
    case ErrorKind::Unsupported: return out << "UnsupportedError";
    case ErrorKind::Format: return out << "FormatError";
    case ErrorKind::Range: return out << "RangeError";
    case ErrorKind::State: return out << "StateError";
    case ErrorKind::MissingValue: return out << "MissingValueError";
    case ErrorKind::FileSystem: return out << "FileSystemError";
    // Leaves the switch for the shared text below.
    case ErrorKind::Other: break;
    }
    return out << "another error class";
}

}  // namespace testsupport
