#include "pkg_spreadsheet/spreadsheet.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <string_view>

#include "pkg_core/errors.hpp"
#include "pkg_core/file_extension.hpp"
#include "pkg_core/platform.hpp"
#include "pkg_core/string_extension.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/csv.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "sheet_parts.hpp"
#include "util/byte_scan.hpp"
#include "util/csv_lines.hpp"

namespace spreadsheet {

namespace {

constexpr std::string_view kSheetName = "Sheet1";

std::string lowerExtension(const std::string& file) {
    return core::toLowerCase(core::FileExtension::getExtension(file));
}

// Pages of its own, so that the part a parse has passed goes back to the system early.
using TextBuffer = core::platform::PageBuffer;

// The whole file as bytes; FileSystemError naming the path and the reason.
TextBuffer readBytes(const std::string& file) { return core::platform::readFile(file); }

// Windows-1252 meanings of 0x80-0x9F; 0 where that code page leaves the byte undefined, so that
// it keeps its Latin-1 meaning.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Single-byte text to UTF-8: Latin-1, except that 0x80-0x9F read as Windows-1252 where it
// defines them (curly quotes, dashes, the euro sign and the ellipsis that spreadsheet programs
// on Windows write; the C1 controls would otherwise vanish or be trimmed away).
char32_t singleByteCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && kWindows1252[byte - 0x80] != 0) return kWindows1252[byte - 0x80];
    return byte;
}

TextBuffer singleByteToUtf8(std::string_view bytes) {
    std::size_t size = 0;
    for (char c : bytes) {
        char32_t code = singleByteCodePoint(static_cast<unsigned char>(c));
        size += code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
    }
    TextBuffer text(size);
    char* out = text.data();
    for (char c : bytes) {
        out = core::writeUtf8(out, singleByteCodePoint(static_cast<unsigned char>(c)));
    }
    return text;
}

// Lines split at LF, CR LF and lone CR, without the terminators; a terminator at the very end
// adds no empty line. Lines are handed out one at a time, so a parse needs no list of them.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : _data(text.data()), _n(text.size()) {
        _nextCr = _find('\r', 0);
        _nextLf = _find('\n', 0);
    }

    bool next(std::string_view& line) {
        if (_start >= _n) return false;
        // The next CR and the next LF, each found with memchr and kept until passed: most files
        // hold only one of the two.
        if (_nextCr < _start) _nextCr = _find('\r', _start);
        if (_nextLf < _start) _nextLf = _find('\n', _start);
        std::size_t i = std::min(_nextCr, _nextLf);
        if (i >= _n) {
            line = std::string_view(_data + _start, _n - _start);
            _start = _n;
            return true;
        }
        line = std::string_view(_data + _start, i - _start);
        if (i == _nextCr && i + 1 < _n && _data[i + 1] == '\n') ++i;
        _start = i + 1;
        return true;
    }

private:
    std::size_t _find(char c, std::size_t from) const {
        const void* hit = from < _n ? std::memchr(_data + from, c, _n - from) : nullptr;
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - _data) : _n;
    }

    const char* _data;
    std::size_t _n;
    std::size_t _start = 0;
    std::size_t _nextCr = 0;
    std::size_t _nextLf = 0;
};

