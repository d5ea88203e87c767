/*
 * Loads a spreadsheet file into named sheets, picking the reader by lower-cased extension. The
 * constructor rejects an unsupported extension before anything is read; readSync then sends
 * workbooks to readWorkbookSheets and delimited text to readDelimitedSheet. Both routes end in
 * _storeSheet, which fills the collection that getSheets and getSheet look in, so readSync has to
 * run before they can find a file's sheets.
 */
#include "pkg_spreadsheet/spreadsheet.hpp"

#include <algorithm>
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

// Lower-casing lets an extension such as "XLSX" match the lower-case names compared below.
std::string lowerExtension(const std::string& file) {
    return core::toLowerCase(core::FileExtension::getExtension(file));
}

}  // namespace

Spreadsheet::Spreadsheet(std::string file) : _file(std::move(file)) {
    const std::string extension = lowerExtension(_file);
    const std::vector<std::string> supported = getSupportedFileExtensions();
    if (std::find(supported.begin(), supported.end(), extension) == supported.end())
        throw core::GeneralException(messages::unhandledFormat(extension), {core::Reason::UnhandledFormat});
}

// An extension added here also needs a branch in readSync, which otherwise returns without storing
// a sheet.
std::vector<std::string> Spreadsheet::getSupportedFileExtensions() { return {"xlsx", "xlsm", "ods", "csv", "tsv"}; }

Spreadsheet& Spreadsheet::readSync(const ReadProgress& progress) {
    const std::string extension = lowerExtension(_file);
    if (extension == "xlsx" || extension == "xlsm" || extension == "ods")
        _parseWithSpreadsheetDecoder(_file, progress);
    else if (extension == "csv" || extension == "tsv")
        _parseWithCSV(_file, progress);
    return *this;
}

std::vector<std::string> Spreadsheet::getSheets() const {
    std::vector<std::string> names;
    names.reserve(_sheets.size());
    for (const auto& entry : _sheets) names.push_back(entry.first);
    return names;
}

// An unknown name gives an empty sheet, not an error, so callers who must tell the two apart need
// getSheets.
const Sheet& Spreadsheet::getSheet(const std::string& name) const {
    if (const Sheet* sheet = _sheets.find(name)) return *sheet;
    static const Sheet missing;  // empty and never changed, so one serves every miss
    return missing;
}

void Spreadsheet::_storeSheet(const std::string& name, Sheet sheet) { _sheets.set(name, std::move(sheet)); }

void Spreadsheet::_parseWithSpreadsheetDecoder(const std::string& file, const ReadProgress& progress) {
    readWorkbookSheets(
        file, [this](const std::string& name, Sheet sheet) { _storeSheet(name, std::move(sheet)); }, progress);
}

void Spreadsheet::_parseWithCSV(const std::string& file, const ReadProgress& progress) {
    // The flag is true for "tsv" and false for "csv".
    _storeSheet(std::string(kSheetName), readDelimitedSheet(file, lowerExtension(file) == "tsv", progress));
}

}  // namespace spreadsheet
