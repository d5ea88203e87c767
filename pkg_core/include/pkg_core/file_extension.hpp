#pragma once
// Helpers on a file reference's path.
#include <string>
#include <string_view>

namespace core::FileExtension {

// The platform's path separator. Reading it first brings up the standard-folders registry
// (KorrPaths) and fails with the registry's error when that fails.
std::string pathSeparator();

// A backslash when the path holds one and the platform's separator is not a backslash; else a
// slash when the path holds one and the platform's separator is not a slash; else the
// platform's separator.
std::string getPathSeparator(std::string_view path);

// The last piece of the path split at getPathSeparator(); empty when the path ends with it.
std::string getName(std::string_view path);

// The piece of the name after its last "."; empty when the name has no "." or ends in one.
// Letters keep their case.
std::string getExtension(std::string_view path);

}  // namespace core::FileExtension
