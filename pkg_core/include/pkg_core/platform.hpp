#pragma once
// The one place that talks to the operating system: reading and writing files, the running
// program, the environment and signals. One implementation serves Linux and macOS; nothing
// else in the project includes a system header. Failures are FileSystemErrors whose message
// names the path and the system's reason.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace core::platform {

// The characters that end a folder's name in a path. On Windows a name cannot hold a backslash,
// and users type paths with it (C:\Users\anna\week13.xlsx), so both count there; elsewhere a
// backslash is an ordinary character of a name.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "/\\";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// Memory in whole pages straight from the system, for large texts: the part a reader has
// passed can be handed back while the rest is still in use, so the loaded rows, not the
// file's text, set the peak memory.
class PageBuffer {
public:
    PageBuffer() = default;
    // `size` bytes, zero-filled; std::bad_alloc when the system has none.
    explicit PageBuffer(std::size_t size);
    PageBuffer(PageBuffer&& other) noexcept;
    PageBuffer& operator=(PageBuffer&& other) noexcept;
    PageBuffer(const PageBuffer&) = delete;
    PageBuffer& operator=(const PageBuffer&) = delete;
    ~PageBuffer();

    char* data() { return _data; }
    const char* data() const { return _data; }
    std::size_t size() const { return _size; }
    std::string_view view() const { return {_data, _size}; }
    // Keeps only the first `size` bytes in use.
    void shrink(std::size_t size);

    // Hands the whole pages before `end` back to the system; they must not be read again.
    void releaseBefore(const char* end);
    std::size_t released() const { return _released; }

private:
    char* _data = nullptr;
    std::size_t _size = 0;     // in use
    std::size_t _mapped = 0;   // allocated
    std::size_t _released = 0;
};

// The whole content of a regular file, as much as it held when it was opened (never more, so
// a file that grows meanwhile cannot make the read run on). A folder, a pipe or a device is
// refused without reading from it. FileSystemError "Cannot read file '<path>': <reason>".
PageBuffer readFile(const std::string& path);
std::string readFileToString(const std::string& path);
// The last `count` bytes of a regular file (the whole file when it is shorter), refused as
// readFile refuses; for recognising a file by its end without reading all of it.
std::string readFileTail(const std::string& path, std::size_t count);
// The first `count` bytes of a regular file (the whole file when it is shorter), refused as
// readFile refuses; for recognising a file by its signature without reading all of it.
std::string readFileHead(const std::string& path, std::size_t count);
// The size of a regular file in bytes, refused as readFile refuses.
std::uint64_t fileSize(const std::string& path);

// Writes a file so that it appears whole or not at all: the bytes go to a hidden temporary file
// in the target's folder, which commit() flushes to the disk and renames over the target. Until
// then an existing target is untouched; without commit(), or when it fails, the temporary file
// is removed. A replaced file keeps its permission bits (0777 only: never set-user-ID); a new
// one gets the usual ones. FileSystemError "Cannot write file '<target>': <reason>".
class AtomicFileWriter {
public:
    static constexpr std::size_t kChunk = std::size_t{1} << 20;

    explicit AtomicFileWriter(std::string target);
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
    ~AtomicFileWriter();

    // Where the next bytes go; call flushIfFull() after appending, so that the file's whole text
    // is never held in memory at once.
    std::string& buffer() { return _buffer; }
    void flushIfFull() {
        if (_buffer.size() >= kChunk) _flush();
    }
    void commit();

    const std::string& temporaryPath() const { return _temporary; }

private:
    void _flush();
    [[noreturn]] void _fail(int error);

    std::string _target;
    std::string _temporary;
    std::string _buffer;
    int _fd = -1;
    bool _committed = false;
};

// For a process that writes briefings (the tool and the window): every signal whose default action ends the process (SIGINT,
// SIGTERM, SIGQUIT, SIGUSR1, SIGPIPE, SIGALRM, a fault...) removes the temporary file of a write
// in progress before the process ends as the signal says; one the process was started with
// ignored stays ignored. A file-size limit makes a write fail with an error instead of ending
// the process.
void installSignalHandlers();

// The full path of the running executable; empty when the system does not tell.
std::string executablePath();
// The value of an environment variable, or nothing when it is not set.
std::optional<std::string> environmentVariable(const std::string& name);
// The home folder as the environment names it, or nothing.
std::optional<std::string> homeFolder();
// The system's folder for temporary files.
std::string temporaryFolder();

// The user's documents and downloads folders as the desktop names them, for the home folder
// `home`: on Linux and the other XDG desktops the entry XDG_DOCUMENTS_DIR or XDG_DOWNLOAD_DIR of
// user-dirs.dirs in $XDG_CONFIG_HOME (else home/.config), "$HOME/..." taken below `home` as
// written; on macOS and Windows the system's own folder. Nothing when the platform names none;
// the caller then takes home/Documents or home/Downloads. Whether the folder exists is not asked.
enum class UserFolder { Documents, Downloads };
std::optional<std::string> userFolder(UserFolder folder, const std::string& home);
// Whether standard output goes to a terminal.
bool standardOutputIsTerminal();

// For a process that converts once and ends (the command-line tool), set before any thread
// starts: freed memory stays with the allocator for the next allocation instead of going back
// to the system mid-run, where the kernel would zero it again when it is asked for anew.
// glibc only; elsewhere nothing.
void keepFreedMemoryForTheRun();

// Linux with glibc: starts the program once more so that glibc's allocator uses transparent
// huge pages (settable only at start-up). Returns when it did not restart: also under a cap on
// the address space or the data, where the allocator's larger steps would use the cap up.
// Elsewhere nothing.
void restartWithLargePages(char** argv);

}  // namespace core::platform
