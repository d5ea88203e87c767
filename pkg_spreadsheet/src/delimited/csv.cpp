// The three configurations and the public parse functions; the matching itself is in
// delimited/csv_lines.hpp.
#include "pkg_spreadsheet/csv.hpp"

#include "delimited/csv_lines.hpp"

namespace spreadsheet {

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

// Parses one row without ending it, so the cells are still in current. With commas, "a,,b" gives
// three cells, while an unclosed quote as in "a,\"b" gives nullopt; a misplaced quote can still
// throw.
std::optional<std::vector<std::string>> CSV::parseIncompleteRow(std::string_view text) const {
    csvdetail::StringRows cells;
    if (!csvdetail::parseCells(text, 0, separator.front(), quote.front(), cells).complete) return std::nullopt;
    return std::move(cells.current);
}

std::vector<std::vector<std::string>> CSV::parseLines(const std::vector<std::string>& lines) const {
    csvdetail::StringRows rows;
    rows.rows.reserve(lines.size());
    csvdetail::LineParser parser(*this, rows);
    for (const std::string& line : lines) parser.add(line);
    // Needed after the last line: a quoted cell still open there throws here instead of silently
    // losing its row.
    parser.finish();
    return std::move(rows.rows);
}

// Cells are copied out of the views, so the viewed text need only live until this returns.
std::vector<std::vector<std::string>> CSV::parseLines(std::span<const std::string_view> lines) const {
    csvdetail::StringRows rows;
    rows.rows.reserve(lines.size());
    csvdetail::LineParser parser(*this, rows);
    for (std::string_view line : lines) parser.add(line);
    parser.finish();
    return std::move(rows.rows);
}

}  // namespace spreadsheet
