#include "delimited/delimited_sheet.hpp"

#include <cstring>
#include <optional>
#include <string_view>

#include "delimited/csv_lines.hpp"
#include "delimited/decoded_text.hpp"
#include "delimited/line_cursor.hpp"
#include "delimited/separator_choice.hpp"
#include "delimited/sheet_rows.hpp"
#include "pkg_core/errors.hpp"
#include "util/byte_scan.hpp"

namespace spreadsheet {

namespace {


// Every line of the text through one configuration into `rows`. The last parse of a load hands
// the pages it has passed back to the system, since no parse reads them again.
// The last parse of a load also tells `progress` how far it has come.
void parseLines(const CSV& csv, DecodedText& text, SheetRows& rows, bool releasePassedText,
                const ReadProgress& progress = {}) {
    constexpr std::size_t kReleaseStep = std::size_t{1} << 20;
    csvdetail::LineParser parser(csv, rows);
    const std::string_view body = text.body();
    LineCursor cursor(body);
    ProgressSteps steps(progress, body.size());
    for (std::string_view line; cursor.next(line);) {
        parser.add(line);
        const char* passed = line.data() + line.size();
        if (releasePassedText &&
            static_cast<std::size_t>(passed - text.text.data()) >= text.text.released() + kReleaseStep)
            text.text.releaseBefore(passed);
        steps.at(static_cast<std::uint64_t>(passed - body.data()));
    }
    parser.finish();
}

SheetParts readChosen(const std::string& file, bool tabSeparated, const ReadProgress& progress) {
    DecodedText text = readDecodedText(file);
    const std::string_view body = text.body();
    const SeparatorChoice choice = tabSeparated ? SeparatorChoice{{}, &CSV::tab()} : chooseSeparator(body);
    for (const CSV* passedOver : choice.passedOver) {
        SheetRows errorsOnly = SheetRows::errorsOnly();
        parseLines(*passedOver, text, errorsOnly, false);
    }
    SheetRows rows(bytescan::countLineFeeds(body), body.size());
    parseLines(*choice.chosen, text, rows, true, progress);
    return rows.takeParts();  // the file's text goes before the sheet is built
}

bool isRowError(const core::Error& error) {
    return error.reason() == core::Reason::InvalidRow || error.reason() == core::Reason::IncompleteLastRow;
}

// The first retry configuration that reads the whole file with more than one cell in its first
// row. The file is read again: the failed parse has already let go of the text it passed.
std::optional<SheetParts> readFirstFitting(const std::string& file, const ReadProgress& progress) {
    for (const CSV* csv : retryConfigurations()) {
        DecodedText text = readDecodedText(file);
        const std::string_view body = text.body();
        if (firstRowCells(body, *csv) < 2) continue;
        SheetRows rows(bytescan::countLineFeeds(body), body.size());
        try {
            parseLines(*csv, text, rows, true, progress);
        } catch (const core::GeneralException& error) {
            if (!isRowError(error)) throw;
            continue;
        }
        return rows.takeParts();
    }
    return std::nullopt;
}

}  // namespace

Sheet readDelimitedSheet(const std::string& file, bool tabSeparated, const ReadProgress& progress) {
    // Every cell has the default style, which a sheet without a style grid has everywhere.
    try {
        return Sheet(readChosen(file, tabSeparated, progress));
    } catch (const core::GeneralException& error) {
        if (tabSeparated || !isRowError(error)) throw;
        std::optional<SheetParts> parts = readFirstFitting(file, progress);
        if (!parts) throw;
        return Sheet(std::move(*parts));
    }
}

}  // namespace spreadsheet
