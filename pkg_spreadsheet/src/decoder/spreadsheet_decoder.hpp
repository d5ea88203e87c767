#pragma once
// The decoder frame: opens a workbook package, recognises its kind and builds the matching
// decoder, which decodes every sheet in its constructor into a SpreadsheetTable.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/cell_style.hpp"
#include "pkg_spreadsheet/read_progress.hpp"
#include "xml/pull_reader.hpp"
#include "decoder/spreadsheet_table.hpp"
#include "decoder/workbook_budget.hpp"
#include "zip/zip_archive.hpp"
#include "pkg_spreadsheet/text_arena.hpp"
#include "sheet/table_to_sheet.hpp"

namespace spreadsheet {

// A pull reader over a part of a package as it is inflated (UTF-16 read as UTF-8), or null when
// the package has no such part (ZipArchive::findPart). A damaged entry reads as empty, which has
// no root element. With `maxBytes`, an entry that inflates to more is a LimitExceeded error, as
// for a part read whole.
std::unique_ptr<xml::PullReader> streamPart(const ZipArchive& archive, const std::string& path,
                                            std::int64_t maxBytes = 0);

class SpreadsheetDecoder {
public:
    virtual ~SpreadsheetDecoder();

    // Opens the package and decodes it. UnsupportedError("Spreadsheet format unsupported")
    // for anything that is neither ODS nor XLSX; decoder errors pass through.
    // `progress` hears of the compressed bytes taken from the entries, of all the bytes.
    // With `convertWhileReading`, the first table is converted into its sheet as it is read, by
    // converter(), and its rows are freed: tables() then holds it without rows.
    static std::unique_ptr<SpreadsheetDecoder> decodeBytes(std::string bytes, const ReadProgress& progress = {},
                                                           bool convertWhileReading = false);

    // Sheet name -> table, in the order the decoder met the sheets.
    const TableMap& tables() const { return _tables; }
    // Hands the tables over (leaving none), so that they can be converted and freed one by one.
    TableMap takeTables();
    // The bytes of the tables' texts (shared strings included), which may outlive the decoder.
    const std::shared_ptr<TextArena>& textBytes() const { return _texts.arena(); }

    // decodeBytes for a package already open (with its own limits, in tests). Kind detection:
    // "mimetype" first (ODS or refused), then "xl/workbook.xml" (XLSX).
    static std::unique_ptr<SpreadsheetDecoder> decodeArchive(std::unique_ptr<ZipArchive> archive,
                                                             bool convertWhileReading = false);

    // The converter of this workbook's tables into sheets, which must convert them all, in order.
    TableConverter& converter();

protected:
    SpreadsheetDecoder(std::unique_ptr<ZipArchive> archive, bool convertWhileReading);

    // streamPart of this package.
    std::unique_ptr<xml::PullReader> _streamPart(const std::string& path, std::int64_t maxBytes = 0) const {
        return streamPart(*_archive, path, maxBytes);
    }
    // The entry that holds a part: the path itself, or the entry of that name written with
    // backslashes or in other letter cases (ZipArchive::findPart); the path when there is none.
    std::string _partName(const std::string& path) const;
    // normalizeTable after the workbook budget has taken the table's final size, given the
    // cells counted for it while it was read; `where` names the table in an error, `part` is
    // the workbook part it was read from, when it has one of its own.
    void _finishTable(SpreadsheetTable& table, std::int64_t countedCells, std::string_view where,
                      std::string_view part = {});
    // `table` (stored under `name` or about to replace it) is converted while read when the name
    // holds the first place among the tables.
    void _convertIfFirst(const std::string& name, SpreadsheetTable& table);
    // The table under `name` is about to be replaced by one read already, or removed.
    void _forgetting(const std::string& name);

    std::unique_ptr<ZipArchive> _archive;
    TableMap _tables;
    // The texts of the tables' cells, shared strings included.
    TextStore _texts;
    WorkbookBudget _budget;
    std::unique_ptr<TableConverter> _converter;
};

// Media types by package kind; only "ods" takes part in detection.
inline constexpr std::string_view kOdsMediaType = "application/vnd.oasis.opendocument.spreadsheet";
inline constexpr std::string_view kXlsxMediaType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";


}  // namespace spreadsheet
