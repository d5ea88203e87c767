#pragma once
// The decoder frame: opens a workbook package, recognises its kind and builds the matching
// decoder, which reads every table in its constructor and hands its rows on as it reads them.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cells/table_rows.hpp"
#include "cells/text_store.hpp"
#include "decoder/table_extent.hpp"
#include "decoder/workbook_budget.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/read_progress.hpp"
#include "util/converted_text_budget.hpp"
#include "pkg_spreadsheet/text_arena.hpp"
#include "xml/pull_reader.hpp"
#include "zip/zip_archive.hpp"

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

    // Opens the package and decodes it, telling `rows` of every table as it is read.
    // UnsupportedError("Spreadsheet format unsupported") for anything that is neither ODS nor
    // XLSX; decoder errors pass through. `progress` hears of the compressed bytes taken from the
    // entries, of all the bytes. The texts and styles the rows point at are shared with `rows`.
    static std::unique_ptr<SpreadsheetDecoder> decodeBytes(std::string bytes, TableRows& rows,
                                                           const ReadProgress& progress = {},
                                                           const Limits& limits = {});

    // decodeBytes for a package already open (with its own limits, in tests). Kind detection:
    // "mimetype" first (ODS or refused), then "xl/workbook.xml" (XLSX).
    static std::unique_ptr<SpreadsheetDecoder> decodeArchive(std::unique_ptr<ZipArchive> archive, TableRows& rows,
                                                             const Limits& limits = {});

protected:
    SpreadsheetDecoder(std::unique_ptr<ZipArchive> archive, TableRows& rows, const Limits& limits);

    // streamPart of this package.
    std::unique_ptr<xml::PullReader> _streamPart(const std::string& path, std::int64_t maxBytes = 0) const {
        return streamPart(*_archive, path, maxBytes);
    }
    // The entry that holds a part: the path itself, or the entry of that name written with
    // backslashes or in other letter cases (ZipArchive::findPart); the path when there is none.
    std::string _partName(const std::string& path) const;
    // Ends the table after the workbook budget has taken its final size, given the cells
    // counted for it while it was read; `where` names the table in an error, `part` is the
    // workbook part it was read from, when it has one of its own.
    void _endTable(TableRows::TableId table, const TableExtent& extent, std::int64_t countedCells,
                   std::string_view where, std::string_view part = {});

    std::unique_ptr<ZipArchive> _archive;
    TableRows& _rows;
    // The texts of the tables' cells, shared strings included.
    TextStore _texts;
    // Dates and times made from numbers, each kept once with an entry of its own: counted
    // against the converted-text limit, as the sheets' converted texts are.
    ConvertedTextBudget _madeTexts;
    WorkbookBudget _budget;
};

// Media types by package kind; only "ods" takes part in detection.
inline constexpr std::string_view kOdsMediaType = "application/vnd.oasis.opendocument.spreadsheet";
inline constexpr std::string_view kXlsxMediaType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";


}  // namespace spreadsheet
