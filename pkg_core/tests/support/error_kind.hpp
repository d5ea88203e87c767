#pragma once
// Error kinds as values for tables of failing cases: tests compare the class that was thrown,
// not the kind's name as text.
#include <iosfwd>

#include "pkg_core/errors.hpp"

namespace testsupport {

enum class ErrorKind { General, Unsupported, Format, Range, State, MissingValue, FileSystem, Other };

// The kind of the class that was thrown; Other for a class outside the seven kinds.
ErrorKind kindOf(const core::Error& error);

std::ostream& operator<<(std::ostream& out, ErrorKind kind);

}  // namespace testsupport
