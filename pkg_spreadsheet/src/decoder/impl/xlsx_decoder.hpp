#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "decoder/spreadsheet_decoder.hpp"

namespace spreadsheet {

// Office Open XML workbooks (XLSX, XLSM), decoded in eight fixed steps in the constructor.
class XlsxDecoder : public SpreadsheetDecoder {
public:
    explicit XlsxDecoder(std::unique_ptr<ZipArchive> archive);

    // Visible for tests: the tables built from the styles part.
    std::vector<std::int64_t> _numFormats;
    std::unordered_map<std::int64_t, std::string> _numFormatCodes;
    std::vector<std::string> _sharedStrings;
    std::unordered_map<std::string, std::string> _worksheetTargets;
    std::vector<std::string> _colors;
    std::vector<std::string> _patternFillBackgrounds;
    std::vector<CellStyle> _cellStyles;
    std::optional<std::string> _stylesTarget;
    std::optional<std::string> _sharedStringsTarget;
};

}  // namespace spreadsheet
