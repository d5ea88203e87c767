/*
 * Loads one file into named sheets, with the reader chosen by the file's lower-cased extension.
 * The constructor refuses an extension that kFormats lacks, and readSync looks the extension up
 * again to pick the workbook decoder or the row parser. Both paths end in _storeSheet, which fills
 * _sheets, the state behind getSheets and getSheet.
 */
#include "pkg_spreadsheet/spreadsheet.hpp"

#include <string_view>

#include "delimited/delimited_sheet.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/file_extension.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "workbook/workbook_sheets.hpp"

namespace spreadsheet {

namespace {

constexpr std::string_view kSheetName = "Sheet1";

// Every extension the library reads, and whether a workbook decoder or the row parser reads it.
struct SupportedFormat {
    std::string_view extension;
    bool workbook;
};
constexpr SupportedFormat kFormats[] = {
    {"xlsx", true}, {"xlsm", true}, {"ods", true}, {"csv", false}, {"tsv", false},
};

// The match is exact, so callers pass lower case: "xlsx" is found, "XLSX" gives null. The result
// points into the constant table and stays valid.
const SupportedFormat* findFormat(std::string_view lowerExtension) {
    for (const SupportedFormat& format : kFormats)
        if (format.extension == lowerExtension) return &format;
    return nullptr;
}

std::string lowerExtension(const std::string& file) {
    return core::toLowerCase(core::FileExtension::getExtension(file));
}

}  // namespace

Spreadsheet::Spreadsheet(std::string file) : _file(std::move(file)) {
    // Read from _file, because the parameter has already been moved from.
    const std::string extension = lowerExtension(_file);
    if (!findFormat(extension))
        throw core::GeneralException(messages::unhandledFormat(extension), {core::Reason::UnhandledFormat});
}

std::vector<std::string> Spreadsheet::getSupportedFileExtensions() {
    std::vector<std::string> extensions;
    for (const SupportedFormat& format : kFormats) extensions.emplace_back(format.extension);
    return extensions;
}

// False for an unknown extension as well as for "csv" and "tsv".
bool Spreadsheet::isWorkbookExtension(std::string_view lowerExtension) {
    const SupportedFormat* format = findFormat(lowerExtension);
    return format && format->workbook;
}

// The limits reach only the workbook path; a delimited file is read without them.
Spreadsheet& Spreadsheet::readSync(const ReadProgress& progress, const Limits& limits) {
    const SupportedFormat* format = findFormat(lowerExtension(_file));
    if (!format) return *this;  // refused when constructed
    if (format->workbook)
        _parseWithSpreadsheetDecoder(_file, progress, limits);
    else
        _parseWithCSV(_file, progress);
    return *this;
}

std::vector<std::string> Spreadsheet::getSheets() const {
    std::vector<std::string> names;
    names.reserve(_sheets.size());
    for (const auto& entry : _sheets) names.push_back(entry.first);
    return names;
}

// An unknown name gives an empty sheet instead of an error, so a caller cannot tell a miss from a
// sheet that is empty.
const Sheet& Spreadsheet::getSheet(const std::string& name) const {
    if (const Sheet* sheet = _sheets.find(name)) return *sheet;
    static const Sheet missing;  // empty and never changed, so one serves every miss
    return missing;
}

void Spreadsheet::_storeSheet(const std::string& name, Sheet sheet) { _sheets.set(name, std::move(sheet)); }

void Spreadsheet::_parseWithSpreadsheetDecoder(const std::string& file, const ReadProgress& progress,
                                               const Limits& limits) {
    // Each sheet is stored as it is handed over, so those stored before an exception stay in
    // _sheets.
    readWorkbookSheets(
        file, [this](const std::string& name, Sheet sheet) { _storeSheet(name, std::move(sheet)); }, progress, limits);
}

void Spreadsheet::_parseWithCSV(const std::string& file, const ReadProgress& progress) {
    _storeSheet(std::string(kSheetName), readDelimitedSheet(file, lowerExtension(file) == "tsv", progress));
}

}  // namespace spreadsheet
