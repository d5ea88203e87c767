#include "pkg_core/file_extension.hpp"

#include "pkg_core/korr_paths.hpp"

namespace core::FileExtension {
namespace {
constexpr std::string_view kPlatformSeparator = "/";
}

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
    const std::size_t last = path.rfind(separator);
    if (last == std::string_view::npos) return std::string(path);
    return std::string(path.substr(last + separator.size()));
}

std::string getExtension(std::string_view path) {
    const std::string name = getName(path);
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return "";
    return name.substr(dot + 1);
}

}  // namespace core::FileExtension
