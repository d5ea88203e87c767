#pragma once
// One table of a workbook after normalisation: a rectangle of trimmed text cells without line
// breaks or tabs, a style per cell, and lookup maps. A sheet normalises itself once, when built.
//
// Cells are stored compactly: each row keeps its cells up to its last non-empty one, and the
// rest of the rectangle reads as empty text in the default style. A cell's text is a CellText
// (short texts inline, longer ones shared with every cell that shows them), and a cell's style
// is an index into the sheet's table of distinct styles. data() and style() are views that read
// as the full rectangle.
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pkg_spreadsheet/cell_text.hpp"
#include "pkg_spreadsheet/index.hpp"
#include "pkg_spreadsheet/style.hpp"

namespace spdlog { class logger; }

namespace spreadsheet {

// Grids as plain values, for building a sheet and for comparing one.
using TextGrid = std::vector<std::vector<std::string>>;
using StyleGrid = std::vector<std::vector<Style>>;

struct SheetParts;

// Walks a row or grid view by position; the element is whatever the view's [] gives.
template <typename View, typename Element>
class PositionIterator {
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::remove_cvref_t<Element>;
    using difference_type = std::ptrdiff_t;
    using reference = Element;
    using pointer = void;

    PositionIterator() = default;
    PositionIterator(const View* view, std::size_t at) : _view(view), _at(at) {}
    Element operator*() const { return (*_view)[_at]; }
    PositionIterator& operator++() {
        ++_at;
        return *this;
    }
    PositionIterator operator++(int) {
        PositionIterator before = *this;
        ++_at;
        return before;
    }
    bool operator==(const PositionIterator& other) const { return _at == other._at; }

private:
    const View* _view = nullptr;
    std::size_t _at = 0;
};

// One row of texts, as wide as its sheet. Cells are read by value: a sheet of delimited text keeps
// a row's texts back to back with only where each cell ends, and makes the cell when asked.
class Row {
public:
    using iterator = PositionIterator<Row, CellText>;
    using const_iterator = iterator;
    using value_type = CellText;

    // Cells stored as cells.
    Row(const CellText* cells, std::size_t stored, std::size_t width) : _cells(cells), _stored(stored), _width(width) {}
    // Cells stored as one text with the end of every cell in it.
    Row(const char* text, const std::uint32_t* ends, std::size_t stored, std::size_t width)
        : _text(text), _ends(ends), _stored(stored), _width(width) {}

    std::size_t size() const { return _width; }
    bool empty() const { return _width == 0; }
    CellText operator[](std::size_t column) const {
        if (column >= _stored) return {};
        if (_cells != nullptr) return _cells[column];
        const std::uint32_t begin = column == 0 ? 0 : _ends[column - 1];
        return CellText::referring({_text + begin, _ends[column] - begin});
    }
    CellText front() const { return (*this)[0]; }
    CellText back() const { return (*this)[_width - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, _width}; }

    friend bool operator==(const Row& row, const std::vector<std::string>& texts);

private:
    const CellText* _cells = nullptr;
    const char* _text = nullptr;
    const std::uint32_t* _ends = nullptr;
    std::size_t _stored;
    std::size_t _width;
};

// One row of styles, as wide as its sheet.
class StyleRow {
public:
    using iterator = PositionIterator<StyleRow, const Style&>;
    using const_iterator = iterator;
    using value_type = Style;

    StyleRow(const std::uint32_t* ids, std::size_t stored, std::size_t width, const Style* table)
        : _ids(ids), _stored(stored), _width(width), _table(table) {}

    std::size_t size() const { return _width; }
    bool empty() const { return _width == 0; }
    const Style& operator[](std::size_t column) const {
        return column < _stored ? _table[_ids[column]] : Style::defaultStyle();
    }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, _width}; }
    // The position of the cell's style in the sheet's table of distinct styles; 0 is the default.
    std::uint32_t styleNumber(std::size_t column) const { return column < _stored ? _ids[column] : 0; }

    friend bool operator==(const StyleRow& row, const std::vector<Style>& styles);

private:
    const std::uint32_t* _ids;
    std::size_t _stored;
    std::size_t _width;
    const Style* _table;
};

// The rows of a sheet as a view, row by row as `Layout::row` makes them from the sheet's storage.
template <typename Layout>
class RowsView {
public:
    using value_type = decltype(std::declval<const Layout&>().row(0));
    using iterator = PositionIterator<RowsView, value_type>;
    using const_iterator = iterator;

    std::size_t size() const { return _rows; }
    bool empty() const { return _rows == 0; }
    value_type operator[](std::size_t row) const { return _layout.row(row); }
    value_type front() const { return (*this)[0]; }
    value_type back() const { return (*this)[_rows - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, _rows}; }

protected:
    RowsView(const Layout& layout, std::size_t rows) : _layout(layout), _rows(rows) {}

    Layout _layout;
    std::size_t _rows;
};

// Where a sheet keeps its texts: cells as cells, or (delimited text) each row's texts back to
// back with where each cell ends.
struct TextLayout {
    const CellText* cells;
    const char* const* rowTexts;  // set when rows are stored as texts with cell ends
    const std::uint32_t* ends;
    const std::uint32_t* starts;  // row i holds cells [starts[i], starts[i + 1])
    std::size_t width;

