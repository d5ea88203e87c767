#pragma once
// Error kinds as values for tables of failing cases: tests compare the class that was thrown, by
// the library's own core::ErrorKind, not the kind's name as text.
#include <iosfwd>

#include "pkg_core/errors.hpp"

namespace testsupport {

using core::ErrorKind;

// The kind of the class that was thrown. A class outside the seven kinds, or one whose kind
// differs from the one the error carries, gives a value that is none of the kinds.
ErrorKind kindOf(const core::Error& error);

}  // namespace testsupport

namespace core {

// How GoogleTest prints a kind in a failed comparison: the class it stands for.
void PrintTo(ErrorKind kind, std::ostream* out);

}  // namespace core
