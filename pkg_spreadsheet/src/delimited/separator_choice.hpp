#pragma once
// Which configuration reads a delimited text, decided by the text alone.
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

}  // namespace spreadsheet
