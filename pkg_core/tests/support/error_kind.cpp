/*
 * Turns a caught core::Error into an ErrorKind value that tests can compare, and prints such
 * values in failed comparisons. The class found by dynamic casts must agree with the kind the
 * object itself reports; otherwise the result lies outside the named kinds, and PrintTo shows it
 * as a number.
 */
#include "support/error_kind.hpp"

#include <optional>
#include <ostream>

namespace testsupport {
namespace {

template <class Kind>
bool is(const core::Error& error) {
    // The pointer form of the cast gives null on a mismatch, where the reference form would throw.
    return dynamic_cast<const Kind*>(&error) != nullptr;
}

std::optional<ErrorKind> kindOfClass(const core::Error& error) {
    // The first match wins, and a class derived from one of these counts as its base.
    if (is<core::GeneralException>(error)) return ErrorKind::General;
    if (is<core::UnsupportedError>(error)) return ErrorKind::Unsupported;
    if (is<core::FormatError>(error)) return ErrorKind::Format;
    if (is<core::RangeError>(error)) return ErrorKind::Range;
    if (is<core::StateError>(error)) return ErrorKind::State;
    if (is<core::MissingValueError>(error)) return ErrorKind::MissingValue;
    if (is<core::FileSystemError>(error)) return ErrorKind::FileSystem;
    return std::nullopt;
}

}  // namespace

ErrorKind kindOf(const core::Error& error) {
    // A class outside the seven, or one carrying another kind than its class, reads as no kind
    // at all, which no table of cases expects.
    const std::optional<ErrorKind> kind = kindOfClass(error);
    if (!kind || *kind != error.kind()) return static_cast<ErrorKind>(-1);
    return *kind;
}

}  // namespace testsupport

namespace core {

void PrintTo(ErrorKind kind, std::ostream* out) {
    switch (kind) {
    case ErrorKind::General: *out << "GeneralException"; return;
    case ErrorKind::Unsupported: *out << "UnsupportedError"; return;
    case ErrorKind::Format: *out << "FormatError"; return;
    case ErrorKind::Range: *out << "RangeError"; return;
    case ErrorKind::State: *out << "StateError"; return;
    case ErrorKind::MissingValue: *out << "MissingValueError"; return;
    case ErrorKind::FileSystem: *out << "FileSystemError"; return;
    }
    *out << "ErrorKind " << static_cast<int>(kind);
}

}  // namespace core
