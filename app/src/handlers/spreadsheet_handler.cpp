#include "handlers/spreadsheet_handler.hpp"

#include <filesystem>
#include <set>

#include "pkg_core/errors.hpp"
#include "pkg_core/file_extension.hpp"
#include "pkg_core/platform.hpp"
#include "pkg_spreadsheet/sheet.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"

namespace briefing {
namespace {

constexpr std::string_view kLineFeedMarker = "&hrt";
constexpr std::string_view kLineFeedText = "[LF]";

// Appends the cell with "&hrt;" and then "&hrt" turned into "[LF]". One pass does both: "[LF]"
// holds none of the marker's characters, so the first replacement can never make a new "&hrt"
// for the second to find, and a marker followed by ";" is exactly what the first one takes.
void appendBriefingCell(std::string& out, std::string_view cell) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = cell.find(kLineFeedMarker, start);
        if (at == std::string_view::npos) break;
        out.append(cell.substr(start, at - start));
        out.append(kLineFeedText);
        start = at + kLineFeedMarker.size();
        if (start < cell.size() && cell[start] == ';') ++start;
    }
    out.append(cell.substr(start));
}

using core::platform::AtomicFileWriter;

void appendCell(std::string& out, const spreadsheet::CellText& cell) { cell.appendTo(out); }
void appendCell(std::string& out, const std::string& cell) { out.append(cell); }

// Appends the cells joined by tabs.
template <typename Row>
void appendJoined(std::string& out, const Row& row) {
    bool first = true;
    for (const auto& cell : row) {
        if (!first) out.push_back('\t');
        first = false;
        appendCell(out, cell);
    }
}

// Appends a sheet row as a briefing line without its line feed. The row is joined as it is and
// searched once for the marker, rather than each cell on its own; only a row that holds one,
// rare, is joined again cell by cell. A marker cannot run across cells: the tab between them is
// none of its characters.
void appendBriefingRow(std::string& out, const spreadsheet::Row& row) {
    const std::size_t start = out.size();
    appendJoined(out, row);
    if (std::string_view(out).substr(start).find(kLineFeedMarker) == std::string_view::npos) return;
    out.resize(start);
    bool first = true;
    for (const spreadsheet::CellText cell : row) {
        if (!first) out.push_back('\t');
        first = false;
        appendBriefingCell(out, cell.view());
    }
}

// Writes rows as briefing lines: each row as appendRow puts it, a line feed after every row.
template <typename Rows, typename AppendRow>
void writeBriefingFile(const std::string& target, const Rows& rows, AppendRow appendRow) {
    AtomicFileWriter writer(target);
    std::string& text = writer.buffer();
    for (const auto& row : rows) {
        appendRow(text, row);
        text.push_back('\n');
        writer.flushIfFull();
    }
    writer.commit();
}

// The most bytes the rows can make as briefing lines: "[LF]" is never longer than the marker
// it replaces, so the cells, a tab between them and a line feed after each row bound it.
template <typename Rows>
std::uint64_t mostBriefingBytes(const Rows& rows) {
    std::uint64_t bytes = 0;
    for (const auto& row : rows) {
        bytes += row.size();  // the tabs and the line feed
        for (const spreadsheet::CellText cell : row) bytes += cell.size();
    }
    return bytes;
}

}  // namespace

namespace {

std::string collisionMessage(const std::string& briefingName, const std::vector<std::string>& files) {
    std::string names;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (i > 0) names += i + 1 == files.size() ? " and " : ", ";
        names += "'" + files[i] + "'";
    }
    return names + (files.size() == 2 ? " would both" : " would all") + " be written as " + briefingName +
           "; nothing was written";
}

}  // namespace

NameCollisionError::NameCollisionError(std::string briefingName, std::vector<std::string> files)
    : core::GeneralException(collisionMessage(briefingName, files)),
      _briefingName(std::move(briefingName)),
      _files(std::move(files)) {}

SpreadsheetHandler::SpreadsheetHandler(std::string path, std::string outFolder)
    : path(std::move(path)), outFolder(std::move(outFolder)) {
    // "dir/" names the same folder as "dir"; without the separator the written paths read cleanly.
    while (this->outFolder.size() > 1 &&
           core::platform::kPathSeparators.find(this->outFolder.back()) != std::string_view::npos)
        this->outFolder.pop_back();
}