// memchr: a plain counting loop goes byte by byte.
std::size_t countLineFeeds(std::string_view text) {
    std::size_t count = 0;
    const char* end = text.data() + text.size();
    // An empty view may hold no pointer at all, which memchr must not be given.
    for (const char* p = text.data(); p < end && (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr;
         ++p)
        ++count;
    return count;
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

// The decoded text, and the part of it that holds the lines (without a byte order mark).
struct Lines {
    TextBuffer text;
    std::string_view body;
};

void readLines(const std::string& file, Lines& out) {
    TextBuffer bytes;
    bool read = false;
    try {
        bytes = readBytes(file);
        read = true;
    } catch (const core::FileSystemError&) {
        // Retried below as single-byte text, where a second failure goes to the caller.
    }
    if (read && isUtf8(bytes.view())) {
        out.text = std::move(bytes);
        std::string_view text = out.text.view();
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        out.body = text;
        return;
    }
    if (!read) bytes = readBytes(file);
    out.text = singleByteToUtf8(bytes.view());
    bytes = TextBuffer();
    out.body = out.text.view();
}

[[noreturn]] void throwTooLarge(const std::string& what) {
    throw core::GeneralException("Delimited text too large: " + what);
}

// Rows of delimited text straight into a sheet's parts, converted as they come: each row's texts
// back to back in an arena, with where each cell ends (4 bytes a cell), and no empty cells at a
// row's end (padding reads them back). Nothing refers to the file's text, so the part a parse
// has passed can go. The size limits are checked as rows come, before anything is padded.
//
// Only the first row decides between the configurations: a pass whose first row has exactly one
// cell is parsed on for its errors only (a parse that throws ends the load), keeping nothing,
// unless it is the last pass.
class SheetRows {
public:
    // Room is reserved once, for the most the text can hold: rows are at most one more than the
    // line feeds (CR alone ends lines in old Mac files only), cells at most one per byte (every
    // cell but a row's last ends at a separator). Pages never written are never taken from the
    // system, so the sheet costs what it holds, without the copies and the doubled peak of growing.
    SheetRows(bool lastPass, std::size_t lineFeeds, std::size_t textSize)
        : _lastPass(lastPass), _arena(std::make_shared<TextArena>()) {
        const std::size_t rows = std::min<std::size_t>(lineFeeds, limits::kMaxDelimitedRows) + 2;
        parts.rowStarts.reserve(rows);
        parts.rowTexts.reserve(rows);
        parts.cellEnds.reserve(std::min<std::size_t>(textSize, limits::kMaxDelimitedCells + limits::kMaxDelimitedColumns) + 1);
        parts.converted = true;
    }

    void cell(const char* data, std::size_t size) {
        if (_countCell()) _addText({data, size});
    }
    void emptyCell() {
        if (_countCell()) _addText({});
    }
    void ownedCell(std::string&& text) {
        if (_countCell()) _addText(text);
    }
    void endRow() {
        const std::size_t cells = _rowCells;
        _rowCells = 0;
        ++_rows;
        if (_rows == 1) _firstRowCells = cells;
        if (_discarding) return;
        if (_rows == 1 && cells == 1 && !_lastPass) {
            _discarding = true;
            parts = SheetParts();  // gives the reserved room back
            _row = std::string();
            return;
        }
        if (_rows > static_cast<std::size_t>(limits::kMaxDelimitedRows))
            throwTooLarge("more than " + std::to_string(limits::kMaxDelimitedRows) + " rows");
        parts.width = std::max(parts.width, cells);
        if (_rows * parts.width > static_cast<std::size_t>(limits::kMaxDelimitedCells))
            throwTooLarge(std::to_string(_rows) + " rows of up to " + std::to_string(parts.width) +
                          " cells would make " + std::to_string(_rows * parts.width) + " cells, more than " +
                          std::to_string(limits::kMaxDelimitedCells));
        std::vector<std::uint32_t>& ends = parts.cellEnds;
        while (ends.size() > _rowStart && ends.back() == (ends.size() - 1 > _rowStart ? ends[ends.size() - 2] : 0))
            ends.pop_back();
        if (parts.rowStarts.empty()) parts.rowStarts.push_back(0);
        _rowStart = ends.size();
        parts.rowStarts.push_back(static_cast<std::uint32_t>(_rowStart));
        parts.rowTexts.push_back(_arena->keep(_row).data());
        _row.clear();
    }

    // Whether the configuration must give way to the next one.
    bool hasOneCellOrNoRows() const { return _rows == 0 || _firstRowCells == 1; }
    // Whether this pass's rows are the ones the load keeps (or throws with).
    bool isFinal() const { return _rows > 0 && !_discarding && (_lastPass || _firstRowCells != 1); }
    // The texts the rows point at, for the sheet to keep.
    std::shared_ptr<TextArena> arena() const { return _arena; }

    SheetParts parts;

private:
    // Counts a cell of the current row; false when it need not be kept.
    bool _countCell() {
        ++_rowCells;
        if (_discarding) return false;
        if (_rowCells > static_cast<std::size_t>(limits::kMaxDelimitedColumns))
            throwTooLarge("row " + std::to_string(_rows + 1) + " has more than " +
                          std::to_string(limits::kMaxDelimitedColumns) + " cells");
        return true;
    }

    void _addText(std::string_view text) {
        if (!text.empty()) {
            if (cellNeedsConversion(text))
                appendConvertedCell(_row, text);
            else
                _row += text;
        }
        if (_row.size() > std::numeric_limits<std::uint32_t>::max())
            throwTooLarge("row " + std::to_string(_rows + 1) + " holds more than " +
                          std::to_string(std::numeric_limits<std::uint32_t>::max()) + " bytes");
        parts.cellEnds.push_back(static_cast<std::uint32_t>(_row.size()));
    }

    bool _lastPass;
    bool _discarding = false;
    std::size_t _rows = 0;
    std::size_t _rowCells = 0;
    std::size_t _firstRowCells = 0;
    std::size_t _rowStart = 0;
    std::string _row;  // the current row's converted texts
    std::shared_ptr<TextArena> _arena;
};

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
    std::unique_ptr<SheetRows> rows;
    {
        Lines lines;
        readLines(file, lines);
        const std::size_t lineFeeds = countLineFeeds(lines.body);
        // Once a pass is known to be the last, the text it has passed can go.
        auto parse = [&](const CSV& csv, bool lastPass) {
            constexpr std::size_t kReleaseStep = std::size_t{1} << 20;
            auto sink = std::make_unique<SheetRows>(lastPass, lineFeeds, lines.body.size());
            csvdetail::LineParser parser(csv, *sink);
            LineCursor cursor(lines.body);
            for (std::string_view line; cursor.next(line);) {
                parser.add(line);
                const char* passed = line.data() + line.size();
                if (static_cast<std::size_t>(passed - lines.text.data()) >= lines.text.released() + kReleaseStep &&
                    sink->isFinal())
                    lines.text.releaseBefore(passed);
            }
            parser.finish();
            return sink;
        };
        if (core::StringExtension::equalsIgnoreCase(core::FileExtension::getExtension(file), "tsv")) {
            rows = parse(CSV::tab(), true);
        } else {
            rows = parse(CSV::comma(), false);
            if (rows->hasOneCellOrNoRows()) {
                rows.reset();  // released before the next pass builds its own
                rows = parse(CSV::semicolon(), false);
            }
            if (rows->hasOneCellOrNoRows()) {
                rows.reset();
                rows = parse(CSV::tab(), true);
            }
        }
    }  // the file's text is released before the sheet is built
    // Every cell has the default style, which a sheet without a style grid has everywhere.
    SheetParts parts = std::move(rows->parts);
    parts.texts.push_back(rows->arena());
    _storeSheet(std::string(kSheetName), Sheet(std::move(parts)));
}

}  // namespace spreadsheet
