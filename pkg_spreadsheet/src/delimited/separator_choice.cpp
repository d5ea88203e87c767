#include "delimited/separator_choice.hpp"

#include <cstddef>
#include <string>

#include "delimited/csv_lines.hpp"
#include "delimited/line_cursor.hpp"
#include "pkg_core/errors.hpp"

namespace spreadsheet {

namespace {

// The cells of a text's first row, and whether that row ended.
struct FirstRow {
    std::size_t cells = 0;
    bool ended = false;

    void cell(const char*, std::size_t) { ++cells; }
    void emptyCell() { ++cells; }
    void ownedCell(std::string&&) { ++cells; }
    void endRow() { ended = true; }
};

}  // namespace

std::size_t firstRowCells(std::string_view body, const CSV& csv) {
    FirstRow first;
    csvdetail::LineParser parser(csv, first);
    LineCursor cursor(body);
    try {
        for (std::string_view line; !first.ended && cursor.next(line);) parser.add(line);
    } catch (const core::GeneralException&) {
        return 0;
    }
    return first.ended ? first.cells : 0;
}

namespace {

// No row at all, or a first row of exactly one cell. A first row that does not parse, or never
// ends, keeps its configuration, whose parse then fails.
bool givesWay(std::string_view body, const CSV& csv) { return body.empty() || firstRowCells(body, csv) == 1; }

}  // namespace

const std::vector<const CSV*>& retryConfigurations() {
    static constexpr CSV semicolonAcrossLines(";", "\"", true);
    static const std::vector<const CSV*> configurations{&semicolonAcrossLines, &CSV::tab()};
    return configurations;
}

SeparatorChoice chooseSeparator(std::string_view body) {
    SeparatorChoice choice;
    for (const CSV* csv : {&CSV::comma(), &CSV::semicolon()}) {
        if (!givesWay(body, *csv)) {
            choice.chosen = csv;
            return choice;
        }
        choice.passedOver.push_back(csv);
    }
    choice.chosen = &CSV::tab();
    return choice;
}

}  // namespace spreadsheet
