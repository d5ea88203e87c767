#pragma once
#include <string>
#include <unordered_map>

#include "decoder/spreadsheet_decoder.hpp"

namespace spreadsheet {

// OpenDocument spreadsheets: only "content.xml" is read, in the constructor.
class OdsDecoder : public SpreadsheetDecoder {
public:
    explicit OdsDecoder(std::unique_ptr<ZipArchive> archive);

    // Visible for tests: background colours of the styles with cell properties, by name.
    std::unordered_map<std::string, CellStyle> _cellStylesByName;
};

}  // namespace spreadsheet
