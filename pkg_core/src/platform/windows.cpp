// The system boundary for Windows. Paths and the environment are UTF-8 on our side and go
// through the wide-character API, so that names outside the ANSI code page work.
#include "pkg_core/platform.hpp"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <mutex>
#include <new>
#include <random>
#include <utility>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include "pkg_core/errors.hpp"

namespace core::platform {
namespace {

std::wstring wide(const std::string& text) {
    if (text.empty()) return {};
    const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0);
    if (size <= 0) return {};
    std::wstring result(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

std::string narrow(const wchar_t* text, std::size_t length) {
    if (length == 0) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return {};
    std::string result(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), result.data(), size, nullptr, nullptr);
    return result;
}

std::string narrow(const std::wstring& text) { return narrow(text.data(), text.size()); }

// Paths the system makes up (the executable's, the temporary folder, the profile) come with
// forward slashes, as Qt gives them on Windows: the library splits paths at '/' everywhere, and
// the wide API takes either.
std::string withForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// A path for the wide API. Long absolute paths get the "\\?\" prefix, which lifts the 260
// character limit but also turns off the system's clean-up of the path, so it is made full first.
std::wstring widePath(const std::string& path) {
    std::wstring result = wide(path);
    if (result.size() < MAX_PATH - 12 || result.rfind(L"\\\\", 0) == 0) return result;
    const DWORD size = ::GetFullPathNameW(result.c_str(), 0, nullptr, nullptr);
    if (size == 0) return result;
    std::wstring full(size, L'\0');
    const DWORD length = ::GetFullPathNameW(result.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return result;
    full.resize(length);
    return L"\\\\?\\" + full;
}

// The system's text for an error code, without the trailing full stop and line end.
std::string reasonText(DWORD error) {
    wchar_t* buffer = nullptr;
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                              FORMAT_MESSAGE_IGNORE_INSERTS,
                                          nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 ? narrow(buffer, length) : std::string();
    if (buffer != nullptr) ::LocalFree(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' || text.back() == ' '))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(error) : text;
}

[[noreturn]] void throwReadError(const std::string& path, const std::string& reason, DWORD error = 0) {
    const Reason why = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_NAME
                           ? Reason::FileNotFound
                           : Reason::FileUnreadable;
    throw FileSystemError("Cannot read file '" + path + "': " + reason, {why});
}

[[noreturn]] void throwWriteError(const std::string& path, DWORD error) {
    throw FileSystemError("Cannot write file '" + path + "': " + reasonText(error), {Reason::CannotWrite});
}

class Handle {
public:
    explicit Handle(HANDLE handle) : handle(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
    const HANDLE handle;
};

// Opens a regular file for reading and gives its size. Folders open too (backup semantics), so
// that they are refused by what they are rather than by a bare "access denied"; pipes and
// devices are refused by their type before anything is read.
std::size_t openRegularFile(const std::string& path, HANDLE& handle) {
    const std::wstring name = widePath(path);
    if (name.empty() && !path.empty()) throwReadError(path, "the name is not valid UTF-8", ERROR_INVALID_NAME);
    handle = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        throwReadError(path, reasonText(error), error);
    }
    const auto refuse = [&](const std::string& reason, DWORD error = 0) {
        ::CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        throwReadError(path, reason, error);
    };
    if (::GetFileType(handle) != FILE_TYPE_DISK) refuse("it is not a regular file");
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info)) {
        const DWORD error = ::GetLastError();
        refuse(reasonText(error), error);
    }
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) refuse("it is a folder");
    return static_cast<std::size_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
}

// Reads `size` bytes, the size the file had when it was opened (so a file that grows is read as
// it was); one that shrinks meanwhile is being changed, and what was read would be a torn copy.
std::size_t readUpTo(const std::string& path, HANDLE handle, char* into, std::size_t size) {
    std::size_t filled = 0;
    while (filled < size) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(size - filled, DWORD{1} << 30));
        DWORD got = 0;
        if (!::ReadFile(handle, into + filled, ask, &got, nullptr)) {
            const DWORD error = ::GetLastError();
            throwReadError(path, reasonText(error), error);
        }
        if (got == 0) throwReadError(path, "it became shorter while it was read");
        filled += got;
    }
    return filled;
}

// The temporary file of the write in progress, for the console handler, which runs on a thread
// of its own: the lock keeps a write from being committed or cleaned up while it removes the file.
std::mutex activeLock;
const AtomicFileWriter* activeWriter = nullptr;
std::wstring activeTemporary;

BOOL WINAPI removeTemporaryAndEnd(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // Held until the process ends: no write may be committed after the file is gone. The
        // file is open with shared delete access, so it goes as soon as its handle closes.
        activeLock.lock();
        if (activeWriter != nullptr) ::DeleteFileW(activeTemporary.c_str());
        return FALSE;  // the next handler, the system's, ends the process as usual
    default:
        return FALSE;
    }
}

