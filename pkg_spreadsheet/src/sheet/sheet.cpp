#include "pkg_spreadsheet/sheet.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_set>

#include <spdlog/spdlog.h>

#include "sheet/cell_conversion.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/logging.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "sheet/sheet_parts.hpp"
#include "sheet/style_numbers.hpp"
#include "util/byte_scan.hpp"
#include "util/limit_error.hpp"
#include "pkg_spreadsheet/text_arena.hpp"

namespace spreadsheet {

namespace {

// Lead bytes of the soft hyphen U+00AD.
constexpr unsigned char kSoftHyphen0 = 0xC2;
constexpr unsigned char kSoftHyphen1 = 0xAD;

bool startsWithSoftHyphen(std::string_view text) {
    return text.size() >= 2 && static_cast<unsigned char>(text[0]) == kSoftHyphen0 &&
           static_cast<unsigned char>(text[1]) == kSoftHyphen1;
}

bool holdsLineBreakOrTab(std::string_view text) {
    // Tab, LF and CR are all below 0x0E, which cell text hardly ever holds otherwise.
    return bytescan::anyBelow(text.data(), text.size(), 0x0E) &&
           bytescan::findAny3(text.data(), 0, text.size(), '\r', '\n', '\t') < text.size();
}

// The code point that starts at `p` of well-formed UTF-8 (anything else is never trimmed white
// space, so a replacement value serves).
char32_t codePointAt(std::string_view text, std::size_t p) {
    std::size_t pos = p;
    return core::nextCodePoint(text, pos);
}

// Whether trimming or the soft-hyphen rule can change the cell: its first character is white
// space or U+00AD, or its last is white space. ASCII edges, by far the most common, are decided
// without decoding.
bool edgesNeedWork(std::string_view text) {
    auto first = static_cast<unsigned char>(text.front());
    if (first < 0x80) {
        if (first == ' ' || (first >= 0x09 && first <= 0x0D)) return true;
    } else {
        char32_t c = codePointAt(text, 0);
        if (c == 0xAD || core::isTrimSpace(c)) return true;
    }
    auto last = static_cast<unsigned char>(text.back());
    if (last < 0x80) return last == ' ' || (last >= 0x09 && last <= 0x0D);
    std::size_t lead = text.size() - 1;
    while (lead > 0 && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80 && text.size() - lead < 4) --lead;
    return core::isTrimSpace(codePointAt(text, lead));
}

// Most cells need no change; this answers that without allocating.
bool needsConversion(std::string_view text) {
    if (text.empty()) return false;
    return holdsLineBreakOrTab(text) || edgesNeedWork(text);
}

// The runs between line breaks and tabs go over whole, not byte by byte.
void appendConverted(std::string& out, std::string_view text) {
    const char* data = text.data();
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const std::size_t stop = bytescan::findAny3(data, i, n, '\r', '\n', '\t');
        out.append(data + i, stop - i);
        if (stop == n) break;
        i = stop + 1;
        switch (data[stop]) {
        case '\r':
            if (i < n && data[i] == '\n') {
                out += "&crlf;";
                ++i;
            } else {
                out += "&srt;";
            }
            break;
        case '\n': out += "&hrt;"; break;
        default: out += "&tab;"; break;
        }
    }
}

std::string convertedCell(std::string_view text) {
    std::string replaced;
    std::string_view view = text;
    if (holdsLineBreakOrTab(text)) {
        replaced.reserve(text.size() + 16);
        appendConverted(replaced, text);
        view = replaced;
    }
    view = core::trimView(view);
    if (startsWithSoftHyphen(view)) view.remove_prefix(2);
    return std::string(view);
}

std::shared_ptr<const std::vector<Style>> defaultStyleTable() {
    static const auto table = std::make_shared<const std::vector<Style>>(1, Style::defaultStyle());
    return table;
}

SheetParts partsOf(const TextGrid& data, const StyleGrid& style) {
    SheetParts parts;
    std::size_t total = 0;
    for (const auto& row : data) total += row.size();
    requireStorableCells(total);
    auto arena = std::make_shared<TextArena>();
    parts.cells.reserve(total);
    parts.rowStarts.reserve(data.size() + 1);
    if (!data.empty()) parts.rowStarts.push_back(0);
    for (const auto& row : data) {
        for (const std::string& text : row) parts.cells.push_back(arena->cell(text));
        parts.width = std::max(parts.width, row.size());
        parts.rowStarts.push_back(static_cast<std::uint32_t>(parts.cells.size()));
    }
    parts.textOwners.push_back(std::move(arena));
    if (style.empty() || data.empty()) return parts;
    StyleNumbers numbers;
    parts.styleRowStarts.push_back(0);
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i < style.size())
            for (const Style& cellStyle : style[i]) parts.styleIds.push_back(numbers.numberOf(cellStyle));
        parts.styleRowStarts.push_back(static_cast<std::uint32_t>(parts.styleIds.size()));
    }
    parts.styles = numbers.styles();
    return parts;
}

