// The system boundary for Linux and macOS.
#include "pkg_core/platform.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__APPLE__)
#include <climits>
#include <mach-o/dyld.h>
#include <sysdir.h>
#endif
#if defined(__linux__)
#include <sys/auxv.h>
#endif

#include "pkg_core/errors.hpp"

namespace core::platform {
namespace {

[[noreturn]] void throwReadError(const std::string& path, const std::string& reason, int error = 0) {
    const Reason why = error == ENOENT || error == ENOTDIR ? Reason::FileNotFound : Reason::FileUnreadable;
    throw FileSystemError("Cannot read file '" + path + "': " + reason, {why});
}

[[noreturn]] void throwWriteError(const std::string& path, int error) {
    throw FileSystemError("Cannot write file '" + path + "': " + std::strerror(error), {Reason::CannotWrite});
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    const int fd;
};

// Opens a regular file for reading and gives its size. O_NONBLOCK: opening a pipe must not wait
// for a writer; the type check then refuses it before anything is read.
std::size_t openRegularFile(const std::string& path, int& fd) {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) throwReadError(path, std::strerror(errno), errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        throwReadError(path, std::strerror(error));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        throwReadError(path, S_ISDIR(info.st_mode) ? "it is a folder" : "it is not a regular file");
    }
    return static_cast<std::size_t>(info.st_size);
}

// Reads `size` bytes, the size the file had when it was opened (so a file that grows is read as
// it was); one that shrinks meanwhile is being changed, and what was read would be a torn copy.
std::size_t readUpTo(const std::string& path, int fd, char* into, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(fd, into + filled, size - filled);
        if (got == 0) throwReadError(path, "it became shorter while it was read");
        if (got < 0) {
            if (errno == EINTR) continue;
            throwReadError(path, std::strerror(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

// The temporary file of the write in progress, for the signal handler. One at a time: the tool
// writes its briefing files one after the other.
std::atomic<const char*> activeTemporary{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

// Every signal whose default action ends the process, bar SIGKILL and SIGSTOP, which cannot be
// caught, and SIGXFSZ, which is ignored so that a write past the file-size limit fails instead.
constexpr int kEndingSignals[] = {
    SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE, SIGALRM,
    SIGTERM, SIGXCPU, SIGVTALRM, SIGPROF, SIGSYS,
#if defined(__linux__)
    SIGSTKFLT, SIGIO, SIGPWR,
#endif
#if defined(__APPLE__)
    SIGEMT,
#endif
};

bool isFault(int signal) { return signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE; }

extern "C" void removeTemporaryAndEnd(int signal, siginfo_t* info, void*) {
    if (const char* path = activeTemporary.load()) ::unlink(path);
    // End as the signal asks, so that the caller sees the usual status. A fault the processor
    // raised comes again at the same instruction once this returns; any other signal is sent
    // again, and arrives once this returns.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    if (!(isFault(signal) && info != nullptr && info->si_code > 0)) ::raise(signal);
}

// Catches `signal` with removeTemporaryAndEnd while it does what the system does by default.
// One the process was started with ignored (nohup's SIGHUP, a background job's SIGINT) ends
// nothing and stays ignored; one with a handler of its own (a sanitizer's, a profiler's) may not
// end the process either, and is left to that handler.
void catchEndingSignal(int signal) {
    struct sigaction previous {};
    if (::sigaction(signal, nullptr, &previous) != 0) return;
    if ((previous.sa_flags & SA_SIGINFO) != 0 || previous.sa_handler != SIG_DFL) return;
    struct sigaction action {};
    action.sa_sigaction = removeTemporaryAndEnd;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
}

// A name for the temporary file that stays within the folder's limit however long the target's
// name is, cut at a character boundary (macOS accepts only UTF-8 names).
std::string temporaryStem(const std::string& folder, const std::string& name) {
    static constexpr std::size_t kAdded = 8;  // "." before, "." and six random characters after
    long limit = ::pathconf(folder.empty() ? "." : folder.c_str(), _PC_NAME_MAX);
    if (limit <= 0) limit = 255;
    std::size_t room = static_cast<std::size_t>(limit) > kAdded ? static_cast<std::size_t>(limit) - kAdded : 1;
    if (name.size() <= room) return name;
    while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80) --room;
    return name.substr(0, room);
}

}  // namespace

PageBuffer::PageBuffer(std::size_t size) : _size(size), _mapped(size) {
    if (size == 0) return;
    void* pages = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED) throw std::bad_alloc();
#if defined(__linux__)
    ::madvise(pages, size, MADV_HUGEPAGE);  // fewer page faults; only a hint
#endif
    _data = static_cast<char*>(pages);
}

PageBuffer::PageBuffer(PageBuffer&& other) noexcept { *this = std::move(other); }

PageBuffer& PageBuffer::operator=(PageBuffer&& other) noexcept {
    std::swap(_data, other._data);
    std::swap(_size, other._size);
    std::swap(_mapped, other._mapped);
    std::swap(_released, other._released);
    return *this;
}

PageBuffer::~PageBuffer() {
    if (_data != nullptr) ::munmap(_data, _mapped);
}

void PageBuffer::shrink(std::size_t size) { _size = std::min(_size, size); }

void PageBuffer::releaseBefore(const char* end) {
    static const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t upTo = static_cast<std::size_t>(end - _data) / page * page;
    if (upTo <= _released) return;
    ::madvise(_data + _released, upTo - _released, MADV_DONTNEED);
    _released = upTo;
}

PageBuffer readFile(const std::string& path) {
    int fd = -1;
    const std::size_t size = openRegularFile(path, fd);
    const Descriptor file(fd);
    PageBuffer bytes(size);
    bytes.shrink(readUpTo(path, fd, bytes.data(), size));
    return bytes;
}

std::string readFileToString(const std::string& path) {
    int fd = -1;
    const std::size_t size = openRegularFile(path, fd);
    const Descriptor file(fd);
    std::string bytes(size, '\0');
    bytes.resize(readUpTo(path, fd, bytes.data(), size));
    return bytes;
}

std::string readFileTail(const std::string& path, std::size_t count) {
    int fd = -1;
    const std::size_t size = openRegularFile(path, fd);
    const Descriptor file(fd);
    const std::size_t start = size > count ? size - count : 0;
    if (::lseek(fd, static_cast<off_t>(start), SEEK_SET) < 0) throwReadError(path, std::strerror(errno));
    std::string bytes(size - start, '\0');
    bytes.resize(readUpTo(path, fd, bytes.data(), bytes.size()));
    return bytes;
}

std::string readFileHead(const std::string& path, std::size_t count) {
    int fd = -1;
    const std::size_t size = openRegularFile(path, fd);
    const Descriptor file(fd);
    std::string bytes(std::min(size, count), '\0');
    bytes.resize(readUpTo(path, fd, bytes.data(), bytes.size()));
    return bytes;
}

std::uint64_t fileSize(const std::string& path) {
    int fd = -1;
    const std::size_t size = openRegularFile(path, fd);
    const Descriptor file(fd);
    return size;
}

AtomicFileWriter::AtomicFileWriter(std::string target) : _target(std::move(target)) {
    const std::size_t slash = _target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : _target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? _target : _target.substr(slash + 1);
    const std::string stem = temporaryStem(folder, name);
    // Everything that allocates happens before the file exists, so that a failed allocation
    // cannot leave it behind.
    _buffer.reserve(kChunk + kChunk / 4);
    _temporary.reserve(folder.size() + stem.size() + 8);
    struct stat existing {};
    const bool replacing = ::stat(_target.c_str(), &existing) == 0;

    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 pick{std::random_device{}()};
    for (int attempt = 0; attempt < 100 && _fd < 0; ++attempt) {
        _temporary.assign(folder).append(".").append(stem).append(".");
        for (int i = 0; i < 6; ++i) _temporary.push_back(kLetters[pick() % (sizeof kLetters - 1)]);
        // Named for the signal handler before the file exists, so that no signal finds the file
        // unnamed; the name is whole by then (the reserve above keeps its address).
        activeTemporary.store(_temporary.c_str());
        // 0666 less the umask, as for any new file.
        _fd = ::open(_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (_fd < 0) {
            const int error = errno;
            activeTemporary.store(nullptr);  // the name is someone else's, or nobody's
            errno = error;
            if (error != EEXIST) break;
        }
    }
    if (_fd < 0) throwWriteError(_target, errno);
    // Never the set-user-ID, set-group-ID or sticky bits: the target may be a link to a program.
    if (replacing && ::fchmod(_fd, existing.st_mode & 0777) != 0) {
        // The destructor does not run for a constructor that throws: clean up here.
        const int error = errno;
        ::close(_fd);
        ::unlink(_temporary.c_str());
        activeTemporary.store(nullptr);
        throwWriteError(_target, error);
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    if (_fd >= 0) ::close(_fd);
    // The file goes before its name leaves the signal handler, so that no signal finds it unnamed.
    if (!_committed) ::unlink(_temporary.c_str());
    const char* mine = _temporary.c_str();
    activeTemporary.compare_exchange_strong(mine, nullptr);
}

void AtomicFileWriter::commit() {
    _flush();
    while (::fsync(_fd) != 0)
        if (errno != EINTR) _fail(errno);
    const int fd = std::exchange(_fd, -1);
    if (::close(fd) != 0) _fail(errno);
    if (::rename(_temporary.c_str(), _target.c_str()) != 0) _fail(errno);
    _committed = true;
}

void AtomicFileWriter::_flush() {
    const char* data = _buffer.data();
    std::size_t left = _buffer.size();
    while (left > 0) {
        const ssize_t written = ::write(_fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            _fail(errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    _buffer.clear();
}

void AtomicFileWriter::_fail(int error) { throwWriteError(_target, error); }

void installSignalHandlers() {
    for (int signal : kEndingSignals) catchEndingSignal(signal);
#if defined(SIGRTMIN)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) catchEndingSignal(signal);
#endif
    // A write beyond the file-size limit then fails with EFBIG, reported like any other.
    std::signal(SIGXFSZ, SIG_IGN);
}

std::string executablePath() {
#if defined(__APPLE__)
    std::uint32_t size = 0;
    _NSGetExecutablePath(nullptr, &size);
    std::string path(size, '\0');
    if (_NSGetExecutablePath(path.data(), &size) != 0) return {};
    path.resize(std::strlen(path.c_str()));
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
#elif defined(__linux__)
    std::error_code ec;
    const auto resolved = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : resolved.string();
#else
    return {};
#endif
}

std::optional<std::string> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

std::optional<std::string> homeFolder() { return environmentVariable("HOME"); }

std::string temporaryFolder() {
    std::error_code ec;
    const auto folder = std::filesystem::temp_directory_path(ec);
    return ec ? std::string("/tmp") : folder.string();
}

#if defined(__APPLE__)
std::optional<std::string> userFolder(UserFolder folder, const std::string& home) {
    const sysdir_search_path_directory_t which =
        folder == UserFolder::Documents ? SYSDIR_DIRECTORY_DOCUMENT : SYSDIR_DIRECTORY_DOWNLOADS;
    char path[PATH_MAX] = {};
    const sysdir_search_path_enumeration_state state =
        sysdir_start_search_path_enumeration(which, SYSDIR_DOMAIN_MASK_USER);
    if (sysdir_get_next_search_path_enumeration(state, path) == 0 || path[0] == '\0') return std::nullopt;
    // The user's domain is given as "~/Documents": below the home folder.
    const std::string found(path);
    if (found == "~") return home;
    if (found.starts_with("~/")) return home + found.substr(1);
    return found;
}
#else
namespace {

// The last assignment to `key` in a user-dirs.dirs text, as the shell that sources the file reads
// what xdg-user-dirs-update writes: KEY="$HOME/below/home" or KEY="/absolute", a backslash
// taking the next character as it is. Other forms are no folder the desktop uses.
std::optional<std::string> userDirsEntry(std::string_view text, std::string_view key, const std::string& home) {
    std::optional<std::string> found;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        if (!line.starts_with(key)) continue;
        line.remove_prefix(key.size());
        if (!line.starts_with("=\"")) continue;
        line.remove_prefix(2);
        std::string value;
        bool closed = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (!closed) continue;
        if (value.starts_with("$HOME") && (value.size() == 5 || value[5] == '/'))
            found = home + value.substr(5);
        else if (value.starts_with('/'))
            found = value;
    }
    return found;
}

}  // namespace

std::optional<std::string> userFolder(UserFolder folder, const std::string& home) {
    // A relative XDG_CONFIG_HOME is to be ignored, as an empty one.
    const std::optional<std::string> config = environmentVariable("XDG_CONFIG_HOME");
    const std::string folderOfConfig = config && config->starts_with('/') ? *config : home + "/.config";
    // Written by xdg-user-dirs-update: a few hundred bytes. Anything far larger is no such file.
    constexpr std::uint64_t kLargest = 1 << 20;
    std::string text;
    try {
        const std::string path = folderOfConfig + "/user-dirs.dirs";
        if (fileSize(path) > kLargest) return std::nullopt;
        text = readFileToString(path);
    } catch (const FileSystemError&) {
        return std::nullopt;  // no such file, or none that can be read: the folders of HOME
    }
    return userDirsEntry(text, folder == UserFolder::Documents ? "XDG_DOCUMENTS_DIR" : "XDG_DOWNLOAD_DIR", home);
}
#endif

bool standardOutputIsTerminal() { return ::isatty(STDOUT_FILENO) != 0; }

#if defined(__GLIBC__)
void keepFreedMemoryForTheRun() {
    // Each thread keeps its own arena: one shared arena saved the converting thread's fresh pages
    // at 100,000 rows but cost more in the kernel than it saved at a million.
    // Never shrink the heap mid-run (the default gives back anything above 128 KiB at its top).
    ::mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Blocks up to 32 MiB (glibc's largest setting) from the heap, where freed ones are reused;
    // larger ones, a sheet's growing cell vectors, stay mapped on their own so that the old
    // block goes back when a vector moves, which keeps the peak where it was.
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
}
#else
void keepFreedMemoryForTheRun() {}
#endif

#if defined(__linux__) && defined(__GLIBC__)
// glibc's allocator asks for transparent huge pages only when GLIBC_TUNABLES says so, and reads
// that once, at start-up: so the program starts itself once more with the setting added. Page
// faults otherwise take a large share of loading a big file. Settings the caller made are kept,
// and anything unusual (huge pages off, a secure start, a failed exec) just runs on as is.
void restartWithLargePages(char** argv) {
    static constexpr const char* kTunables = "GLIBC_TUNABLES";
    static constexpr const char* kSetting = "glibc.malloc.hugetlb";
    // Set for the second start only, so that it can never start a third.
    static constexpr const char* kRestarted = "BRIEFING_LARGE_PAGES_RESTARTED";
    if (std::getenv(kRestarted) != nullptr) {
        ::unsetenv(kRestarted);
        return;
    }
    if (::getauxval(AT_SECURE) != 0) return;  // glibc ignores the tunables there
    // Under a cap on the address space or the data, the allocator's steps of 2 MiB would use the
    // cap up where small pages fit: capped at 13 MB, the second start ran out before main.
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        struct rlimit cap {};
        if (::getrlimit(resource, &cap) == 0 && cap.rlim_cur != RLIM_INFINITY) return;
    }
    const char* current = std::getenv(kTunables);
    const std::string before = current == nullptr ? std::string() : std::string(current);
    if (before.find(kSetting) != std::string::npos) return;  // the caller's choice stands
    std::string mode;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), mode);
    if (mode.find("[madvise]") == std::string::npos && mode.find("[always]") == std::string::npos) return;

    const std::string tunables = (before.empty() ? std::string() : before + ":") + kSetting + "=1";
    if (::setenv(kTunables, tunables.c_str(), 1) == 0 && ::setenv(kRestarted, "1", 1) == 0) {
        std::fflush(nullptr);
        ::execv("/proc/self/exe", argv);
    }
    // Still here: run without huge pages, with the environment as it came.
    if (current == nullptr)
        ::unsetenv(kTunables);
    else
        ::setenv(kTunables, before.c_str(), 1);
    ::unsetenv(kRestarted);
}
#else
void restartWithLargePages(char**) {}
#endif

}  // namespace core::platform
