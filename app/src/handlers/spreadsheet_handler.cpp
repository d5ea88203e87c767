#include "handlers/spreadsheet_handler.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/sheet.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"

namespace briefing {
namespace {

constexpr std::string_view kLineFeedMarker = "&hrt";
constexpr std::string_view kLineFeedText = "[LF]";

// Appends the cell with "&hrt;" and then "&hrt" turned into "[LF]". One pass does both: "[LF]"
// holds none of the marker's characters, so the first replacement can never make a new "&hrt"
// for the second to find, and a marker followed by ";" is exactly what the first one takes.
void appendBriefingCell(std::string& out, std::string_view cell) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = cell.find(kLineFeedMarker, start);
        if (at == std::string_view::npos) break;
        out.append(cell.substr(start, at - start));
        out.append(kLineFeedText);
        start = at + kLineFeedMarker.size();
        if (start < cell.size() && cell[start] == ';') ++start;
    }
    out.append(cell.substr(start));
}

// Upper bound of the written size: replacements never make a cell longer.
template <typename Rows>
std::size_t briefingTextCapacity(const Rows& rows) {
    std::size_t size = 0;
    for (const auto& row : rows) {
        size += row.size() + 1;  // tabs and the line feed
        for (const auto& cell : row) size += cell.size();
    }
    return size;
}

template <typename Rows, typename AppendCell>
std::string briefingText(const Rows& rows, AppendCell appendCell) {
    std::string text;
    text.reserve(briefingTextCapacity(rows));
    for (const auto& row : rows) {
        bool first = true;
        for (const auto& cell : row) {
            if (!first) text.push_back('\t');
            first = false;
            appendCell(text, cell);
        }
        text.push_back('\n');
    }
    return text;
}

[[noreturn]] void throwFileSystemError(const std::string& what, const std::string& path, int error) {
    throw core::FileSystemError(what + " '" + path + "': " + std::strerror(error));
}

mode_t newFileMode() {
    // Same permissions as a file created the ordinary way; umask can only be read by setting it.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

SpreadsheetHandler::SpreadsheetHandler(std::string path) : path(std::move(path)) {}

std::string SpreadsheetHandler::makeBriefingFiles(const std::vector<std::string>& files,
                                                  const std::function<void(const std::string&)>& onFile) {
    for (const std::string& file : files) {
        if (onFile) onFile(file);
        spreadsheet::Spreadsheet spreadsheet(file);
        const std::string baseName = baseNameOf(file);
        spreadsheet.readSync();
        const spreadsheet::Sheet& sheet = spreadsheet.isEmpty()
            ? spreadsheet::Sheet::zero()
            : spreadsheet.getSheet(spreadsheet.getSheets().front());
        if (sheet.getHeaders().size() != kBriefingColumnCount) return std::string(kCheckColumnCount);
        // The text is built straight from the sheet's cells: a copy of the rows would double the
        // memory of a large file for nothing.
        const std::string text = briefingText(sheet.data(), appendBriefingCell);
        _writeAtomically(briefingFilePath(baseName), text);
    }
    return std::string(kBriefingsCreated);
}

void SpreadsheetHandler::writeNewSheet(const std::vector<std::vector<std::string>>& rows,
                                       const std::string& baseName) {
    const std::string text = briefingText(rows, [](std::string& out, const std::string& cell) { out.append(cell); });
    _writeAtomically(briefingFilePath(baseName), text);
}

std::string SpreadsheetHandler::folder() const {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return path.substr(0, slash);
}

std::string SpreadsheetHandler::briefingFilePath(const std::string& baseName) const {
    return folder() + "/briefing_" + baseName + ".txt";
}

std::string SpreadsheetHandler::baseNameOf(std::string_view file) {
    const std::size_t slash = file.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string SpreadsheetHandler::briefingCell(std::string_view cell) {
    std::string out;
    out.reserve(cell.size());
    appendBriefingCell(out, cell);
    return out;
}

void SpreadsheetHandler::_writeAtomically(const std::string& target, std::string_view text) const {
    const std::size_t slash = target.rfind('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    // Hidden and in the same folder, so that the rename stays on one file system.
    std::string temporary = dir + "." + name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) throwFileSystemError("Cannot write file", target, errno);

    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throwFileSystemError("Cannot write file", target, error);
    };

    // Keep the permissions of the file being replaced; a new file gets the usual ones.
    struct stat existing {};
    const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? (existing.st_mode & 07777) : newFileMode();
    if (::fchmod(fd, mode) != 0) fail(errno);

    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail(errno);
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throwFileSystemError("Cannot write file", target, error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        throwFileSystemError("Cannot write file", target, error);
    }
}

}  // namespace briefing
