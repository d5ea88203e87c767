#pragma once
// What one workbook may still cost, over all of its sheets together: sheets, cells materialised
// and the shared-string table. Inflated bytes are counted by the workbook's ZipArchive, nesting,
// attributes and token sizes by the XML reader, rows and columns per table by the decoders.
// Every check comes before the memory is taken.
#include <cstdint>
#include <string>
#include <string_view>

#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/limit_error.hpp"

namespace spreadsheet {

class WorkbookBudget {
public:
    explicit WorkbookBudget(const Limits& limits = {})
        : _maxSharedStrings(limits.sharedStrings), _maxSharedStringBytes(limits.sharedStringBytes) {}

    // `count` more cells in the table named `where` (a sheet name or a part's path); `part` is
    // the workbook part they are read from, when the caller knows it.
    void addCells(std::int64_t count, std::string_view where, std::string_view part = {}) {
        replaceCells(0, count, where, part);
    }

    // A table that holds `before` counted cells will hold `after` (normalising pads or cuts it).
    void replaceCells(std::int64_t before, std::int64_t after, std::string_view where, std::string_view part = {}) {
        const __int128 total = static_cast<__int128>(_cells) - before + after;
        if (total > limits::kMaxCells.value)
            throw limitError(messages::limitExceeded(messages::kWorkbookCells, limits::kMaxCells.value,
                                                     std::to_string(static_cast<std::int64_t>(_cells - before)) +
                                                         " cells before " + std::string(where) + ", which would make " +
                                                         std::to_string(static_cast<std::int64_t>(total))),
                             limits::kMaxCells, saturatedAmount(total), std::string(part));
        _cells = static_cast<std::int64_t>(total);
    }

    std::int64_t cells() const { return _cells; }

    // One more sheet or table, named `where`, read from `part`: counted against kMaxSheets, and
    // against the cells as limits::kCellsPerSheet of them.
    void addSheet(std::string_view where, std::string_view part = {}) {
        if (_sheets + 1 > limits::kMaxSheets.value)
            throw limitError(messages::limitExceeded(messages::kWorkbookSheets, limits::kMaxSheets.value,
                                                     "reached at " + std::string(where)),
                             limits::kMaxSheets, _sheets + 1, std::string(part));
        addCells(limits::kCellsPerSheet, where, part);
        ++_sheets;
    }
    std::int64_t sheets() const { return _sheets; }

    // One more entry in the shared-string table, read from `part`.
    void addSharedString(std::string_view part) {
        if (_sharedStrings + 1 > _maxSharedStrings.value)
            throw limitError(messages::limitExceeded(messages::kSharedStrings, _maxSharedStrings.value, "entries"),
                             _maxSharedStrings, _sharedStrings + 1, std::string(part));
        ++_sharedStrings;
    }

    // `bytes` more bytes of shared-string text, read from `part`.
    void addSharedStringBytes(std::int64_t bytes, std::string_view part) {
        if (_sharedStringBytes + bytes > _maxSharedStringBytes.value)
            throw limitError(messages::limitExceeded(
                                 messages::kSharedStringBytes, _maxSharedStringBytes.value,
                                 "bytes, reached at shared string " + std::to_string(_sharedStrings)),
                             _maxSharedStringBytes, _sharedStringBytes + bytes,
                             std::string(part));
        _sharedStringBytes += bytes;
    }

private:
    Limit _maxSharedStrings;
    Limit _maxSharedStringBytes;
    std::int64_t _cells = 0;
    std::int64_t _sheets = 0;
    std::int64_t _sharedStrings = 0;
    std::int64_t _sharedStringBytes = 0;
};

}  // namespace spreadsheet