// Keeps of every row its first keep(entries, count) entries and moves the rows together; starts
// has rows + 1 entries.
template <typename T, typename Keep>
void compactRows(std::vector<T>& entries, std::vector<std::uint32_t>& starts, std::size_t rows, Keep keep) {
    std::size_t out = 0;
    std::size_t begin = starts.empty() ? 0 : starts[0];
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t end = starts[r + 1];
        const std::size_t kept = keep(entries.data() + begin, end - begin);
        if (out != begin) std::copy(entries.begin() + begin, entries.begin() + begin + kept, entries.begin() + out);
        starts[r] = static_cast<std::uint32_t>(out);
        out += kept;
        begin = end;
    }
    if (rows > 0) starts[rows] = static_cast<std::uint32_t>(out);
    // The capacity stays: loading reserves what a file could need, and pages never written are
    // never taken from the system, while a copy to fit would double the peak.
    entries.resize(out);
}

}  // namespace

bool operator==(const Row& row, const std::vector<std::string>& texts) {
    if (row.size() != texts.size()) return false;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (row[i] != texts[i]) return false;
    return true;
}

TextGrid Rows::copy() const {
    TextGrid texts;
    texts.reserve(size());
    for (const Row row : *this) texts.emplace_back(row.begin(), row.end());
    return texts;
}

namespace {

// Row by row, with the row comparisons above.
template <class SheetRows, class Grid>
bool sameRows(const SheetRows& rows, const Grid& grid) {
    if (rows.size() != grid.size()) return false;
    for (std::size_t i = 0; i < grid.size(); ++i)
        if (!(rows[i] == grid[i])) return false;
    return true;
}

}  // namespace

bool operator==(const Rows& rows, const TextGrid& texts) { return sameRows(rows, texts); }

bool operator==(const StyleRow& row, const std::vector<Style>& styles) {
    if (row.size() != styles.size()) return false;
    for (std::size_t i = 0; i < styles.size(); ++i)
        if (row[i] != styles[i]) return false;
    return true;
}

bool operator==(const StyleRows& rows, const StyleGrid& styles) { return sameRows(rows, styles); }

void requireStorableCells(std::size_t cells) {
    using limits::kMaxStoredCells;
    if (cells > static_cast<std::size_t>(kMaxStoredCells.value))
        throw limitError(messages::sheetCellsExceeded(cells, kMaxStoredCells.value), kMaxStoredCells,
                         saturatedAmount(cells));
}

bool cellNeedsConversion(std::string_view text) { return needsConversion(text); }

void appendConvertedCell(std::string& out, std::string_view text) {
    if (!needsConversion(text)) {
        out += text;
        return;
    }
    out += convertedCell(text);
}

Sheet::Sheet(const TextGrid& data, const StyleGrid& style) : Sheet(partsOf(data, style)) {}

Sheet::Sheet(SheetParts&& parts)
    : rowIndexer(&Sheet::_defaultRowIndexer),
      columnIndexer(&Sheet::_defaultColumnIndexer),
      _cells(std::move(parts.cells)),
      _rowTexts(std::move(parts.rowTexts)),
      _cellEnds(std::move(parts.cellEnds)),
      _rowStarts(std::move(parts.rowStarts)),
      _width(parts.width),
      _styleIds(std::move(parts.styleIds)),
      _styleRowStarts(std::move(parts.styleRowStarts)),
      _styles(parts.styles ? std::move(parts.styles) : defaultStyleTable()),
      _textOwners(std::move(parts.textOwners)) {
    _doUpdate(parts.converted);
}

const Sheet& Sheet::zero() {
    static const Sheet sheet;
    return sheet;
}

std::shared_ptr<spdlog::logger> Sheet::logger() {
    static const std::shared_ptr<spdlog::logger> logger = core::namedLogger("Sheet");
    return logger;
}

std::size_t Sheet::getColumnCount() const { return _rowCount() == 0 ? 0 : _width; }

std::vector<std::string> Sheet::getHeaders() const {
    if (_rowCount() == 0) return {};
    getHeaderCount();
    const Row first = data().front();
    return std::vector<std::string>(first.begin(), first.end());
}

std::size_t Sheet::getHeaderCount() const {
    if (_rowCount() == 0) return 0;
    // The cells, not their texts: a header row of long texts is looked at without a copy. The
    // cells are kept, as a short text lies inside its cell.
    const Row first = data().front();
    const std::vector<CellText> cells(first.begin(), first.end());
    std::unordered_set<std::string_view> seen;
    std::unordered_set<std::string_view> reported;
    std::vector<std::string> repeats;
    for (const CellText& cell : cells) {
        const std::string_view header = cell.view();
        if (seen.insert(header).second) continue;
        if (reported.insert(header).second) repeats.emplace_back(header);
    }
    if (!repeats.empty())
        logger()->error("{}{}", messages::kNotUniqueHeaders, core::listText(repeats));
    return first.size();
}

