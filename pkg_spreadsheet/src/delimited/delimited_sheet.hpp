#pragma once
// Loading of delimited text (csv, tsv) into one sheet.
#include <string>

#include "pkg_spreadsheet/read_progress.hpp"
#include "pkg_spreadsheet/sheet.hpp"

namespace spreadsheet {

// The file's rows as a sheet: tab-separated text as such, any other by the configuration its text
// chooses (see chooseSeparator). Throws as the row parser does, GeneralException past the
// delimited limits, FileSystemError when the file cannot be read.
// `progress` hears how much of the text the last parse has passed.
Sheet readDelimitedSheet(const std::string& file, bool tabSeparated, const ReadProgress& progress = {});

}  // namespace spreadsheet
