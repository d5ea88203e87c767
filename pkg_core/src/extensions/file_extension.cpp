#include "pkg_core/file_extension.hpp"

#include "pkg_core/korr_paths.hpp"
#include "pkg_core/platform.hpp"

namespace core::FileExtension {
namespace {

constexpr std::string_view kPlatformSeparator = "/";

// The text after the last separator; the whole path when it has none.
std::string_view nameAfter(std::string_view path, std::string_view separator) {
    const std::size_t last = path.rfind(separator);
    return last == std::string_view::npos ? path : path.substr(last + separator.size());
}

// The text after the last separator of this system; the whole path when it has none.
std::string_view nameAfterLastSeparator(std::string_view path) {
    const std::size_t last = path.find_last_of(platform::kPathSeparators);
    return last == std::string_view::npos ? path : path.substr(last + 1);
}

// The piece of a file name after its last "."; empty when it has none.
std::string_view extensionOfName(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

}  // namespace

std::string pathSeparator() {
    KorrPaths::instance();
    return std::string(kPlatformSeparator);
}

std::string getPathSeparator(std::string_view path) {
    const std::string platform = pathSeparator();
    if (path.find('\\') != std::string_view::npos && platform != "\\") return "\\";
    if (path.find('/') != std::string_view::npos && platform != "/") return "/";
    return platform;
}

std::string getName(std::string_view path) {
    const std::string separator = getPathSeparator(path);
    // Where a path may mix both separators, the name starts after the last of either.
    if (platform::kPathSeparators.size() > 1) return std::string(nameAfterLastSeparator(path));
    return std::string(nameAfter(path, separator));
}

std::string getExtension(std::string_view path) { return std::string(extensionOfName(getName(path))); }

std::optional<std::string_view> folderOf(std::string_view path) {
    const std::size_t last = path.find_last_of(platform::kPathSeparators);
    if (last == std::string_view::npos) return std::nullopt;
    return path.substr(0, last);
}

std::string_view fileNameOf(std::string_view path) { return nameAfterLastSeparator(path); }

std::string_view baseNameOf(std::string_view path) {
    const std::string_view name = fileNameOf(path);
    return name.substr(0, name.rfind('.'));
}

std::string_view extensionOf(std::string_view path) { return extensionOfName(fileNameOf(path)); }

}  // namespace core::FileExtension
