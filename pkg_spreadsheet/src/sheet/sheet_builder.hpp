#pragma once
// One sheet built from a table's rows as they come.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "cells/cell_value.hpp"
#include "pkg_spreadsheet/sheet.hpp"
#include "sheet/cell_converter.hpp"
#include "sheet/sheet_parts.hpp"

namespace spreadsheet {

// Cells are converted as rows are appended, and are final; a row's style entries are numbered
// among the entries met so far (0 the default), and the sheet's styles are numbered only when
// the sheet is made, when every style the workbook defines is known. Rows and styles past the
// table's final size are cut when it ends.
class SheetBuilder {
public:
    // `converter` must outlive this.
    explicit SheetBuilder(CellConverter& converter);

    void appendRow(const ValueRow& values, const StyleEntryRow& entries);
    void appendEmptyRows(std::size_t count);
    // The table is `rows` by `columns`: what lies beyond is cut.
    void end(std::int64_t rows, std::int64_t columns);

    // The sheet, once ended, with its styles numbered in the order the sheet shows them; its
    // cells show texts kept by `textOwners`. The first call makes it, later ones copy it, and
    // with `last` the made sheet is handed over.
    Sheet sheet(const std::vector<std::shared_ptr<const void>>& textOwners, bool last);

private:
    void _cutCellsToWidth();
    Sheet _numberedStyles();

    CellConverter& _converter;
    SheetTexts _texts;
    SheetParts _parts;
    std::vector<StyleEntry> _entries{nullptr};
    std::unordered_map<StyleEntry, std::uint32_t> _entryNumbers;
    std::size_t _widest = 0;  // the most cells a row kept
    std::size_t _width = 0;  // the table's, once ended
    bool _ended = false;
    std::optional<Sheet> _sheet;
};

}  // namespace spreadsheet