// A name for the temporary file that stays within the 255 UTF-16 units of a name however long the
// target's is, cut at a character boundary (a UTF-8 name has at least as many bytes as units).
std::string temporaryStem(const std::string& name) {
    static constexpr std::size_t kAdded = 8;  // "." before, "." and six random characters after
    std::size_t room = 255 - kAdded;
    if (name.size() <= room) return name;
    while (room > 0 && (static_cast<unsigned char>(name[room]) & 0xC0) == 0x80) --room;
    return name.substr(0, room);
}

HANDLE osHandle(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

}  // namespace

PageBuffer::PageBuffer(std::size_t size) : _size(size), _mapped(size) {
    if (size == 0) return;
    void* pages = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (pages == nullptr) throw std::bad_alloc();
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
    if (_data != nullptr) ::VirtualFree(_data, 0, MEM_RELEASE);
}

void PageBuffer::shrink(std::size_t size) { _size = std::min(_size, size); }

void PageBuffer::releaseBefore(const char* end) {
    static const std::size_t page = [] {
        SYSTEM_INFO info{};
        ::GetSystemInfo(&info);
        return static_cast<std::size_t>(info.dwPageSize);
    }();
    const std::size_t upTo = static_cast<std::size_t>(end - _data) / page * page;
    if (upTo <= _released) return;
    // Decommitted pages give their memory back; the reservation stays until the buffer goes.
    ::VirtualFree(_data + _released, upTo - _released, MEM_DECOMMIT);
    _released = upTo;
}

PageBuffer readFile(const std::string& path) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    const std::size_t size = openRegularFile(path, handle);
    const Handle file(handle);
    PageBuffer bytes(size);
    bytes.shrink(readUpTo(path, handle, bytes.data(), size));
    return bytes;
}

std::string readFileToString(const std::string& path) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    const std::size_t size = openRegularFile(path, handle);
    const Handle file(handle);
    std::string bytes(size, '\0');
    bytes.resize(readUpTo(path, handle, bytes.data(), size));
    return bytes;
}

std::string readFileTail(const std::string& path, std::size_t count) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    const std::size_t size = openRegularFile(path, handle);
    const Handle file(handle);
    const std::size_t start = size > count ? size - count : 0;
    LARGE_INTEGER offset{};
    offset.QuadPart = static_cast<LONGLONG>(start);
    if (!::SetFilePointerEx(handle, offset, nullptr, FILE_BEGIN)) {
        const DWORD error = ::GetLastError();
        throwReadError(path, reasonText(error), error);
    }
    std::string bytes(size - start, '\0');
    bytes.resize(readUpTo(path, handle, bytes.data(), bytes.size()));
    return bytes;
}

std::string readFileHead(const std::string& path, std::size_t count) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    const std::size_t size = openRegularFile(path, handle);
    const Handle file(handle);
    std::string bytes(std::min(size, count), '\0');
    bytes.resize(readUpTo(path, handle, bytes.data(), bytes.size()));
    return bytes;
}

std::uint64_t fileSize(const std::string& path) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    const std::size_t size = openRegularFile(path, handle);
    const Handle file(handle);
    return size;
}

AtomicFileWriter::AtomicFileWriter(std::string target) : _target(std::move(target)) {
    const std::size_t slash = _target.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : _target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? _target : _target.substr(slash + 1);
    const std::string stem = temporaryStem(name);
    // Everything that allocates happens before the file exists, so that a failed allocation
    // cannot leave it behind.
    _buffer.reserve(kChunk + kChunk / 4);
    _temporary.reserve(folder.size() + stem.size() + 8);
    std::wstring wideTemporary;
    std::unique_lock<std::mutex> lock(activeLock);

    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 pick{std::random_device{}()};
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 100 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        _temporary.assign(folder).append(".").append(stem).append(".");
        for (int i = 0; i < 6; ++i) _temporary.push_back(kLetters[pick() % (sizeof kLetters - 1)]);
        wideTemporary = widePath(_temporary);
        if (wideTemporary.empty()) {
            error = ERROR_INVALID_NAME;
            break;
        }
        activeTemporary.reserve(wideTemporary.size());
        // Hidden while it is written, like a dot file elsewhere; shared delete access lets the
        // console handler remove it while it is open.
        handle = ::CreateFileW(wideTemporary.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            error = ::GetLastError();
            if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
        }
    }
    if (handle == INVALID_HANDLE_VALUE) throwWriteError(_target, error);
    // A C runtime descriptor, as elsewhere; closing it closes the handle.
    _fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    if (_fd < 0) {
        ::CloseHandle(handle);
        ::DeleteFileW(wideTemporary.c_str());
        throwWriteError(_target, ERROR_TOO_MANY_OPEN_FILES);
    }
    activeTemporary.assign(wideTemporary);  // fits the room reserved above: does not allocate
    activeWriter = this;
}

