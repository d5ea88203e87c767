// The row parser matches its four patterns directly instead of through a regular-expression
// engine: std::regex recurses per character and overflows the stack on long cells. Each
// pattern is a fixed shape, and its ECMAScript meaning (greedy, backtracking, multi-line $)
// reduces to a short deterministic scan, told beside each matcher below. The differential test
// against node's RegExp keeps the two in step.
//
// The patterns, with S the separator and Q the quote (both one ASCII byte in every
// configuration, so UTF-8 bytes and UTF-16 code units give the same cell boundaries):
//   separator   S
//   quote       Q
//   cell        ([^QS]+)(?:S|$)                  multi-line
//   quoted cell Q((?:Q{2}|[^Q])*)Q(?:S|$)        multi-line
// where multi-line $ matches at the end of the text and before LF, CR, U+2028 and U+2029.
#include "pkg_spreadsheet/csv.hpp"

#include <cstring>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/byte_scan.hpp"
#include "util/csv_lines.hpp"

namespace spreadsheet {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// A line terminator (LF, CR, U+2028 = E2 80 A8, U+2029 = E2 80 A9) starts at p < text.size().
inline bool lineTerminatorAt(std::string_view text, std::size_t p) {
    char c = text[p];
    if (c == '\n' || c == '\r') return true;
    return static_cast<unsigned char>(c) == 0xE2 && p + 2 < text.size() &&
           static_cast<unsigned char>(text[p + 1]) == 0x80 &&
           (static_cast<unsigned char>(text[p + 2]) == 0xA8 || static_cast<unsigned char>(text[p + 2]) == 0xA9);
}

// Multi-line $ at p.
inline bool endAnchorAt(std::string_view text, std::size_t p) { return p == text.size() || lineTerminatorAt(text, p); }

[[noreturn]] void throwInvalidRow() { throw core::GeneralException(std::string(messages::kInvalidRow)); }

// How the quoted-cell pattern fares on a quote at `open`.
//
// Inside the group, only a quote offers a choice: a doubled quote is taken as a pair first
// (greedy), and leaving the group at a quote needs the quote to be followed by S or $. A quote
// followed by a quote cannot end the group (a quote is neither S nor a line terminator), and a
// single quote followed by anything else cannot be part of the group, so backtracking never finds
// another way: the first quote that is not part of a pair decides. The scan is therefore linear.
struct QuotedMatch {
    enum Kind { Closed, Unclosed, Blocked } kind;
    std::size_t close = 0;  // position of the closing quote (Closed)
    std::size_t next = 0;   // first position after the whole match (Closed)
};

inline QuotedMatch matchQuoted(std::string_view text, std::size_t from, char separator, char quote) {
    const char* data = text.data();
    const std::size_t n = text.size();
    std::size_t p = from;
    while (true) {
        const void* hit = p < n ? std::memchr(data + p, quote, n - p) : nullptr;
        if (hit == nullptr) return {QuotedMatch::Unclosed};
        std::size_t q = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
        if (q + 1 < n && data[q + 1] == quote) {
            p = q + 2;
            continue;
        }
        if (q + 1 < n && data[q + 1] == separator) return {QuotedMatch::Closed, q, q + 2};
        if (endAnchorAt(text, q + 1)) return {QuotedMatch::Closed, q, q + 1};
        return {QuotedMatch::Blocked};
    }
}

// Where a row stopped: complete, or at an open quoted cell (the quote pattern matched there).
struct RowEnd {
    bool complete = true;
    std::size_t openQuote = 0;  // position of the opening quote
    bool blocked = false;       // its closing quote is followed by something other than S or $
};

// Parses cells from `pos` to the end of `text`, appending them to `cells`.
RowEnd parseCells(std::string_view text, std::size_t pos, char separator, char quote,
                  std::vector<std::string>& cells) {
    const char* data = text.data();
    const std::size_t n = text.size();
    while (pos < n) {
        const char c = data[pos];
        if (c == separator) {
            cells.emplace_back();
            ++pos;
            continue;
        }
        if (c != quote) {
            // Cell pattern: the greedy run of non-S, non-Q characters, then S or $.
            const std::size_t end = bytescan::findEither(data, pos + 1, n, static_cast<unsigned char>(separator),
                                                         static_cast<unsigned char>(quote));
            if (end == n) {
                cells.emplace_back(data + pos, n - pos);
                pos = n;
                continue;
            }
            if (data[end] == separator) {
                cells.emplace_back(data + pos, end - pos);
                pos = end + 1;
                continue;
            }
            // The run stops at a quote, where neither S nor $ can match. Backtracking gives the
            // run back one character at a time; only a shorter run that stops before a line
            // terminator lets $ match (S cannot: the run holds none). The longest such run wins.
            std::size_t k = end - 1;
            while (k > pos && !lineTerminatorAt(text, k)) --k;
            if (k == pos) throwInvalidRow();  // neither the quoted cell nor the quote fits a non-quote
            cells.emplace_back(data + pos, k - pos);
            pos = k;
            continue;
        }
        QuotedMatch quoted = matchQuoted(text, pos + 1, separator, quote);
        if (quoted.kind != QuotedMatch::Closed)
            return RowEnd{false, pos, quoted.kind == QuotedMatch::Blocked};
        cells.emplace_back(data + pos + 1, quoted.close - pos - 1);
        pos = quoted.next;
    }
    return RowEnd{};
}

}  // namespace

