#pragma once
// Which configuration reads a delimited text, decided by the text alone.
#include <cstddef>
#include <string_view>
#include <vector>

#include "pkg_spreadsheet/csv.hpp"

namespace spreadsheet {

struct SeparatorChoice {
    // Configurations that gave way, in order. Each is still parsed whole before the chosen one,
    // because an error under any of them ends the load.
    std::vector<const CSV*> passedOver;
    const CSV* chosen = nullptr;
};

// Comma, then semicolon, then tab: a configuration gives way when the text has no row, or its
// first row has exactly one cell under it. A first row that does not parse (an error, or a quoted
// cell still open at the end) keeps its configuration, whose parse then fails. The tab
// configuration is the last resort. `body` is the decoded text without a byte order mark.
SeparatorChoice chooseSeparator(std::string_view body);

// When the choice above ends in a row error, a file may still be one that office programs write
// on systems where the comma is the decimal mark: semicolons, with quoted cells anywhere and
// across lines. These are tried then, in this order; the first that reads the whole text with
// more than one cell in its first row is taken. The comma configuration is not among them: the
// choice above has already read the text with it, so it failed or gave one cell.
const std::vector<const CSV*>& retryConfigurations();

// Cells of the text's first row under a configuration; 0 when that row does not parse.
std::size_t firstRowCells(std::string_view body, const CSV& csv);

}  // namespace spreadsheet
