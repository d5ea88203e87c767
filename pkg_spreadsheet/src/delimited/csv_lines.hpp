// The delimited-text row parser. It matches its four patterns directly instead of through a regular-expression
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
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/csv.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/byte_scan.hpp"

namespace spreadsheet::csvdetail {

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

// `line` is the 1-based line where the row failed, 0 when the caller does not count lines.
[[noreturn]] inline void throwInvalidRow(std::int64_t line = 0) {
    throw core::GeneralException(std::string(messages::kInvalidRow), {core::Reason::InvalidRow, line});
}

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

// Parses cells from `pos` to the end of `text`, handing them to `cells`. `line` only names the
// place in an error.
template <typename Sink>
inline RowEnd parseCells(std::string_view text, std::size_t pos, char separator, char quote, Sink& cells,
                         std::int64_t line = 0) {
    const char* data = text.data();
    const std::size_t n = text.size();
    while (pos < n) {
        const char c = data[pos];
        if (c == separator) {
            cells.emptyCell();
            ++pos;
            continue;
        }
        if (c != quote) {
            // Cell pattern: the greedy run of non-S, non-Q characters, then S or $.
            const std::size_t end = bytescan::findEither(data, pos + 1, n, static_cast<unsigned char>(separator),
                                                         static_cast<unsigned char>(quote));
            if (end == n) {
                cells.cell(data + pos, n - pos);
                pos = n;
                continue;
            }
            if (data[end] == separator) {
                cells.cell(data + pos, end - pos);
                pos = end + 1;
                continue;
            }
            // The run stops at a quote, where neither S nor $ can match. Backtracking gives the
            // run back one character at a time; only a shorter run that stops before a line
            // terminator lets $ match (S cannot: the run holds none). The longest such run wins.
            std::size_t k = end - 1;
            while (k > pos && !lineTerminatorAt(text, k)) --k;
            if (k == pos) throwInvalidRow(line);  // neither the quoted cell nor the quote fits a non-quote
            cells.cell(data + pos, k - pos);
            pos = k;
            continue;
        }
        QuotedMatch quoted = matchQuoted(text, pos + 1, separator, quote);
        if (quoted.kind != QuotedMatch::Closed)
            return RowEnd{false, pos, quoted.kind == QuotedMatch::Blocked};
        cells.cell(data + pos + 1, quoted.close - pos - 1);
        pos = quoted.next;
    }
    return RowEnd{};
}

// Rows of one parse, handed to a sink as they are found: sink.cell(data, size) for a cell that is
// a slice of the line, sink.emptyCell(), sink.ownedCell(text) for a multi-line cell joined here,
// sink.endRow() after a row's last cell.
//
// The pending multi-line row is kept as a state rather than as text to parse again. Re-parsing
// it from its start would reach its open quote with the same cells: every cell before it ended
// at a separator, or before a line terminator that precedes a quote, so the text after it never
// changes that cell. From the open quote the quoted-cell scan is linear and stateless between
// pairs (see matchQuoted), and the joint ("\r\n") cannot pair with a quote, so the scan resumes
// where the previous line ended. A blocked quote stays blocked whatever follows. Same rows, same
// errors; linear time.
template <typename Sink>
class LineParser {
public:
    LineParser(const CSV& csv, Sink& sink)
        : _sink(sink), _separator(csv.separator.front()), _quote(csv.quote.front()), _multiline(csv.multiline) {}

    // Throws GeneralException("Invalid row!") as parseLines does, with the line's number.
    void add(std::string_view line) {
        ++_line;
        if (!_pending) {
            RowEnd end = parseCells(line, 0, _separator, _quote, _sink, _line);
            if (end.complete) {
                _sink.endRow();
                return;
            }
            if (!_multiline) throwInvalidRow(_line);
            _startPending(line, end.openQuote, end.blocked);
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
        _sink.ownedCell(std::move(_openCell));
        _openCell = std::string();
        RowEnd end = parseCells(line, quoted.next, _separator, _quote, _sink, _line);
        if (end.complete) {
            _sink.endRow();
            _pending = false;
            return;
        }
        _startPending(line, end.openQuote, end.blocked);
    }

    // Throws GeneralException("incomplete or invalid last row") when a row is still pending; its
    // line is where the cell that never closed was opened.
    void finish() {
        if (_pending)
            throw core::GeneralException(std::string(messages::kIncompleteLastRow),
                                         {core::Reason::IncompleteLastRow, _openedOnLine});
    }

private:
    void _startPending(std::string_view line, std::size_t openQuote, bool blocked) {
        _pending = true;
        _openedOnLine = _line;
        _blocked = blocked;
        _openCell = _blocked ? std::string() : std::string(line.substr(openQuote + 1));
    }

    Sink& _sink;
    char _separator;
    char _quote;
    bool _multiline;
    bool _pending = false;
    bool _blocked = false;
    std::int64_t _line = 0;          // lines added so far
    std::int64_t _openedOnLine = 0;  // where the pending quoted cell opened
    std::string _openCell;  // text after the open quote so far
};

// Rows as vectors of strings, for the public parse functions.
struct StringRows {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> current;

    void cell(const char* data, std::size_t size) { current.emplace_back(data, size); }
    void emptyCell() { current.emplace_back(); }
    void ownedCell(std::string&& text) { current.push_back(std::move(text)); }
    void endRow() {
        const std::size_t width = current.size();
        rows.push_back(std::move(current));
        current = {};
        current.reserve(width);  // rows are mostly as wide as the one before
    }
};

}  // namespace spreadsheet::csvdetail
