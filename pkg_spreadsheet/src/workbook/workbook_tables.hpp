#pragma once
// Which table a decoder reads becomes which sheet: the one place that applies begin, copy and
// drop to the sheets' names, for every way of building tables.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cells/table_rows.hpp"
#include "pkg_core/ordered_map.hpp"

namespace spreadsheet {

// One table as a way of building tables builds it from the rows handed on.
class TableBuild {
public:
    virtual ~TableBuild() = default;
    virtual void row(ValueRow values, StyleEntryRow styles) = 0;
    virtual void emptyRows(std::size_t count) = 0;
    virtual void end(std::int64_t rows, std::int64_t columns) = 0;
};

// The sheets' names and the tables under them, in the order the names were first met. A table
// that begins takes its name's place at once (so a table inside another under the same name
// replaces the outer one); a table shown under two names is one build under both.
class WorkbookTables final : public TableRows {
public:
    // Makes the build of a table that begins.
    using MakeBuild = std::function<std::shared_ptr<TableBuild>()>;
    explicit WorkbookTables(MakeBuild make) : _make(std::move(make)) {}

    void keepTexts(std::shared_ptr<TextArena> texts) override { _texts = std::move(texts); }
    void keepStyles(std::shared_ptr<const CellStyles> styles) override { _styles = std::move(styles); }
    TableId begin(const std::string& name) override;
    void row(TableId table, ValueRow values, StyleEntryRow styles) override;
    void emptyRows(TableId table, std::size_t count) override;
    void end(TableId table, std::int64_t rows, std::int64_t columns) override;
    void copy(const std::string& name, const std::string& source) override;
    void drop(const std::string& name) override;

    struct Sheet {
        std::string name;
        std::shared_ptr<TableBuild> table;
        // No later sheet shows this table: its build may be handed over instead of copied.
        bool lastShowing;
    };
    // The sheets in order, once the decoder is done; leaves none. The one place that tells
    // a table shown under several names (the decoder's copy) from a table of its own.
    std::vector<Sheet> release();
    // The bytes the decoder's texts lie in, once it told them.
    const std::shared_ptr<TextArena>& texts() const { return _texts; }

private:
    struct Open {
        std::string name;
        std::shared_ptr<TableBuild> table;  // null once ended
    };

    MakeBuild _make;
    std::shared_ptr<TextArena> _texts;
    std::shared_ptr<const CellStyles> _styles;  // what the tables' style entries point at
    core::OrderedMap<std::shared_ptr<TableBuild>> _placed;
    std::vector<Open> _open;  // by id
};

}  // namespace spreadsheet