std::string SpreadsheetHandler::makeBriefingFiles(const std::vector<std::string>& files,
                                                  const std::function<void(const std::string&)>& onFile) {
    RunObserver observer;
    if (onFile) observer.onFile = [&onFile](std::size_t, std::size_t, const std::string& file) { onFile(file); };
    return run(files, observer).message;
}

RunDetails SpreadsheetHandler::run(const std::vector<std::string>& chosen, const RunObserver& observer) {
    const std::vector<std::string> files = withoutRepeats(chosen);
    checkNameCollisions(files);
    RunDetails details;
    details.folder = folder();
    for (std::size_t index = 0; index < files.size(); ++index) {
        const std::string& file = files[index];
        if (index > 0 && observer.stopRequested && observer.stopRequested()) {
            details.stopped = true;
            details.notDone.assign(files.begin() + static_cast<std::ptrdiff_t>(index), files.end());
            return details;
        }
        if (observer.onFile) observer.onFile(index, files.size(), file);
        spreadsheet::Spreadsheet spreadsheet(file);
        const std::string baseName = baseNameOf(file);
        spreadsheet.readSync(observer.onProgress);
        const spreadsheet::Sheet& sheet = spreadsheet.isEmpty()
            ? spreadsheet::Sheet::zero()
            : spreadsheet.getSheet(spreadsheet.getSheets().front());
        const std::size_t columns = sheet.getHeaderCount();
        if (columns != kBriefingColumnCount) {
            details.message = kCheckColumnCount;
            details.columnRuleFile = file;
            details.columnCount = columns;
            details.columnRule = columnRuleDetail(sheet);
            details.notWritten.assign(files.begin() + static_cast<std::ptrdiff_t>(index) + 1, files.end());
            return details;
        }
        // Straight from the sheet's cells: a copy of the rows would double the memory of a large
        // file for nothing.
        const std::string target = briefingFilePath(baseName);
        // A few cells can show one long text a million times: such a briefing would fill the disk.
        if (const std::uint64_t bytes = mostBriefingBytes(sheet.data()); bytes > static_cast<std::uint64_t>(kMaxBriefingBytes.value))
            throw core::GeneralException("The briefing of '" + file + "' would take up to " + std::to_string(bytes) +
                                             " bytes, more than the limit of " + std::to_string(kMaxBriefingBytes.value) +
                                             "; it was not written",
                                         {.reason = core::Reason::LimitExceeded,
                                          .limit = std::string(kMaxBriefingBytes.name),
                                          .limitValue = kMaxBriefingBytes.value,
                                          .amount = static_cast<std::int64_t>(bytes)});
        writeBriefingFile(target, sheet.data(), appendBriefingRow);
        details.written.push_back(target);
        if (observer.onWritten) observer.onWritten(target);
    }
    details.message = kBriefingsCreated;
    return details;
}

std::vector<std::string> SpreadsheetHandler::withoutRepeats(const std::vector<std::string>& files) {
    std::vector<std::string> kept;
    std::set<std::string> seen;
    for (const std::string& file : files)
        if (seen.insert(std::filesystem::path(file).lexically_normal().string()).second) kept.push_back(file);
    return kept;
}

void SpreadsheetHandler::checkNameCollisions(const std::vector<std::string>& chosen) const {
    const std::vector<std::string> files = withoutRepeats(chosen);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const std::string name = briefingNameKey(files[i]);
        std::vector<std::string> same;
        for (std::size_t j = i + 1; j < files.size(); ++j)
            if (briefingNameKey(files[j]) == name) same.push_back(files[j]);
        if (same.empty()) continue;
        same.insert(same.begin(), files[i]);
        throw NameCollisionError(briefingNameOf(files[i]), std::move(same));
    }
}

void SpreadsheetHandler::writeNewSheet(const std::vector<std::vector<std::string>>& rows,
                                       const std::string& baseName) {
    writeBriefingFile(briefingFilePath(baseName), rows,
                      [](std::string& out, const std::vector<std::string>& row) { appendJoined(out, row); });
}

std::string SpreadsheetHandler::folder() const {
    if (!outFolder.empty()) return outFolder;
    return std::string(core::FileExtension::folderOf(path).value_or("."));
}

std::string SpreadsheetHandler::briefingFilePath(const std::string& baseName) const {
    return folder() + "/briefing_" + baseName + ".txt";
}

