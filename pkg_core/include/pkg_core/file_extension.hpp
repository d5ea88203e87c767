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

// The last piece of the path split at getPathSeparator(); empty when the path ends with it.
std::string getName(std::string_view path);

// The piece of the name after its last "."; empty when the name has no "." or ends in one.
// Letters keep their case.
std::string getExtension(std::string_view path);

// The helpers below split at "/" alone, whatever else the path holds, and need no standard
// folders: chosen files come from the file dialog with slashes, and their briefing file's folder
// and name are cut at the last "/" even when a name holds a backslash.

// The path up to, not including, its last "/"; nullopt when it has none ("/a.csv" gives "").
std::optional<std::string_view> folderOf(std::string_view path);
// The text after the last "/"; the whole path when it has none.
std::string_view fileNameOf(std::string_view path);
// The file name up to, not including, its last "."; the whole name when it has none.
// "/x/plan.final.xlsx" gives "plan.final".
std::string_view baseNameOf(std::string_view path);
// The file name after its last "."; empty when it has none. Letters keep their case.
std::string_view extensionOf(std::string_view path);

}  // namespace core::FileExtension
