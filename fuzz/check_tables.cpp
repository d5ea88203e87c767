#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "decoder/spreadsheet_decoder.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/sheet.hpp"
#include "workbook/raw_tables.hpp"
#include "workbook/sheets_while_read.hpp"
#include "zip/zip_archive.hpp"

namespace fuzzsupport {

// Every table is normalised once the decoder is done: a rectangle of maxRows by maxCols values,
// with a style entry for each.
void checkTables(const spreadsheet::TableMap& tables) {
    for (const auto& [name, table] : tables) {
        if (!table) __builtin_trap();
        const auto rows = static_cast<std::size_t>(table->maxRows);
        const auto cols = static_cast<std::size_t>(table->maxCols);
        if (table->rows.size() != rows || table->styles.size() != rows) __builtin_trap();
        for (std::size_t r = 0; r < rows; ++r) {
            if (table->rows[r].size() != cols || table->styles[r].size() != cols) __builtin_trap();
            for (const auto& value : table->rows[r])
                if (const auto* text = std::get_if<spreadsheet::KeptText>(&value)) (void)text->str().size();
        }
    }
}

namespace {

struct Converted {
    std::vector<std::pair<std::string, spreadsheet::Sheet>> sheets;
    std::string error;
};

// The sheets as the library makes them, converted while they are read, or from the raw tables,
// each converted on its own.
Converted convert(const std::string& package, bool whileReading) {
    Converted converted;
    try {
        auto archive = std::make_unique<spreadsheet::ZipArchive>(package);
        archive->setReadAheadFrom(0);
        if (whileReading) {
            spreadsheet::SheetsWhileRead sheets(true);
            const auto decoder = spreadsheet::SpreadsheetDecoder::decodeArchive(std::move(archive), sheets.rows());
            sheets.handSheets([&](const std::string& name, spreadsheet::Sheet sheet) {
                converted.sheets.emplace_back(name, std::move(sheet));
            });
        } else {
            const auto decoded = spreadsheet::DecodedTables::decodeArchive(std::move(archive));
            for (const auto& [name, table] : decoded->tables())
                converted.sheets.emplace_back(name, spreadsheet::tableToSheet(*table));
        }
    } catch (const core::Error& error) {
        converted.error = error.what();
    }
    return converted;
}

bool sameSheet(const spreadsheet::Sheet& a, const spreadsheet::Sheet& b) {
    const spreadsheet::Rows rowsA = a.data(), rowsB = b.data();
    const spreadsheet::StyleRows stylesA = a.style(), stylesB = b.style();
    if (rowsA.size() != rowsB.size() || stylesA.size() != stylesB.size() || stylesA.table() != stylesB.table())
        return false;
    for (std::size_t r = 0; r < rowsA.size(); ++r) {
        const spreadsheet::Row rowA = rowsA[r], rowB = rowsB[r];
        if (rowA.size() != rowB.size()) return false;
        for (std::size_t c = 0; c < rowA.size(); ++c)
            if (rowA[c] != rowB[c]) return false;
    }
    for (std::size_t r = 0; r < stylesA.size(); ++r) {
        const spreadsheet::StyleRow rowA = stylesA[r], rowB = stylesB[r];
        if (rowA.size() != rowB.size()) return false;
        for (std::size_t c = 0; c < rowA.size(); ++c)
            if (rowA.styleNumber(c) != rowB.styleNumber(c)) return false;
    }
    return true;
}

std::int64_t tableCells(const spreadsheet::TableMap& tables) {
    std::int64_t cells = 0;
    for (const auto& [name, table] : tables) cells += table->maxRows * table->maxCols;
    return cells;
}

// The sheets converted while they are read are those, or fail as, the raw tables converted
// afterwards.
void checkConvertWhileReading(const std::string& package) {
    const Converted early = convert(package, true);
    const Converted late = convert(package, false);
    if (early.error != late.error || early.sheets.size() != late.sheets.size()) __builtin_trap();
    for (std::size_t i = 0; i < early.sheets.size(); ++i)
        if (early.sheets[i].first != late.sheets[i].first || !sameSheet(early.sheets[i].second, late.sheets[i].second))
            __builtin_trap();
}

}  // namespace

void checkPackage(const std::string& package) {
    // Converting the sheets both ways is compared on workbooks of ordinary size: the seeds that
    // expand to tens of millions of cells, or fail at a limit after that, would take minutes
    // under the sanitizers.
    bool ordinarySize = false;
    try {
        // Every entry inflated on a second thread, as large ones are: small inputs reach that path too.
        auto archive = std::make_unique<spreadsheet::ZipArchive>(package);
        archive->setReadAheadFrom(0);
        const auto decoded = spreadsheet::DecodedTables::decodeArchive(std::move(archive));
        checkTables(decoded->tables());
        ordinarySize = tableCells(decoded->tables()) <= 1'000'000;
    } catch (const core::Error& error) {
        ordinarySize = error.reason() != core::Reason::LimitExceeded;
    }
    if (ordinarySize) checkConvertWhileReading(package);
}

}  // namespace fuzzsupport
