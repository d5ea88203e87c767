#include "pkg_core/file_extension.hpp"

#include "pkg_core/korr_paths.hpp"

namespace core::FileExtension {
namespace {

constexpr std::string_view kPlatformSeparator = "/";

// The text after the last separator; the whole path when it has none.
std::string_view nameAfter(std::string_view path, std::string_view separator) {
    const std::size_t last = path.rfind(separator);
    return last == std::string_view::npos ? path : path.substr(last + separator.size());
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

std::string getName(std::string_view path) { return std::string(nameAfter(path, getPathSeparator(path))); }

std::string getExtension(std::string_view path) { return std::string(extensionOfName(getName(path))); }

std::optional<std::string_view> folderOf(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    return path.substr(0, slash);
}

std::string_view fileNameOf(std::string_view path) { return nameAfter(path, "/"); }

std::string_view baseNameOf(std::string_view path) {
    const std::string_view name = fileNameOf(path);
    return name.substr(0, name.rfind('.'));
}

std::string_view extensionOf(std::string_view path) { return extensionOfName(fileNameOf(path)); }

}  // namespace core::FileExtension
