/*
 * Collects decoded rows into plain tables and can turn one such table into a sheet. A decoder
 * feeds rows through WorkbookTables into one build per table, which is squared when it ends.
 * Releasing comes after decoding and gives each sheet name a table of its own.
 */
#include "workbook/raw_tables.hpp"

#include <algorithm>

#include "decoder/spreadsheet_decoder.hpp"
#include "sheet/cell_converter.hpp"
#include "sheet/sheet_builder.hpp"
#include "workbook/workbook_tables.hpp"

namespace spreadsheet {

// A negative count is taken as 0. With maxRows 2 and maxCols 3, rows of 5, 1 and 2 values become
// two rows of 3: the first is cut, the second padded, the third dropped.
void normalizeTable(SpreadsheetTable& table) {
    const auto rowCount = static_cast<std::size_t>(std::max<std::int64_t>(table.maxRows, 0));
    const auto colCount = static_cast<std::size_t>(std::max<std::int64_t>(table.maxCols, 0));
    // resize cuts, and pads with nothing entries; it also keeps both lists at maxRows rows
    // should a decoder ever have appended fewer style rows than value rows.
    // A row grown by resize alone would double its capacity: reserving first keeps it exact.
    table.rows.resize(rowCount);
    for (ValueRow& row : table.rows) {
        row.reserve(colCount);
        row.resize(colCount);
    }
    table.styles.resize(rowCount);
    for (StyleEntryRow& row : table.styles) {
        row.reserve(colCount);
        row.resize(colCount, nullptr);
    }
}

namespace {

class RawTable final : public TableBuild {
public:
    void row(ValueRow values, StyleEntryRow styles) override {
        table->rows.push_back(std::move(values));
        table->styles.push_back(std::move(styles));
    }
    void emptyRows(std::size_t count) override {
        table->rows.resize(table->rows.size() + count);
        // Sized by the rows already grown above, so both lists stay equally long.
        table->styles.resize(table->rows.size());
    }
    void end(std::int64_t rows, std::int64_t columns) override {
        table->maxRows = rows;
        table->maxCols = columns;
        normalizeTable(*table);
    }

    std::unique_ptr<SpreadsheetTable> table = std::make_unique<SpreadsheetTable>();
};

}  // namespace

RawTables::RawTables() : _tables([] { return std::make_shared<RawTable>(); }) {}

TableMap RawTables::release() {
    TableMap tables;
    for (WorkbookTables::Sheet& sheet : _tables.release()) {
        // The cast holds because the maker given in the constructor builds nothing but RawTable.
        auto& raw = static_cast<RawTable&>(*sheet.table);
        // The move must come last, as it leaves the build without a table. For one table shown as
        // A and then B, A gets a copy and B the original.
        tables.add(sheet.name, sheet.lastShowing ? std::move(raw.table)
                                                            : std::make_unique<SpreadsheetTable>(*raw.table));
    }
    return tables;
}

std::unique_ptr<DecodedTables> DecodedTables::decodeBytes(std::string bytes, const ReadProgress& progress) {
    RawTables tables;
    std::unique_ptr<DecodedTables> decoded(new DecodedTables());
    // The decoder is kept beside the tables because their style entries point into it. Rows arrive
    // during this call, so release() has to follow it.
    decoded->_decoder = SpreadsheetDecoder::decodeBytes(std::move(bytes), tables.rows(), progress);
    decoded->_tables = tables.release();
    return decoded;
}

std::unique_ptr<DecodedTables> DecodedTables::decodeArchive(std::unique_ptr<ZipArchive> archive) {
    RawTables tables;
    std::unique_ptr<DecodedTables> decoded(new DecodedTables());
    decoded->_decoder = SpreadsheetDecoder::decodeArchive(std::move(archive), tables.rows());
    decoded->_tables = tables.release();
    return decoded;
}

DecodedTables::~DecodedTables() = default;

// Rows beyond the end of the style list are converted with an empty style row. The converter ends
// with this function, so the sheet is given its arena to keep the converted texts alive.
Sheet tableToSheet(const SpreadsheetTable& table) {
    CellConverter converter(false);
    SheetBuilder builder(converter);
    for (std::size_t i = 0; i < table.rows.size(); ++i)
        builder.appendRow(table.rows[i], i < table.styles.size() ? table.styles[i] : StyleEntryRow());
    builder.end(table.maxRows, table.maxCols);
    return builder.sheet({converter.arena()}, true);
}

}  // namespace spreadsheet
