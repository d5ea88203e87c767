#pragma once
// Which worksheet entry each sheet's table was read from, so that a worksheet is read once per
// workbook: another sheet naming it, or naming an entry with the same stored bytes (entries may
// share one stream), shows that table again instead.
#include <optional>
#include <string>
#include <unordered_map>

#include "zip/zip_archive.hpp"

namespace spreadsheet {

class WorksheetSharing {
public:
    // The archive must outlive this.
    explicit WorksheetSharing(const ZipArchive& archive) : _archive(archive) {}

    // The sheet whose table was read from `path`, or from the first entry read in the same
    // stored `form` when its bytes are the same; null when none still holds such a table.
    const std::string* sheetWithSameWorksheet(const std::string& path, const std::optional<std::string>& form) const;

    // Sheet `name` now holds a table read from `path` (stored in `form`).
    void readFrom(const std::string& name, const std::string& path, const std::optional<std::string>& form);
    // Sheet `name` now shows the table read from `path` again.
    void shownAgain(const std::string& name, const std::string& path) { _pathOfSheet[name] = path; }
    // Sheet `name` now holds a table of no worksheet entry, or one still being read.
    void holdsNoWorksheet(const std::string& name) { _pathOfSheet.erase(name); }

private:
    const ZipArchive& _archive;
    // Which worksheet each sheet's table was read from, and the sheet that holds each one read;
    // the first worksheet read in each stored form.
    std::unordered_map<std::string, std::string> _pathOfSheet;
    std::unordered_map<std::string, std::string> _sheetOfPath;
    std::unordered_map<std::string, std::string> _firstPathOfForm;
};

}  // namespace spreadsheet
