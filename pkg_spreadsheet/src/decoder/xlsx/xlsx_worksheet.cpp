#include "decoder/xlsx/xlsx_worksheet.hpp"

#include <algorithm>

#include "decoder/xlsx/xlsx_common.hpp"
#include "decoder/xlsx/xlsx_cell_reference.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/numbers.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/limit_error.hpp"
#include "xml/prefix_folding.hpp"

namespace spreadsheet {
namespace {

using Token = xml::PullReader::Token;
using xlsx::ValueText;
using xlsx::copied;
using xlsx::required;
using xlsx::throwNoElement;

// The worksheet as a stream: the root must be "worksheet", its first direct child "sheetData"
// holds the rows, and every direct child "row" of it is one row with its direct "c" children.
struct WorksheetReading {
    WorksheetReading(XlsxCellValues& cells, WorkbookBudget& budget, const std::string& path, TableRows& rows,
                     TableRows::TableId table, TableExtent& extent)
        : cells(cells), budget(budget), path(path), rows(rows), table(table), extent(extent) {}

    XlsxCellValues& cells;
    WorkbookBudget& budget;
    const std::string& path;
    TableRows& rows;
    TableRows::TableId table;
    TableExtent& extent;
    bool rootIsWorksheet = false;
    bool sheetDataFound = false;
    bool inSheetData = false;
    bool inRow = false;
    bool inCell = false;
    // The reader's views last one token: what a row or cell needs at its end is copied.
    std::optional<std::string> rowNumber;
    std::optional<std::string> cellR, cellT, cellS;
    XlsxCell cell;
    ValueText value;
    ValueText inlineV;  // an inline string's "v", its text when it has no "t"
    ValueText* capture = &value;
    std::size_t captureDepth = 0;  // depth of the element whose text the cell needs, 0 if none
    bool wantInline = false;
    bool inlineVSeen = false;
    std::size_t phoneticDepth = 0;  // of an inline string's open phonetic run, 0 when none
    ValueRow values;
    StyleEntryRow styles;
    std::size_t rowWidth = 0;
    xml::PrefixFolding names = xlsx::spreadsheetNames();
    std::int64_t countedCells = 0;
    // Where the last row and cell stood: a row or cell without "r" takes the next position.
    std::int64_t lastRow = 0;
    std::int64_t lastColumn = 0;

    void onToken(xml::PullReader& reader, Token token) {
        const std::size_t depth = reader.depth();
        switch (token) {
        case Token::StartElement: {
            const std::string_view name = names.startElement(reader);
            if (inCell) startInCell(name, depth);
            else startOutsideCells(reader, name, depth);
            break;
        }
        case Token::EndElement: end(depth); break;
        case Token::Text:
            if (inCell) {
                cell.hasChildNodes = true;
                if (captureDepth != 0 && depth == captureDepth) capture->add(reader.text());
            }
            break;
        case Token::Cdata:
        case Token::Other:
            if (inCell) cell.hasChildNodes = true;
            break;
        case Token::End: break;
        }
    }

    void startOutsideCells(xml::PullReader& reader, std::string_view name, std::size_t depth) {
        if (depth == 1) {
            rootIsWorksheet = name == "worksheet";
        } else if (depth == 2 && rootIsWorksheet && !sheetDataFound && name == "sheetData") {
            sheetDataFound = inSheetData = true;
        } else if (depth == 3 && inSheetData && name == "row") {
            inRow = true;
            rowNumber = copied(reader.attribute("r"));
            if (!rowNumber) rowNumber = std::to_string(lastRow + 1);
            lastColumn = 0;
            values = ValueRow();
            styles = StyleEntryRow();
            values.reserve(rowWidth);
            styles.reserve(rowWidth);
        } else if (depth == 4 && inRow && name == "c") {
            inCell = true;
            cell = XlsxCell();
            cellR = copied(reader.attribute("r"));
            if (!cellR) cellR = columnLetters(lastColumn + 1) + std::to_string(std::max<std::int64_t>(lastRow, 1));
            cellT = copied(reader.attribute("t"));
            cellS = copied(reader.attribute("s"));
            if (cellR) cell.r = *cellR;
            if (cellT) cell.t = *cellT;
            if (cellS) cell.s = *cellS;
            wantInline = cell.t == "inlineStr";
            inlineVSeen = false;
            phoneticDepth = 0;
            captureDepth = 0;
            // The usual cell, <c ...><v>TEXT</v></c>: its value in one step, taken as its three
            // tokens would be.
            if (const std::optional<std::string_view> text = reader.textElement("v")) {
                startInCell("v", depth + 1);
                cell.hasChildNodes = true;
                if (captureDepth == depth + 1) capture->add(*text);
                end(depth);
            }
        }
    }

