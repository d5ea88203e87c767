/*
 * Resolves a fixed set of folders once, when the shared instance is first read, and keeps their
 * paths as strings. The constructor runs the steps in order, and the documents, downloads and
 * fonts steps build on the home path, so home must come before them. A step that cannot settle its
 * folder throws, which ends the whole construction.
 */
#include "pkg_core/korr_paths.hpp"

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include <spdlog/spdlog.h>

#include "pkg_core/errors.hpp"
#include "pkg_core/file_extension.hpp"
#include "pkg_core/logging.hpp"
#include "pkg_core/platform.hpp"

namespace core {
namespace {

constexpr const char* kSeparator = "/";

// A function-local static is built at first use, so callers do not depend on the initialization
// order of other globals.
std::unique_ptr<KorrPaths>& instanceSlot() {
    static std::unique_ptr<KorrPaths> slot;
    return slot;
}

// Follows symbolic links, as the folder checks must.
bool folderExists(const std::string& path) {
    // With an error code, a missing or unreadable path gives false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

}  // namespace

std::shared_ptr<spdlog::logger> KorrPaths::logger() { return namedLogger("KorrPaths"); }

const KorrPaths& KorrPaths::instance() {
    auto& slot = instanceSlot();
    // A failed construction leaves no registry; the next read tries again.
    if (!slot) slot.reset(new KorrPaths());
    return *slot;
}

// References handed out by instance() dangle after this; the next call resolves every folder
// again.
void KorrPaths::resetForTesting() { instanceSlot().reset(); }

KorrPaths::KorrPaths() { _ensureInitialized(); }

void KorrPaths::_ensureInitialized() {
    _initTmp();
    _initHome();
    _initDocuments();
    _initDownloads();
    _initFonts();
    _initExecutable();
}

void KorrPaths::_initTmp() {
    _tmp = platform::temporaryFolder();
    logger()->debug("tmp: " + *_tmp);
}

void KorrPaths::_initHome() {
    const std::optional<std::string> home = platform::homeFolder();
    // An unset, empty or stale home falls back to the current folder, so documents is then looked
    // for at "./Documents".
    if (home && folderExists(*home))
        _home = *home;
    else
        _home = ".";
    logger()->debug("home: " + *_home);
}

void KorrPaths::_initDocuments() {
    const std::string path = *_home + kSeparator + "Documents";
    if (!folderExists(path))
        throw GeneralException("Unhandled resolver for 'documents' folder in " + *_home + ".");
    _documents = path;
    logger()->debug("documents: " + path);
}

void KorrPaths::_initDownloads() {
    const std::string path = *_home + kSeparator + "Downloads";
    if (!folderExists(path)) throw GeneralException("Unhandled resolver for 'downloads' folder.");
    _downloads = path;
    logger()->debug("downloads: " + path);
}

void KorrPaths::_initFonts() {
    const std::string path = *_home + kSeparator + ".fonts";
    _fonts = path;
    // This folder is created when missing, unlike the others. One level is enough, since its
    // parent is home.
    if (!folderExists(path)) {
        std::error_code ec;
        std::filesystem::create_directory(path, ec);
        if (ec) throw FileSystemError("Cannot create folder '" + path + "': " + ec.message());
    }
    logger()->debug("fonts: " + path);
}

void KorrPaths::_initExecutable() {
    const std::string exe = platform::executablePath();
    const std::optional<std::string_view> folder = FileExtension::folderOf(exe);
    // No folder at all becomes an empty path, which the next check refuses; an empty folder name
    // means the root.
    const std::string path = !folder ? std::string() : folder->empty() ? "/" : std::string(*folder);
    if (path.empty() || !folderExists(path)) throw GeneralException("Unhandled resolver for 'executable' folder.");
    _executable = path;
    logger()->debug("executable: " + path);
}

}  // namespace core
