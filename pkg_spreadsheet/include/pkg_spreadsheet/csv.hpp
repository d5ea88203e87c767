#pragma once
// The delimited-text row parser. A configuration is an immutable value; three constants
// are used: comma (multi-line quoted cells), semicolon and tab.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet {

class CSV {
public:
    constexpr CSV(std::string_view separator, std::string_view quote, bool multiline)
        : separator(separator), quote(quote), multiline(multiline) {}

    static const CSV& comma();      // ",", '"', multi-line
    static const CSV& semicolon();  // ";", '"', single-line
    static const CSV& tab();        // "\t", ESC (U+001B), single-line

    // One line, or a pending row of joined lines, into cells; empty when the text ends inside
    // an open quoted cell. Throws GeneralException("Invalid row!") when nothing fits.
    std::optional<std::vector<std::string>> parseIncompleteRow(std::string_view text) const;

    // All lines into rows. "Invalid row!" for an open quote in a single-line configuration,
    // "incomplete or invalid last row" when a multi-line cell is still open at the end.
    std::vector<std::vector<std::string>> parseLines(const std::vector<std::string>& lines) const;
    // The same over views into one decoded text, so that a file's lines need not be copied.
    std::vector<std::vector<std::string>> parseLines(std::span<const std::string_view> lines) const;

    std::string_view separator;
    std::string_view quote;
    bool multiline;
};

}  // namespace spreadsheet