    // An element inside a cell: the first direct "v" holds the text the cell's type reads; an
    // inline string joins every "t" at any depth outside its phonetic runs, as a shared string
    // does, and falls back on its first direct "v" when it has none.
    void startInCell(std::string_view name, std::size_t depth) {
        cell.hasChildNodes = true;
        if (depth == 5 && name == "f") cell.hasFormula = true;
        if (captureDepth != 0 || phoneticDepth != 0) return;
        if (wantInline && (name == "rPh" || name == "phoneticPr")) {
            // A reading aid above the text (furigana), no part of it.
            phoneticDepth = depth;
        } else if (wantInline && name == "t") {
            if (!cell.hasValueElement) value.reset();
            cell.hasValueElement = true;
            capture = &value;
            captureDepth = depth;
        } else if (wantInline && depth == 5 && name == "v" && !inlineVSeen) {
            inlineVSeen = true;
            inlineV.reset();
            capture = &inlineV;
            captureDepth = depth;
        } else if (!wantInline && !cell.hasValueElement && depth == 5 && name == "v") {
            cell.hasValueElement = true;
            value.reset();
            capture = &value;
            captureDepth = depth;
        }
    }

    void end(std::size_t depth) {
        if (inCell) {
            if (depth == 3) {  // the cell itself
                inCell = false;
                if (wantInline && !cell.hasValueElement && inlineVSeen) {
                    cell.hasValueElement = true;
                    cell.value = inlineV.view();
                }
                lastColumn = parseCell(cell);
            } else if (depth + 1 == captureDepth) {
                if (capture == &value) cell.value = value.view();
                captureDepth = 0;
            } else if (depth + 1 == phoneticDepth) {
                phoneticDepth = 0;
            }
        } else if (inRow && depth == 2) {
            inRow = false;
            rowWidth = values.size();
            lastRow = parseRow(*rowNumber);
        } else if (inSheetData && depth == 1) {
            inSheetData = false;
        }
    }

    std::int64_t rowNumberOf(std::optional<std::string_view> r) const {
        const std::int64_t n = core::parseInt(required(r, "r", "row"));
        if (n > limits::kMaxRows.value)
            throw limitError(messages::rowNumberBeyondLimit(n, path, limits::kMaxRows.value), limits::kMaxRows, n,
                             path);
        return n;
    }

    // Returns the row's number.
    std::int64_t parseRow(std::optional<std::string_view> r) {
        const std::int64_t n = rowNumberOf(r);
        // Rows are counted as they are appended, whatever their numbers say.
        if (extent.rowsAppended >= limits::kMaxRows.value)
            throw limitError(messages::rowsExceedLimit(path, limits::kMaxRows.value,
                                                       static_cast<std::size_t>(extent.rowsAppended) + 1, n),
                             limits::kMaxRows, extent.rowsAppended + 1, path);
        if (!isEmptyRow(values)) {
            if (extent.rowsAppended < n - 1) {
                rows.emptyRows(table, static_cast<std::size_t>(n - 1 - extent.rowsAppended));
                extent.rowsAppended = n - 1;
            }
            ++extent.rowsAppended;
            extent.countFilledRow(values);
            rows.row(table, std::move(values), std::move(styles));
        } else {
            ++extent.rowsAppended;
            rows.emptyRows(table, 1);
        }
        return n;
    }

    std::int64_t columnOf(const XlsxCell& c) const {
        const std::string_view ref = required(c.r, "r", "c");
        const std::int64_t column = referenceColumn(ref);
        if (column > limits::kMaxColumns.value)
            throw limitError(messages::cellReferenceBeyondLimit(ref, path, limits::kMaxColumns.value), limits::kMaxColumns,
                             column, path);
        return column;
    }

    // Returns the cell's column (from 1).
    std::int64_t parseCell(const XlsxCell& c) {
        const std::int64_t k = columnOf(c);
        if (k - 1 > static_cast<std::int64_t>(values.size())) {
            const auto gap = static_cast<std::size_t>(k - 1) - values.size();
            budget.addCells(static_cast<std::int64_t>(gap), path, path);
            countedCells += static_cast<std::int64_t>(gap);
            values.resize(values.size() + gap);
            styles.resize(styles.size() + gap, nullptr);
        }
        // A formula whose value was never computed (libraries write workbooks without computing
        // them) reads as an empty cell, as does a cell whose value element is there but empty.
        if (!c.hasChildNodes || (c.hasFormula && !c.hasValueElement) || XlsxCellValues::holdsNoValue(c)) return k;
        // Cells are counted as they are appended, whatever their references say.
        if (static_cast<std::int64_t>(values.size()) >= limits::kMaxColumns.value)
            throw limitError(messages::rowCellsExceedLimit(path, limits::kMaxColumns.value, values.size() + 1, *c.r),
                             limits::kMaxColumns, static_cast<std::int64_t>(values.size()) + 1, path);
        budget.addCells(1, path, path);

        values.push_back(cells.value(c));
        styles.push_back(cells.style(c));
        ++countedCells;
        extent.countFilledColumn(values, values.back());
        return k;
    }
};

}  // namespace

XlsxWorksheetReader::XlsxWorksheetReader(XlsxCellValues& cells, WorkbookBudget& budget) : _cells(cells), _budget(budget) {}

std::int64_t XlsxWorksheetReader::read(xml::PullReader& reader, const std::string& path, TableRows& rows,
                                       TableRows::TableId table, TableExtent& extent) {
    WorksheetReading reading(_cells, _budget, path, rows, table, extent);
    xml::readWhole(reader, [&](Token token) { reading.onToken(reader, token); });
    if (!reading.rootIsWorksheet || !reading.sheetDataFound) throwNoElement();
    return reading.countedCells;
}

}  // namespace spreadsheet
