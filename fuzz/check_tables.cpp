#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "decoder/spreadsheet_decoder.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/sheet.hpp"
#include "sheet/table_to_sheet.hpp"
#include "zip/zip_archive.hpp"

namespace fuzzsupport {

// Every table is normalised before the decoder is handed out: a rectangle of maxRows by maxCols
// values, with a style entry for each.
void checkTables(const spreadsheet::SpreadsheetDecoder& decoder) {
    for (const auto& [name, table] : decoder.tables()) {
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

Converted convert(const std::string& package, bool convertWhileReading) {
    Converted converted;
    try {
        auto archive = std::make_unique<spreadsheet::ZipArchive>(package);
        archive->setReadAheadFrom(0);
        const auto decoder = spreadsheet::SpreadsheetDecoder::decodeArchive(std::move(archive), convertWhileReading);
        std::vector<spreadsheet::TableMap::Entry> tables = decoder->takeTables().releaseEntries();
        spreadsheet::TableConverter& converter = decoder->converter();
        for (auto& [name, table] : tables) converted.sheets.emplace_back(name, converter.toSheet(*table));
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
            if (rowA[c].view() != rowB[c].view()) return false;
    }
    for (std::size_t r = 0; r < stylesA.size(); ++r) {
        const spreadsheet::StyleRow rowA = stylesA[r], rowB = stylesB[r];
        if (rowA.size() != rowB.size()) return false;
        for (std::size_t c = 0; c < rowA.size(); ++c)
            if (rowA.styleNumber(c) != rowB.styleNumber(c)) return false;
    }
    return true;
}

std::int64_t tableCells(const spreadsheet::SpreadsheetDecoder& decoder) {
    std::int64_t cells = 0;
    for (const auto& [name, table] : decoder.tables()) cells += table->maxRows * table->maxCols;
    return cells;
}

// The first sheet converted while it is read gives the sheets, or the error, of converting
// every table afterwards.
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
        const auto decoder = spreadsheet::SpreadsheetDecoder::decodeArchive(std::move(archive));
        checkTables(*decoder);
        ordinarySize = tableCells(*decoder) <= 1'000'000;
    } catch (const core::Error& error) {
        ordinarySize = error.reason() != core::Reason::LimitExceeded;
    }
    if (ordinarySize) checkConvertWhileReading(package);
}

}  // namespace fuzzsupport
