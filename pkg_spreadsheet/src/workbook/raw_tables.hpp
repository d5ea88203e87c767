#pragma once
// A workbook's tables kept as the decoder hands their rows on, without converting them: for the
// decoders' own tests, the fuzz targets and the decode benchmark.
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cells/cell_value.hpp"
#include "cells/table_rows.hpp"
#include "pkg_core/ordered_map.hpp"
#include "pkg_spreadsheet/read_progress.hpp"
#include "pkg_spreadsheet/sheet.hpp"
#include "workbook/workbook_tables.hpp"

namespace spreadsheet {

class SpreadsheetDecoder;
class ZipArchive;

// The raw content of one table.
struct SpreadsheetTable {
    std::vector<ValueRow> rows;
    std::vector<StyleEntryRow> styles;
    std::int64_t maxRows = 0;  // rows up to and including the last row that holds a value
    std::int64_t maxCols = 0;  // largest row length reached just after a value was appended
};

// Cuts and squares the table to maxRows x maxCols.
void normalizeTable(SpreadsheetTable& table);

// Sheet name -> table, in the order of the sheets.
class TableMap {
public:
    using Entry = core::OrderedMap<std::unique_ptr<SpreadsheetTable>>::Entry;

    void add(const std::string& name, std::unique_ptr<SpreadsheetTable> table) { _tables.set(name, std::move(table)); }
    const SpreadsheetTable* find(const std::string& name) const {
        const std::unique_ptr<SpreadsheetTable>* table = _tables.find(name);
        return table == nullptr ? nullptr : table->get();
    }
    std::size_t size() const { return _tables.size(); }
    bool empty() const { return _tables.empty(); }
    auto begin() const { return _tables.begin(); }
    auto end() const { return _tables.end(); }

private:
    core::OrderedMap<std::unique_ptr<SpreadsheetTable>> _tables;
};

// The way of building tables that keeps them raw, normalised when they end.
class RawTables {
public:
    RawTables();

    // What a decoder hands its rows to.
    TableRows& rows() { return _tables; }
    // The tables under their sheet names, once the decoder is done; a table shown under two
    // names is kept twice.
    TableMap release();

private:
    WorkbookTables _tables;
};

// A decoded workbook's tables, normalised, under their sheet names.
class DecodedTables {
public:
    // SpreadsheetDecoder::decodeBytes and decodeArchive, keeping the tables.
    static std::unique_ptr<DecodedTables> decodeBytes(std::string bytes, const ReadProgress& progress = {});
    static std::unique_ptr<DecodedTables> decodeArchive(std::unique_ptr<ZipArchive> archive);
    ~DecodedTables();

    const TableMap& tables() const { return _tables; }
    // The decoder, which owns the style entries the tables point at.
    const SpreadsheetDecoder& decoder() const { return *_decoder; }

private:
    DecodedTables() = default;

    std::unique_ptr<SpreadsheetDecoder> _decoder;
    TableMap _tables;
};

// The sheet of one normalised table, converted on its own.
Sheet tableToSheet(const SpreadsheetTable& table);

}  // namespace spreadsheet