    Row row(std::size_t i) const {
        const std::size_t stored = starts[i + 1] - starts[i];
        if (rowTexts != nullptr) return {rowTexts[i], ends + starts[i], stored, width};
        return {cells + starts[i], stored, width};
    }
};

// The rows of a sheet's texts.
class Rows : public RowsView<TextLayout> {
public:
    // A copy as plain strings, padding included.
    TextGrid copy() const;

    friend bool operator==(const Rows& rows, const TextGrid& texts);

private:
    friend class Sheet;
    Rows(const TextLayout& layout, std::size_t rows) : RowsView(layout, rows) {}
};

// Where a sheet keeps its styles: a number into its table of distinct styles per stored cell.
struct StyleLayout {
    const std::uint32_t* ids;
    const std::uint32_t* starts;  // nullptr: the default style everywhere
    std::size_t width;
    const std::vector<Style>* table;

    StyleRow row(std::size_t i) const {
        if (starts == nullptr) return {nullptr, 0, width, table->data()};
        return {ids + starts[i], starts[i + 1] - starts[i], width, table->data()};
    }
};

// The rows of a sheet's styles.
class StyleRows : public RowsView<StyleLayout> {
public:
    // The sheet's distinct styles; position 0 holds the default style.
    const std::vector<Style>& table() const { return *_layout.table; }

    friend bool operator==(const StyleRows& rows, const StyleGrid& styles);

private:
    friend class Sheet;
    StyleRows(const StyleLayout& layout, std::size_t rows) : RowsView(layout, rows) {}
};

class Sheet {
public:
    using Indexer = std::function<OrderedIndexMap(const Sheet&)>;

    // Copies both grids in and normalises them. A missing style row or cell has the default style.
    explicit Sheet(const TextGrid& data = {}, const StyleGrid& style = {});
    // Takes prepared parts over (loading builds these without a grid of strings).
    explicit Sheet(SheetParts&& parts);

    // One shared empty sheet, made on first use.
    static const Sheet& zero();
    // The logger "Sheet".
    static std::shared_ptr<spdlog::logger> logger();

    // Cells in row 0; 0 without rows.
    std::size_t getColumnCount() const;
    // Row 0 copied; logs repeated header texts at severe level, returns them all the same.
    std::vector<std::string> getHeaders() const;
    // The number of headers, logging repeated ones as getHeaders does, without copying them.
    std::size_t getHeaderCount() const;
    // Every row's cells joined by a tab, each row followed by a line feed.
    std::string toString() const;

    Rows data() const {
        return {{_cells.data(), _rowTexts.empty() ? nullptr : _rowTexts.data(), _cellEnds.data(), _rowStarts.data(), _width},
                _rowCount()};
    }
    StyleRows style() const {
        return {{_styleIds.data(), _styleRowStarts.empty() ? nullptr : _styleRowStarts.data(), _width, _styles.get()},
                _rowCount()};
    }
    const Index& index() const {
        if (!_indexIsBuilt) _doBuildIndex();
        return _index;
    }

    // Public, and kept, so that callers see how a sheet is indexed. The update runs in the
    // constructor, where these still hold the defaults, so the index is always the defaults' map;
    // it is built on first read, by calling the defaults directly, because by then a caller may
    // have assigned other indexers here, which must not change an index already decided.
    Indexer rowIndexer;
    Indexer columnIndexer;

private:
    static OrderedIndexMap _defaultRowIndexer(const Sheet& sheet);
    static OrderedIndexMap _defaultColumnIndexer(const Sheet& sheet);
    // CR LF -> "&crlf;", LF -> "&hrt;", CR -> "&srt;", tab -> "&tab;", trimmed, one leading
    // soft hyphen dropped.
    static std::string _doConvertSpecialCharactersOnCell(std::string_view text);

    void _doUpdate(bool converted);
    void _doConvertSpecialCharacters();
    std::size_t _doTrimRows();
    void _doRemoveLastRows();
    void _doUpdateIndex();
    void _doBuildIndex() const;
    std::size_t _rowCount() const { return _rowStarts.empty() ? 0 : _rowStarts.size() - 1; }

    // Cells as cells, or (delimited text) each row's texts back to back with where each cell ends.
    std::vector<CellText> _cells;
    std::vector<const char*> _rowTexts;
    std::vector<std::uint32_t> _cellEnds;
    std::vector<std::uint32_t> _rowStarts;  // row i: cells [_rowStarts[i], _rowStarts[i + 1]); empty without rows
    std::size_t _width = 0;
    std::vector<std::uint32_t> _styleIds;
    std::vector<std::uint32_t> _styleRowStarts;  // as _rowStarts; empty: the default style everywhere
    std::shared_ptr<const std::vector<Style>> _styles;
    // Owners of the texts that cells refer to.
    std::vector<std::shared_ptr<const void>> _textOwners;
    // Built from the default indexers when first read: loading and writing a large file never
    // look a row up, and the row map is a good part of the sheet's memory.
    mutable Index _index;
    mutable bool _indexIsBuilt = false;
};

}  // namespace spreadsheet
