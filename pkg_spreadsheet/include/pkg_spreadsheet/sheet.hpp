#pragma once
// One table of a workbook after normalisation: a rectangle of trimmed text cells without line
// breaks or tabs, a style per cell, and lookup maps. A sheet normalises itself once, when built.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pkg_spreadsheet/index.hpp"
#include "pkg_spreadsheet/style.hpp"

namespace spdlog { class logger; }

namespace spreadsheet {

using Row = std::vector<std::string>;
using StyleRow = std::vector<Style>;

class Sheet {
public:
    using Indexer = std::function<OrderedIndexMap(const Sheet&)>;

    // Takes both grids over and normalises them in place.
    explicit Sheet(std::vector<Row> data = {}, std::vector<StyleRow> style = {});

    // One shared empty sheet, made on first use.
    static const Sheet& zero();
    // The logger "Sheet".
    static std::shared_ptr<spdlog::logger> logger();

    // Cells in row 0; 0 without rows.
    std::size_t getColumnCount() const;
    // Row 0 copied; logs repeated header texts at severe level, returns them all the same.
    std::vector<std::string> getHeaders() const;
    // Every row's cells joined by a tab, each row followed by a line feed.
    std::string toString() const;

    const std::vector<Row>& data() const { return _data; }
    const std::vector<StyleRow>& style() const {
        if (_styleIsDefault) _doFillDefaultStyle();
        return _style;
    }
    const Index& index() const {
        if (!_indexIsBuilt) _doBuildIndex();
        return _index;
    }

    Indexer rowIndexer;
    Indexer columnIndexer;

    static OrderedIndexMap _defaultRowIndexer(const Sheet& sheet);
    static OrderedIndexMap _defaultColumnIndexer(const Sheet& sheet);
    // CR LF -> "&crlf;", LF -> "&hrt;", CR -> "&srt;", tab -> "&tab;", trimmed, one leading
    // soft hyphen dropped.
    static std::string _doConvertSpecialCharactersOnCell(const std::string& text);

private:
    void _doUpdate();
    std::size_t _getMaximumRowLength() const;
    void _doAdjustRowsToLength(std::size_t length);
    void _doConvertSpecialCharacters();
    std::size_t _getEmptyLastColumns() const;
    void _doRemoveLastColumns(std::size_t count);
    std::size_t _getEmptyLastRows() const;
    void _doRemoveLastRows(std::size_t count);
    void _doUpdateIndex();
    void _doFillDefaultStyle() const;
    void _doBuildIndex() const;

    std::vector<Row> _data;
    // A sheet built without a style grid has the default style everywhere; that grid is made
    // when first read, since delimited text rarely needs it and it outweighs the cells.
    mutable std::vector<StyleRow> _style;
    mutable bool _styleIsDefault = false;
    // Built from the default indexers when first read: loading and writing a large file never
    // look a row up, and the row map is a good part of the sheet's memory.
    mutable Index _index;
    mutable bool _indexIsBuilt = false;
};

}  // namespace spreadsheet