std::string SpreadsheetHandler::baseNameOf(std::string_view file) {
    return std::string(core::FileExtension::baseNameOf(file));
}

std::string SpreadsheetHandler::briefingNameOf(std::string_view file) {
    return "briefing_" + baseNameOf(file) + ".txt";
}

namespace {

// Cells beyond the 14th column that are read at most to find the first three with text: a sheet
// made wide by one far cell need not be read whole.
constexpr std::uint64_t kMostCellsForDetail = std::uint64_t{1} << 24;
constexpr std::size_t kMostNamedCells = 3;
constexpr std::size_t kMostDetailChars = 40;

// The cell's text as written, cut after kMostDetailChars characters (never inside one).
NamedCell namedCell(std::size_t row, std::size_t column, std::string_view text) {
    std::string written = SpreadsheetHandler::briefingCell(text);
    std::size_t chars = 0;
    for (std::size_t at = 0; at < written.size(); ++at) {
        if ((static_cast<unsigned char>(written[at]) & 0xC0) == 0x80) continue;
        if (++chars > kMostDetailChars) {
            written.resize(at);
            written += "\u2026";
            break;
        }
    }
    return {SpreadsheetHandler::cellAddress(row, column), std::move(written)};
}

}  // namespace

BriefingPreview SpreadsheetHandler::preview(const std::string& file, std::size_t rows,
                                            const std::function<void(std::uint64_t, std::uint64_t)>& progress) {
    spreadsheet::Spreadsheet spreadsheet(file);
    spreadsheet.readSync(progress);
    const spreadsheet::Sheet& sheet = spreadsheet.isEmpty()
        ? spreadsheet::Sheet::zero()
        : spreadsheet.getSheet(spreadsheet.getSheets().front());
    BriefingPreview preview;
    const spreadsheet::Rows data = sheet.data();
    preview.totalRows = data.size();
    if (sheet.getHeaderCount() == kBriefingColumnCount) preview.columnRule.columns = kBriefingColumnCount;
    else preview.columnRule = columnRuleDetail(sheet);
    for (std::size_t r = 0; r < data.size() && r < rows; ++r) {
        const spreadsheet::Row row = data[r];
        std::vector<std::string> cells;
        cells.reserve(row.size());
        for (std::size_t c = 0; c < row.size(); ++c) {
            const spreadsheet::CellText cell = row[c];
            cells.push_back(briefingCell(cell.view()));
        }
        preview.rows.push_back(std::move(cells));
    }
    return preview;
}

std::string SpreadsheetHandler::cellAddress(std::size_t row, std::size_t column) {
    std::string letters;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row + 1);
}

ColumnRuleDetail SpreadsheetHandler::columnRuleDetail(const spreadsheet::Sheet& sheet) {
    ColumnRuleDetail detail;
    detail.columns = sheet.getHeaderCount();
    const spreadsheet::Rows rows = sheet.data();
    if (detail.columns > kBriefingColumnCount) {
        std::uint64_t read = 0;
        for (std::size_t r = 0; r < rows.size() && read < kMostCellsForDetail && !detail.moreOutside; ++r) {
            const spreadsheet::Row row = rows[r];
            for (std::size_t c = kBriefingColumnCount; c < row.size(); ++c, ++read) {
                // Kept while its text is read: a cell may own the text it shows.
                const spreadsheet::CellText cell = row[c];
                const std::string_view text = cell.view();
                if (text.empty()) continue;
                if (detail.outside.size() == kMostNamedCells) {
                    detail.moreOutside = true;
                    break;
                }
                detail.outside.push_back(namedCell(r, c, text));
            }
        }
        return detail;
    }
    if (rows.empty()) return detail;
    const spreadsheet::Row header = rows[0];
    for (std::size_t c = 0; c < header.size(); ++c) {
        const spreadsheet::CellText cell = header[c];
        const std::string_view text = cell.view();
        if (text.empty()) continue;
        ++detail.headerNames;
        detail.lastHeader = namedCell(0, c, text);
    }
    return detail;
}

std::string SpreadsheetHandler::briefingNameKey(std::string_view file) {
    std::string name = briefingNameOf(file);
#if defined(__APPLE__) || defined(_WIN32)
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
#endif
    return name;
}

std::string SpreadsheetHandler::briefingCell(std::string_view cell) {
    std::string out;
    out.reserve(cell.size());
    appendBriefingCell(out, cell);
    return out;
}

}  // namespace briefing