namespace csvdetail {

LineParser::LineParser(const CSV& csv)
    : _separator(csv.separator.front()), _quote(csv.quote.front()), _multiline(csv.multiline) {}

void LineParser::add(std::string_view line) {
    if (!_pending) {
        std::vector<std::string> cells;
        cells.reserve(_lastWidth);  // rows are mostly as wide as the one before
        RowEnd end = parseCells(line, 0, _separator, _quote, cells);
        if (end.complete) {
            _deliver(std::move(cells));
            return;
        }
        if (!_multiline) throwInvalidRow();
        _startPending(line, end.openQuote, end.blocked, std::move(cells));
        return;
    }
    if (_blocked) return;
    _openCell += "\r\n";
    QuotedMatch quoted = matchQuoted(line, 0, _separator, _quote);
    if (quoted.kind == QuotedMatch::Unclosed) {
        _openCell += line;
        return;
    }
    if (quoted.kind == QuotedMatch::Blocked) {
        _blocked = true;
        _openCell = std::string();
        return;
    }
    _openCell.append(line.data(), quoted.close);
    _cells.push_back(std::move(_openCell));
    _openCell = std::string();
    RowEnd end = parseCells(line, quoted.next, _separator, _quote, _cells);
    if (end.complete) {
        _deliver(std::move(_cells));
        _cells = {};
        _pending = false;
        return;
    }
    _startPending(line, end.openQuote, end.blocked, std::move(_cells));
}

void LineParser::finish() {
    if (_pending) throw core::GeneralException(std::string(messages::kIncompleteLastRow));
}

void LineParser::_deliver(std::vector<std::string> cells) {
    _lastWidth = cells.size();
    rows.push_back(std::move(cells));
}

void LineParser::_startPending(std::string_view line, std::size_t openQuote, bool blocked,
                               std::vector<std::string> cells) {
    _pending = true;
    _blocked = blocked;
    _cells = std::move(cells);
    _openCell = _blocked ? std::string() : std::string(line.substr(openQuote + 1));
}

}  // namespace csvdetail

const CSV& CSV::comma() {
    static constexpr CSV csv(",", "\"", true);
    return csv;
}

const CSV& CSV::semicolon() {
    static constexpr CSV csv(";", "\"", false);
    return csv;
}

const CSV& CSV::tab() {
    static constexpr CSV csv("\t", "\x1B", false);
    return csv;
}

std::optional<std::vector<std::string>> CSV::parseIncompleteRow(std::string_view text) const {
    std::vector<std::string> cells;
    if (!parseCells(text, 0, separator.front(), quote.front(), cells).complete) return std::nullopt;
    return cells;
}

std::vector<std::vector<std::string>> CSV::parseLines(const std::vector<std::string>& lines) const {
    csvdetail::LineParser parser(*this);
    parser.rows.reserve(lines.size());
    for (const std::string& line : lines) parser.add(line);
    parser.finish();
    return std::move(parser.rows);
}

std::vector<std::vector<std::string>> CSV::parseLines(std::span<const std::string_view> lines) const {
    csvdetail::LineParser parser(*this);
    parser.rows.reserve(lines.size());
    for (std::string_view line : lines) parser.add(line);
    parser.finish();
    return std::move(parser.rows);
}

}  // namespace spreadsheet
