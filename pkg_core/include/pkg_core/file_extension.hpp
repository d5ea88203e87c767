#pragma once
// Helpers on a file reference's path.
#include <optional>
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

// The last piece of the path split at getPathSeparator(); empty when the path ends with it. On
// Windows, where a path may mix backslashes and slashes, the piece after the last of either.
std::string getName(std::string_view path);

// The piece of the name after its last "."; empty when the name has no "." or ends in one.
// Letters keep their case.
std::string getExtension(std::string_view path);

// The helpers below split at the system's separators (platform::kPathSeparators: the slash
// alone on Linux and macOS, where a backslash is part of a name; slash and backslash on Windows)
// and need no standard folders. A chosen file's briefing goes into its folder, named after it.

// The path up to, not including, its last separator; nullopt when it has none ("/a.csv" gives "").
std::optional<std::string_view> folderOf(std::string_view path);
// The text after the last separator; the whole path when it has none.
std::string_view fileNameOf(std::string_view path);
// The file name up to, not including, its last "."; the whole name when it has none.
// "/x/plan.final.xlsx" gives "plan.final".
std::string_view baseNameOf(std::string_view path);
// The file name after its last "."; empty when it has none. Letters keep their case.
std::string_view extensionOf(std::string_view path);

}  // namespace core::FileExtension
