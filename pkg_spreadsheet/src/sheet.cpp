#include "pkg_spreadsheet/sheet.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include <spdlog/spdlog.h>

#include "pkg_core/logging.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/byte_scan.hpp"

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

}  // namespace

Sheet::Sheet(std::vector<Row> data, std::vector<StyleRow> style)
    : rowIndexer(&Sheet::_defaultRowIndexer),
      columnIndexer(&Sheet::_defaultColumnIndexer),
      _data(std::move(data)),
      _style(std::move(style)),
      _styleIsDefault(_style.empty()) {
    _doUpdate();
}

const Sheet& Sheet::zero() {
    static const Sheet sheet;
    return sheet;
}

std::shared_ptr<spdlog::logger> Sheet::logger() {
    static const std::shared_ptr<spdlog::logger> logger = core::namedLogger("Sheet");
    return logger;
}

std::size_t Sheet::getColumnCount() const { return _data.empty() ? 0 : _data.front().size(); }

std::vector<std::string> Sheet::getHeaders() const {
    if (_data.empty()) return {};
    std::vector<std::string> headers = _data.front();
    std::unordered_set<std::string_view> seen;
    std::unordered_set<std::string_view> reported;
    std::vector<std::string> repeats;
    for (const std::string& header : headers) {
        if (seen.insert(header).second) continue;
        if (reported.insert(header).second) repeats.push_back(header);
    }
    if (!repeats.empty())
        logger()->error("{}{}", messages::kNotUniqueHeaders, core::listText(repeats));
    return headers;
}

std::string Sheet::toString() const {
    std::string text;
    for (const Row& row : _data) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0) text.push_back('\t');
            text += row[i];
        }
        text.push_back('\n');
    }
    return text;
}

OrderedIndexMap Sheet::_defaultRowIndexer(const Sheet& sheet) {
    OrderedIndexMap map;
    if (sheet._data.empty() || sheet.getColumnCount() == 0) return map;
    map.reserve(sheet._data.size());
    for (std::size_t i = 0; i < sheet._data.size(); ++i) {
        const Row& row = sheet._data[i];
        // Rows are padded to the width of row 0 before indexing; an empty row has no first cell.
        if (!row.empty()) map.set(row.front(), static_cast<std::int64_t>(i));
    }
    return map;
}

OrderedIndexMap Sheet::_defaultColumnIndexer(const Sheet& sheet) {
    OrderedIndexMap map;
    if (sheet._data.empty() || sheet.getColumnCount() == 0) return map;
    const Row& header = sheet._data.front();
    for (std::size_t i = 0; i < header.size(); ++i) map.set(header[i], static_cast<std::int64_t>(i));
    return map;
}

std::string Sheet::_doConvertSpecialCharactersOnCell(const std::string& text) {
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

void Sheet::_doUpdate() {
    _doAdjustRowsToLength(_getMaximumRowLength());
    _doConvertSpecialCharacters();
    if (std::size_t columns = _getEmptyLastColumns(); columns > 0) _doRemoveLastColumns(columns);
    if (std::size_t rows = _getEmptyLastRows(); rows > 0) _doRemoveLastRows(rows);
    _doUpdateIndex();
}

std::size_t Sheet::_getMaximumRowLength() const {
    std::size_t length = 0;
    for (const Row& row : _data) length = std::max(length, row.size());
    return length;
}

void Sheet::_doAdjustRowsToLength(std::size_t length) {
    for (Row& row : _data)
        if (row.size() < length) row.resize(length);
    if (_styleIsDefault) return;
    if (_style.size() < _data.size()) _style.resize(_data.size());
    for (std::size_t i = 0; i < _data.size(); ++i)
        if (_style[i].size() < length) _style[i].resize(length, Style::defaultStyle());
}

void Sheet::_doFillDefaultStyle() const {
    // Every data row has the sheet's width once the pipeline has run.
    _style.assign(_data.size(), StyleRow(getColumnCount(), Style::defaultStyle()));
    _styleIsDefault = false;
}

void Sheet::_doConvertSpecialCharacters() {
    for (Row& row : _data)
        for (std::string& cell : row)
            if (needsConversion(cell)) {
                std::string converted = _doConvertSpecialCharactersOnCell(cell);
                if (converted != cell) cell = std::move(converted);
            }
}

std::size_t Sheet::_getEmptyLastColumns() const {
    if (_data.empty() || _data.front().empty()) return 0;
    const std::size_t width = _data.front().size();
    for (std::size_t k = 1; k <= width; ++k) {
        for (const Row& row : _data) {
            if (row.empty() || row.size() < k || !row[row.size() - k].empty()) return k - 1;
        }
    }
    return 0;  // every cell is empty: the grid keeps its shape
}

void Sheet::_doRemoveLastColumns(std::size_t count) {
    const std::size_t width = _data.front().size();
    const std::size_t from = width - count;
    auto cut = [&](auto& row) {
        if (row.size() <= from) return;
        row.erase(row.begin() + static_cast<std::ptrdiff_t>(from),
                  row.begin() + static_cast<std::ptrdiff_t>(std::min(width, row.size())));
    };
    for (std::size_t i = 0; i < _data.size(); ++i) {
        cut(_data[i]);
        if (i < _style.size()) cut(_style[i]);
    }
}

std::size_t Sheet::_getEmptyLastRows() const {
    for (std::size_t k = _data.size(); k-- > 0;) {
        const Row& row = _data[k];
        bool empty = std::all_of(row.begin(), row.end(), [](const std::string& cell) { return cell.empty(); });
        if (!empty) return _data.size() - 1 - k;
    }
    return 0;  // every row is empty, or there are none
}

void Sheet::_doRemoveLastRows(std::size_t count) {
    const std::size_t from = _data.size() - count;
    _data.erase(_data.begin() + static_cast<std::ptrdiff_t>(from), _data.end());
    if (_style.size() > from)
        _style.erase(_style.begin() + static_cast<std::ptrdiff_t>(from),
                     _style.begin() + static_cast<std::ptrdiff_t>(std::min(_style.size(), from + count)));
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
