#pragma once
// Included first into every test of a Windows build: the few POSIX calls the tests use to set
// up their temporary HOME and folders, mapped to the C runtime. Tests only; the libraries go
// through pkg_core's platform boundary.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <direct.h>
#include <io.h>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (!overwrite && std::getenv(name) != nullptr) return 0;
    return ::_putenv_s(name, value) == 0 ? 0 : -1;
}

// An empty value removes the variable on Windows.
inline int unsetenv(const char* name) { return ::_putenv_s(name, "") == 0 ? 0 : -1; }

inline char* mkdtemp(char* pattern) {
    if (::_mktemp_s(pattern, std::strlen(pattern) + 1) != 0) return nullptr;
    return ::_mkdir(pattern) == 0 ? pattern : nullptr;
}

// Permission bits are not enforced on Windows (a folder's read-only flag does not stop writes
// into it): tests that rely on them skip as they do for root.
inline unsigned geteuid() { return 0; }
