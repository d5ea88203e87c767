#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decoder/spreadsheet_decoder.hpp"

namespace spreadsheet {

// OpenDocument spreadsheets: only "content.xml" is read, in the constructor, as a stream. Each
// "table:table" element, at any depth and in document order, becomes one table; every row at
// any depth below a table belongs to it, so rows of a nested table count for every enclosing
// sheet.
class OdsDecoder : public SpreadsheetDecoder {
public:
    explicit OdsDecoder(std::unique_ptr<ZipArchive> archive);
    ~OdsDecoder() override;

    // The colours of the styles with cell properties, by name.
    const std::unordered_map<std::string, CellStyle>& cellStylesByName() const { return _cellStylesByName; }

private:
    struct Reading;  // the state of the one pass over content.xml
    friend struct Reading;

    // Every style a cell names, by name: filled in when its definition is met (wherever that
    // stands in the document), the default colours until then. Cells point at these.
    const CellStyle* _styleSlot(std::string_view name);
    void _defineStyle(const std::string& name, const CellStyle& style);

    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, CellStyle*, NameHash, std::equal_to<>> _styleSlots;
    std::deque<CellStyle> _styleStore;
    std::unordered_map<std::string, CellStyle> _cellStylesByName;
};

}  // namespace spreadsheet
