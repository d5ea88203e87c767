#include "pkg_spreadsheet/spreadsheet.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>

#include <sys/stat.h>

#include "pkg_core/errors.hpp"
#include "pkg_core/file_extension.hpp"
#include "pkg_core/string_extension.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/csv.hpp"
#include "util/byte_scan.hpp"

namespace spreadsheet {

namespace {

constexpr std::string_view kSheetName = "Sheet1";

std::string lowerExtension(const std::string& file) {
    return core::toLowerCase(core::FileExtension::getExtension(file));
}

// The whole file as bytes; FileSystemError naming the path and the system's reason.
std::string readBytes(const std::string& file) {
    auto fail = [&](int error) {
        throw core::FileSystemError("Cannot read file '" + file + "': " + std::strerror(error));
    };
    std::FILE* stream = std::fopen(file.c_str(), "rb");
    if (stream == nullptr) fail(errno);
    std::string bytes;
    struct stat status {};
    std::size_t size = 0;
    if (fstat(fileno(stream), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        size = static_cast<std::size_t>(status.st_size);
    // Read straight into the buffer; a file that grows meanwhile is read on in blocks.
    bytes.resize(size);
    std::size_t filled = size > 0 ? std::fread(bytes.data(), 1, size, stream) : 0;
    bytes.resize(filled);
    if (filled == size) {
        char buffer[1 << 16];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stream)) > 0;) bytes.append(buffer, n);
    }
    int error = std::ferror(stream) ? errno : 0;
    std::fclose(stream);
    if (error != 0) fail(error);  // a folder, for one, opens but does not read
    return bytes;
}

// Windows-1252 meanings of 0x80-0x9F; 0 where that code page leaves the byte undefined, so that
// it keeps its Latin-1 meaning.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Single-byte text to UTF-8: Latin-1, except that 0x80-0x9F read as Windows-1252 where it
// defines them (curly quotes, dashes, the euro sign and the ellipsis that spreadsheet programs
// on Windows write; the C1 controls would otherwise vanish or be trimmed away).
std::string singleByteToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            text.push_back(c);
            continue;
        }
        char32_t code = byte;
        if (byte < 0xA0 && kWindows1252[byte - 0x80] != 0) code = kWindows1252[byte - 0x80];
        core::appendUtf8(text, code);
    }
    return text;
}

// Lines split at LF, CR LF and lone CR, without the terminators; a terminator at the very end
// adds no empty line.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    const char* data = text.data();
    const std::size_t n = text.size();
    // The next CR and the next LF, each found with memchr and kept until passed: most files
    // hold only one of the two.
    auto find = [&](char c, std::size_t from) {
        const void* hit = from < n ? std::memchr(data + from, c, n - from) : nullptr;
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : n;
    };
    std::size_t nextCr = find('\r', 0);
    std::size_t nextLf = find('\n', 0);
    std::size_t start = 0;
    while (true) {
        if (nextCr < start) nextCr = find('\r', start);
        if (nextLf < start) nextLf = find('\n', start);
        std::size_t i = std::min(nextCr, nextLf);
        if (i >= n) break;
        lines.emplace_back(data + start, i - start);
        if (i == nextCr && i + 1 < n && data[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.emplace_back(data + start, n - start);
    return lines;
}

// Strict UTF-8. ASCII cannot occur inside a multi-byte sequence, so the text is valid when every
// maximal run of non-ASCII bytes is; the ASCII stretches between them are skipped word by word.
bool isUtf8(std::string_view bytes) {
    const char* data = bytes.data();
    const std::size_t n = bytes.size();
    for (std::size_t p = 0; (p = bytescan::findNonAscii(data, p, n)) < n;) {
        std::size_t end = bytescan::findAscii(data, p, n);
        if (!core::isValidUtf8(bytes.substr(p, end - p))) return false;
        p = end;
    }
    return true;
}

// The decoded text and its lines; the lines view into the text.
struct Lines {
    std::string text;
    std::vector<std::string_view> lines;
};

void readLines(const std::string& file, Lines& out) {
    std::string bytes;
    bool read = false;
    try {
        bytes = readBytes(file);
        read = true;
    } catch (const core::FileSystemError&) {
        // Retried below as single-byte text, where a second failure goes to the caller.
    }
    if (read && isUtf8(bytes)) {
        out.text = std::move(bytes);
        std::string_view text = out.text;
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        out.lines = splitLines(text);
        return;
    }
    if (!read) bytes = readBytes(file);
    out.text = singleByteToUtf8(bytes);
    bytes = std::string();
    out.lines = splitLines(out.text);
}

bool hasOneCellOrNoRows(const std::vector<std::vector<std::string>>& rows) {
    return rows.empty() || rows.front().size() == 1;
}

}  // namespace

Spreadsheet::Spreadsheet(std::string file) : _file(std::move(file)) {
    const std::string extension = lowerExtension(_file);
    const std::vector<std::string> supported = getSupportedFileExtensions();
    if (std::find(supported.begin(), supported.end(), extension) == supported.end())
        throw core::GeneralException("Unhandled format '." + extension + "'.");
}

std::vector<std::string> Spreadsheet::getSupportedFileExtensions() { return {"xlsx", "xlsm", "ods", "csv", "tsv"}; }

Spreadsheet& Spreadsheet::readSync() {
    const std::string extension = lowerExtension(_file);
    if (extension == "xlsx" || extension == "xlsm" || extension == "ods")
        _parseWithSpreadsheetDecoder(_file);
    else if (extension == "csv" || extension == "tsv")
        _parseWithCSV(_file);
    return *this;
}

std::vector<std::string> Spreadsheet::getSheets() const {
    std::vector<std::string> names;
    names.reserve(_sheets.size());
    for (const auto& entry : _sheets) names.push_back(entry.first);
    return names;
}

const Sheet& Spreadsheet::getSheet(const std::string& name) const {
    for (const auto& entry : _sheets)
        if (entry.first == name) return entry.second;
    static const Sheet missing;  // empty and never changed, so one serves every miss
    return missing;
}

void Spreadsheet::_storeSheet(const std::string& name, Sheet sheet) {
    for (auto& entry : _sheets)
        if (entry.first == name) {
            entry.second = std::move(sheet);
            return;
        }
    _sheets.emplace_back(name, std::move(sheet));
}

void Spreadsheet::_parseWithCSV(const std::string& file) {
    std::vector<std::vector<std::string>> rows;
    {
        Lines lines;
        readLines(file, lines);
        std::span<const std::string_view> all(lines.lines);
        // Only the first row decides, and a parse that throws ends the load.
        if (core::StringExtension::equalsIgnoreCase(core::FileExtension::getExtension(file), "tsv")) {
            rows = CSV::tab().parseLines(all);
        } else {
            rows = CSV::comma().parseLines(all);
            // The rows of a rejected pass are released before the next pass builds its own.
            for (const CSV* next : {&CSV::semicolon(), &CSV::tab()}) {
                if (!hasOneCellOrNoRows(rows)) break;
                rows = {};
                rows = next->parseLines(all);
            }
        }
    }  // the file's text is released before the sheet is built
    // Every cell has the default style; the sheet fills an absent style grid with it.
    _storeSheet(std::string(kSheetName), Sheet(std::move(rows)));
}

}  // namespace spreadsheet
