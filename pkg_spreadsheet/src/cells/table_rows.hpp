#pragma once
// What a decoder tells of a workbook's tables while it reads them: a table begins under a name,
// its rows follow, it ends with its final size. Which table ends up as which sheet (a name met
// twice, a worksheet shown twice, tables inside tables) is the listener's business; the decoder
// only says what the file holds, in the order it reads it.
#include <cstddef>
#include <cstdint>
#include <string>

#include <memory>

#include "cells/cell_style.hpp"
#include "cells/cell_value.hpp"
#include "pkg_spreadsheet/text_arena.hpp"

namespace spreadsheet {

class TableRows {
public:
    // Names a table between begin and end; tables may be open several at once (a table inside a
    // cell of another), each getting its rows in order.
    using TableId = std::size_t;

    virtual ~TableRows() = default;

    // The bytes that the texts of the rows handed on lie in: kept as long as the rows are used,
    // which may be after the decoder has gone (when it fails, say).
    virtual void keepTexts(std::shared_ptr<TextArena> texts) = 0;
    // The styles that the style entries of the rows point at, kept the same way.
    virtual void keepStyles(std::shared_ptr<const CellStyles> styles) = 0;

    // A table begins and takes `name`'s place among the tables: the place where the name was
    // first met, in place of the table under it so far.
    virtual TableId begin(const std::string& name) = 0;
    // The table's next row: values and their style entries (either may be shorter than the
    // other, or empty for a row of nothing).
    virtual void row(TableId table, ValueRow values, StyleEntryRow styles) = 0;
    // `count` rows of nothing.
    virtual void emptyRows(TableId table, std::size_t count) = 0;
    // The table has all its rows; it is `rows` by `columns`: rows past the first `rows` hold no
    // value and are left out, every row is cut or padded to `columns`. A table no longer under
    // its name (another one began under it meanwhile) is let go.
    virtual void end(TableId table, std::int64_t rows, std::int64_t columns) = 0;
    // The table under `source`, ended already, is shown under `name` too, in place of the table
    // under it so far.
    virtual void copy(const std::string& name, const std::string& source) = 0;
    // The table under `name` is let go and the name leaves the tables.
    virtual void drop(const std::string& name) = 0;
};

}  // namespace spreadsheet
