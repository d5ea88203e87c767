#pragma once
// The process-wide registry of standard folders. It comes up on the first read of
// FileExtension::pathSeparator(): resolves tmp, home, documents, downloads, fonts and the
// executable's folder, logs each on the "KorrPaths" logger, creates the fonts folder when
// missing, and refuses to exist when documents, downloads or the executable's folder is missing.
// Documents and downloads are the platform's own folders (platform::userFolder: a Dutch Linux
// desktop's Documenten), else Documents and Downloads in the home folder.
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace spdlog { class logger; }

namespace core {

class KorrPaths {
public:
    // The registry, constructing it on first use; a failed construction throws and leaves no
    // registry, so the next call tries again. Safe from any thread: one construction at a time.
    static const KorrPaths& instance();

    // The documents and downloads folders, as the registry would resolve them now, that do not
    // exist: full paths, documents first. For telling the user which folder to make.
    static std::vector<std::string> missingUserFolders();

    const std::string& home() const { return *_home; }
    const std::string& tmp() const { return *_tmp; }
    const std::string& documents() const { return *_documents; }
    const std::string& downloads() const { return *_downloads; }
    const std::string& fonts() const { return *_fonts; }
    const std::string& executable() const { return *_executable; }

    // The logger "KorrPaths" (no sink unless one is attached).
    static std::shared_ptr<spdlog::logger> logger();

    // Drops the registry so that a test can bring it up again under another HOME.
    static void resetForTesting();

private:
    KorrPaths();
    void _ensureInitialized();
    void _initTmp();
    void _initHome();
    void _initDocuments();
    void _initDownloads();
    void _initFonts();
    void _initExecutable();

    std::optional<std::string> _home;
    std::optional<std::string> _tmp;
    std::optional<std::string> _documents;
    std::optional<std::string> _downloads;
    std::optional<std::string> _fonts;
    std::optional<std::string> _executable;
};

}  // namespace core
