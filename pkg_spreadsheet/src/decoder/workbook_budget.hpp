#pragma once
// What one workbook may still cost, over all of its sheets together: cells materialised and the
// shared-string table. Inflated bytes are counted by the workbook's ZipArchive, nesting,
// attributes and token sizes by the XML reader, rows and columns per table by the decoders.
// Every check comes before the memory is taken.
#include <cstdint>
#include <string>
#include <string_view>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"

namespace spreadsheet {

class WorkbookBudget {
public:
    // `count` more cells in the table named `where` (a sheet name or a part's path).
    void addCells(std::int64_t count, std::string_view where) { replaceCells(0, count, where); }

    // A table that holds `before` counted cells will hold `after` (normalising pads or cuts it).
    void replaceCells(std::int64_t before, std::int64_t after, std::string_view where) {
        const __int128 total = static_cast<__int128>(_cells) - before + after;
        if (total > limits::kMaxCells)
            throw core::GeneralException(messages::limitExceeded(
                messages::kWorkbookCells, limits::kMaxCells,
                std::to_string(static_cast<std::int64_t>(_cells - before)) + " cells before " +
                    std::string(where) + ", which would make " + std::to_string(static_cast<std::int64_t>(total))), {core::Reason::LimitExceeded});
        _cells = static_cast<std::int64_t>(total);
    }

    std::int64_t cells() const { return _cells; }

    // One more entry in the shared-string table.
    void addSharedString() {
        if (_sharedStrings + 1 > limits::kMaxSharedStrings)
            throw core::GeneralException(
                messages::limitExceeded(messages::kSharedStrings, limits::kMaxSharedStrings, "entries"), {core::Reason::LimitExceeded});
        ++_sharedStrings;
    }

    // `bytes` more bytes of shared-string text.
    void addSharedStringBytes(std::int64_t bytes) {
        if (_sharedStringBytes + bytes > limits::kMaxSharedStringBytes)
            throw core::GeneralException(messages::limitExceeded(
                messages::kSharedStringBytes, limits::kMaxSharedStringBytes,
                "bytes, reached at shared string " + std::to_string(_sharedStrings)), {core::Reason::LimitExceeded});
        _sharedStringBytes += bytes;
    }

private:
    std::int64_t _cells = 0;
    std::int64_t _sharedStrings = 0;
    std::int64_t _sharedStringBytes = 0;
};

}  // namespace spreadsheet
