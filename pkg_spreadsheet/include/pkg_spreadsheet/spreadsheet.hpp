#pragma once
// Entry point of the library: a file accepted by its extension, read whole into named sheets.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pkg_core/ordered_map.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/read_progress.hpp"
#include "pkg_spreadsheet/sheet.hpp"

namespace spreadsheet {

class Spreadsheet {
public:
    // Throws GeneralException("Unhandled format '.<ext>'.") for an unsupported extension.
    explicit Spreadsheet(std::string file);

    // "xlsx", "xlsm", "ods", "csv", "tsv".
    static std::vector<std::string> getSupportedFileExtensions();
    // True for the extensions a workbook decoder reads (xlsx, xlsm, ods), given in lower case.
    static bool isWorkbookExtension(std::string_view lowerExtension);

    // Reads and parses the whole file; returns this spreadsheet. `progress`, when given, hears
    // how far the reading has come; `limits` bound the work (lowered in tests).
    Spreadsheet& readSync(const ReadProgress& progress = {}, const Limits& limits = {});

    std::vector<std::string> getSheets() const;
    // The stored sheet, or an empty sheet (not stored) when there is none.
    const Sheet& getSheet(const std::string& name) const;
    bool isEmpty() const { return _sheets.empty(); }

    const std::string& file() const { return _file; }
    // Sheets in insertion order.
    const std::vector<std::pair<std::string, Sheet>>& sheets() const { return _sheets.entries(); }

private:
    void _parseWithCSV(const std::string& file, const ReadProgress& progress = {});
    void _parseWithSpreadsheetDecoder(const std::string& file, const ReadProgress& progress,
                                      const Limits& limits);  // workbook packages
    void _storeSheet(const std::string& name, Sheet sheet);

    std::string _file;
    core::OrderedMap<Sheet> _sheets;
};

}  // namespace spreadsheet
