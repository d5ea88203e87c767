#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <pugixml.hpp>

#include "decoder/spreadsheet_decoder.hpp"

namespace spreadsheet {

// OpenDocument spreadsheets: only "content.xml" is read, in the constructor. Each
// "table:table" element, at any depth and in document order, becomes one table.
class OdsDecoder : public SpreadsheetDecoder {
public:
    explicit OdsDecoder(std::unique_ptr<ZipArchive> archive);

    // Visible for tests: background colours of the styles with cell properties, by name.
    std::unordered_map<std::string, CellStyle> _cellStylesByName;

private:
    // What one table has materialised so far, for the size limits.
    struct TableState {
        SpreadsheetTable& table;
        const std::string& name;
        std::int64_t cells = 0;
    };

    // What the row search saw below a sheet.
    struct SheetShape {
        bool hasTables = false;      // a "table:table" below the sheet
        bool hasNestedRows = false;  // a row inside another row
        std::size_t depth = 0;       // deepest node, counted from the sheet's children (1)
    };
    static constexpr std::size_t kMaxFreedDepth = 500;

    void _parseContent();
    void _parseStyles(pugi::xml_node root);
    // True when tables lie below the sheet, so the scan must still walk its part of the document.
    bool _parseTable(pugi::xml_node sheet, const std::string& name);
    std::vector<pugi::xml_node> _findRows(pugi::xml_node sheet, SheetShape& shape) const;
    void _parseRow(pugi::xml_node row, TableState& state);
    static std::int64_t _getRowRepeated(pugi::xml_node row);
    void _findCells(pugi::xml_node row, std::vector<pugi::xml_node>& cells) const;
    void _parseCell(pugi::xml_node cell, CellValue value, TableState& state, ValueRow& values,
                    StyleEntryRow& styles) const;
    static std::int64_t _getCellRepeated(pugi::xml_node cell);
    CellValue _readCell(pugi::xml_node cell);
    // Appends the element's text (text nodes, spans and links, "\r\n" as "\n") to out.
    static void _readString(pugi::xml_node element, std::string& out);

    bool _isEmptyRowElement(pugi::xml_node row);
    const CellStyle* _styleOf(pugi::xml_node cell) const;

    // Rows taken out of the document are moved here instead of being freed: a document-order
    // scan that took them in before their removal still walks them.
    pugi::xml_node _removedRows;
    // Style names as views of the keys of _cellStylesByName, for look-ups without copies.
    std::unordered_map<std::string_view, const CellStyle*> _stylesByView;
    std::vector<pugi::xml_node> _cellBuffer;
};

}  // namespace spreadsheet
