#include "pkg_core/korr_paths.hpp"

#include <atomic>
#include <filesystem>
#include <mutex>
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

// The registry once made, and the lock that makes it: the check's and the run's threads both
// reach it. Made under the lock, published through the atomic pointer; a creation that fails
// leaves nothing, so the next read tries again (which std::call_once could not).
struct Registry {
    std::mutex creation;
    std::unique_ptr<KorrPaths> made;
    std::atomic<const KorrPaths*> published{nullptr};
};

Registry& registry() {
    static Registry one;
    return one;
}

// Follows symbolic links, as the folder checks must.
bool folderExists(const std::string& path) {
    // With an error code, a missing or unreadable path gives false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

// HOME when a folder exists there, else the working folder.
std::string resolvedHome() {
    const std::optional<std::string> home = platform::homeFolder();
    return home && folderExists(*home) ? *home : std::string(".");
}

// The platform's own folder (on a Dutch desktop home/Documenten), else home/<name>.
std::string userFolderPath(platform::UserFolder folder, const std::string& home, const char* name) {
    return platform::userFolder(folder, home).value_or(home + kSeparator + name);
}

std::string documentsPath(const std::string& home) {
    return userFolderPath(platform::UserFolder::Documents, home, "Documents");
}

std::string downloadsPath(const std::string& home) {
    return userFolderPath(platform::UserFolder::Downloads, home, "Downloads");
}

}  // namespace

std::shared_ptr<spdlog::logger> KorrPaths::logger() { return namedLogger("KorrPaths"); }

const KorrPaths& KorrPaths::instance() {
    Registry& one = registry();
    if (const KorrPaths* made = one.published.load(std::memory_order_acquire)) return *made;
    const std::lock_guard<std::mutex> lock(one.creation);
    if (!one.made) {
        // A failed construction throws here and leaves no registry.
        one.made.reset(new KorrPaths());
        one.published.store(one.made.get(), std::memory_order_release);
    }
    return *one.made;
}

void KorrPaths::resetForTesting() {
    Registry& one = registry();
    const std::lock_guard<std::mutex> lock(one.creation);
    one.published.store(nullptr, std::memory_order_release);
    one.made.reset();
}

std::vector<std::string> KorrPaths::missingUserFolders() {
    const std::string home = resolvedHome();
    std::vector<std::string> missing;
    for (const std::string& path : {documentsPath(home), downloadsPath(home)})
        if (!folderExists(path)) missing.push_back(path);
    return missing;
}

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
    _home = resolvedHome();
    logger()->debug("home: " + *_home);
}

void KorrPaths::_initDocuments() {
    const std::string path = documentsPath(*_home);
    if (!folderExists(path))
        throw GeneralException("Unhandled resolver for 'documents' folder in " + *_home + ".");
    _documents = path;
    logger()->debug("documents: " + path);
}

void KorrPaths::_initDownloads() {
    const std::string path = downloadsPath(*_home);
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