AtomicFileWriter::~AtomicFileWriter() {
    std::lock_guard<std::mutex> lock(activeLock);
    if (_fd >= 0) ::_close(_fd);
    if (!_committed) {
        if (activeWriter == this) {
            ::DeleteFileW(activeTemporary.c_str());  // already wide: no allocation here
        } else {
            try {
                ::DeleteFileW(widePath(_temporary).c_str());
            } catch (const std::bad_alloc&) {
            }
        }
    }
    if (activeWriter == this) activeWriter = nullptr;
}

void AtomicFileWriter::commit() {
    _flush();
    const HANDLE handle = osHandle(_fd);
    if (!::FlushFileBuffers(handle)) _fail(::GetLastError());
    // Visible once it has its name.
    FILE_BASIC_INFO basic{};
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic)) _fail(::GetLastError());
    const int fd = std::exchange(_fd, -1);
    if (::_close(fd) != 0) _fail(ERROR_WRITE_FAULT);

    std::lock_guard<std::mutex> lock(activeLock);
    const std::wstring from = widePath(_temporary);
    const std::wstring to = widePath(_target);
    // A folder is never replaced (wine's ReplaceFileW would move it aside and take its name).
    const DWORD existing = ::GetFileAttributesW(to.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES && (existing & FILE_ATTRIBUTE_DIRECTORY)) _fail(ERROR_ACCESS_DENIED);
    // ReplaceFileW keeps what belongs to the replaced file (its security, its attributes); a
    // target that does not exist yet is a plain move. Both are a rename within the folder.
    if (!::ReplaceFileW(to.c_str(), from.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
        const DWORD error = ::GetLastError();
        // Not there (any more): with ERROR_UNABLE_TO_MOVE_REPLACEMENT the old file is already gone.
        const bool move = error == ERROR_FILE_NOT_FOUND || error == ERROR_UNABLE_TO_MOVE_REPLACEMENT;
        if (!move) _fail(error);
        if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            _fail(::GetLastError());
    }
    _committed = true;
}

void AtomicFileWriter::_flush() {
    const HANDLE handle = osHandle(_fd);
    const char* data = _buffer.data();
    std::size_t left = _buffer.size();
    while (left > 0) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(left, DWORD{1} << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, data, ask, &written, nullptr)) _fail(::GetLastError());
        data += written;
        left -= written;
    }
    _buffer.clear();
}

void AtomicFileWriter::_fail(int error) { throwWriteError(_target, static_cast<DWORD>(error)); }

void installSignalHandlers() { ::SetConsoleCtrlHandler(removeTemporaryAndEnd, TRUE); }

std::string executablePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);  // cut off: try a larger buffer
    }
    if (path.rfind(L"\\\\?\\", 0) == 0) path.erase(0, 4);
    return withForwardSlashes(narrow(path));
}

std::optional<std::string> environmentVariable(const std::string& name) {
    const std::wstring wideName = wide(name);
    if (wideName.empty()) return std::nullopt;
    std::wstring value(64, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return narrow(value);
        }
        value.resize(length);  // the size it needs, with the terminating zero
    }
}

// HOME when the user set it (as a POSIX shell on Windows does), else the profile folder that
// Windows gives every user (C:\Users\<name>), where Documents and Downloads live.
std::optional<std::string> homeFolder() {
    if (auto home = environmentVariable("HOME")) return home;
    if (auto profile = environmentVariable("USERPROFILE")) return withForwardSlashes(*profile);
    return std::nullopt;
}

std::string temporaryFolder() {
    wchar_t buffer[MAX_PATH + 2];
    const DWORD length = ::GetTempPathW(MAX_PATH + 2, buffer);
    if (length == 0 || length > MAX_PATH + 1) return "C:/Windows/Temp";
    std::string folder = withForwardSlashes(narrow(buffer, length));
    if (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    return folder;
}

// The known folders, wherever the user or the administrator moved them (to OneDrive, to another
// drive), with the name they have on disk.
std::optional<std::string> userFolder(UserFolder folder, const std::string&) {
    const KNOWNFOLDERID& id = folder == UserFolder::Documents ? FOLDERID_Documents : FOLDERID_Downloads;
    PWSTR path = nullptr;
    const HRESULT result = ::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    std::optional<std::string> found;
    if (SUCCEEDED(result) && path != nullptr) {
        std::string narrowed = withForwardSlashes(narrow(path, std::wcslen(path)));
        if (!narrowed.empty()) found = std::move(narrowed);
    }
    ::CoTaskMemFree(path);  // also when the call failed
    return found;
}

bool standardOutputIsTerminal() {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
}

void keepFreedMemoryForTheRun() {}
void restartWithLargePages(char**) {}

}  // namespace core::platform