std::string Sheet::toString() const {
    std::string text;
    for (const Row row : data()) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) text.push_back('\t');
            row[i].appendTo(text);
        }
        text.push_back('\n');
    }
    return text;
}

OrderedIndexMap Sheet::_defaultRowIndexer(const Sheet& sheet) {
    OrderedIndexMap map;
    if (sheet._rowCount() == 0 || sheet.getColumnCount() == 0) return map;
    const Rows rows = sheet.data();
    map.reserve(rows.size());
    // Every row has the sheet's width, so each has a first cell.
    for (std::size_t i = 0; i < rows.size(); ++i) map.set(rows[i].front().str(), static_cast<std::int64_t>(i));
    return map;
}

OrderedIndexMap Sheet::_defaultColumnIndexer(const Sheet& sheet) {
    OrderedIndexMap map;
    if (sheet._rowCount() == 0 || sheet.getColumnCount() == 0) return map;
    const Row header = sheet.data().front();
    for (std::size_t i = 0; i < header.size(); ++i) map.set(header[i].str(), static_cast<std::int64_t>(i));
    return map;
}

std::string Sheet::_doConvertSpecialCharactersOnCell(std::string_view text) { return convertedCell(text); }

// A sheet built by hand, from grids, takes every step here. A sheet built while a file is read
// (SheetBuilder, SheetRows) arrives with its cells converted and each row kept up to its last
// non-empty cell (keptLength), the same rules applied to each row as it came, while its values
// were at hand: going over the whole sheet again would only touch every cell a second time.
void Sheet::_doUpdate(bool converted) {
    if (!converted) _doConvertSpecialCharacters();
    // Rows keep their cells up to the last non-empty one; the widest of them is the width, unless
    // every cell is empty: then the grid keeps its shape.
    const std::size_t usedWidth = _doTrimRows();
    if (usedWidth > 0) _width = usedWidth;
    _doRemoveLastRows();
    _doUpdateIndex();
}

void Sheet::_doConvertSpecialCharacters() {
    std::shared_ptr<TextArena> arena;
    for (CellText& cell : _cells) {
        if (!needsConversion(cell.view())) continue;
        std::string converted = _doConvertSpecialCharactersOnCell(cell.view());
        if (converted == cell.view()) continue;
        if (converted.size() > CellText::kInlineCapacity && arena == nullptr) {
            arena = std::make_shared<TextArena>();
            _textOwners.push_back(arena);
        }
        cell = converted.size() <= CellText::kInlineCapacity ? CellText::held(converted)
                                                              : CellText::referring(arena->keep(converted));
    }
}

std::size_t Sheet::_doTrimRows() {
    std::size_t widest = 0;
    if (!_rowTexts.empty()) {  // kept up to their last non-empty cell while read
        for (std::size_t r = 0; r < _rowCount(); ++r) widest = std::max<std::size_t>(widest, _rowStarts[r + 1] - _rowStarts[r]);
        return widest;
    }
    compactRows(_cells, _rowStarts, _rowCount(), [&](const CellText* cells, std::size_t count) {
        count = keptLength(count, [cells](std::size_t i) { return cells[i].empty(); });
        widest = std::max(widest, count);
        return count;
    });
    return widest;
}

void Sheet::_doRemoveLastRows() {
    std::size_t rows = _rowCount();
    std::size_t keep = rows;
    while (keep > 0 && _rowStarts[keep] == _rowStarts[keep - 1]) --keep;
    if (keep > 0 && keep < rows) _rowStarts.resize(keep + 1);  // every row empty: all stay
    rows = _rowCount();
    if (!_rowTexts.empty()) _rowTexts.resize(rows);
    if (_styleRowStarts.empty()) return;
    // Style rows follow the text rows: as many, as wide, the default style left implicit.
    const std::size_t styleRows = _styleRowStarts.size() - 1;
    if (styleRows > rows) _styleRowStarts.resize(rows + 1);
    while (_styleRowStarts.size() < rows + 1) _styleRowStarts.push_back(_styleRowStarts.back());
    const std::size_t width = _width;
    compactRows(_styleIds, _styleRowStarts, rows, [&](const std::uint32_t* ids, std::size_t count) {
        return keptLength(std::min(count, width), [ids](std::size_t i) { return ids[i] == 0; });
    });
    if (_styleIds.empty()) {
        _styleRowStarts = {};
        _styles = defaultStyleTable();
    }
}

void Sheet::_doUpdateIndex() {
    _index.clear();
    _indexIsBuilt = false;
}

void Sheet::_doBuildIndex() const {
    // The indexers in place when the sheet was built, whatever is assigned to the members later.
    // Adding every entry in order to an emptied map gives the indexer's map itself.
    _index.rows = _defaultRowIndexer(*this);
    _index.columns = _defaultColumnIndexer(*this);
    _indexIsBuilt = true;
}

}  // namespace spreadsheet
