#pragma once
// The line-by-line engine behind CSV::parseLines, for callers that want to act between lines
// (delimited-text loading releases the text behind the parse).
#include <string>
#include <string_view>
#include <vector>

#include "pkg_spreadsheet/csv.hpp"

namespace spreadsheet::csvdetail {

// Rows of one parseLines call, with the pending multi-line row kept as a state rather than as
// text to parse again. Re-parsing the pending row from its start would reach its open quote
// with the same cells: every cell before it ended at a separator, or before a line terminator
// that precedes a quote, so the text after it never changes that cell. From the open quote the
// quoted-cell scan is linear and stateless between pairs (see matchQuoted), and the joint
// ("\r\n") cannot pair with a quote, so the scan resumes where the previous line ended. A
// blocked quote stays blocked whatever follows. Same rows, same errors; linear time.
//
// A line is not referred to after add() returns: a pending cell keeps its own copy.
class LineParser {
public:
    explicit LineParser(const CSV& csv);

    // Throws GeneralException("Invalid row!") as parseLines does.
    void add(std::string_view line);
    // Throws GeneralException("incomplete or invalid last row") when a row is still pending.
    void finish();

    std::vector<std::vector<std::string>> rows;

private:
    void _deliver(std::vector<std::string> cells);
    void _startPending(std::string_view line, std::size_t openQuote, bool blocked, std::vector<std::string> cells);

    char _separator;
    char _quote;
    bool _multiline;
    bool _pending = false;
    bool _blocked = false;
    std::size_t _lastWidth = 0;
    std::vector<std::string> _cells;  // cells before the open quote
    std::string _openCell;            // text after the open quote so far
};

}  // namespace spreadsheet::csvdetail
