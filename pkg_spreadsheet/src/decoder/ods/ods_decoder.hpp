#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "decoder/ods/ods_styles.hpp"
#include "decoder/spreadsheet_decoder.hpp"

namespace spreadsheet {

// OpenDocument spreadsheets: only "content.xml" is read, in the constructor, as a stream. Each
// "table:table" element, at any depth and in document order, becomes one table; every row at
// any depth below a table belongs to it, so rows of a nested table count for every enclosing
// sheet.
class OdsDecoder : public SpreadsheetDecoder {
public:
    OdsDecoder(std::unique_ptr<ZipArchive> archive, TableRows& rows, const Limits& limits = {});
    ~OdsDecoder() override;

    // The colours of the styles with cell properties, by name.
    const std::unordered_map<std::string, CellStyle>& cellStylesByName() const { return _styles.cellStylesByName(); }

private:
    struct Reading;  // the one pass over content.xml, handing each element to its reader
    friend struct Reading;

    OdsStyles _styles;  // the tables' cells point at its slots
};

}  // namespace spreadsheet
