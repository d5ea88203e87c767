/*
 * Checks CSV parsing at three levels: one row through parseIncompleteRow, a list of lines through
 * parseLines, and both against a JavaScript oracle run in node. A parse is folded into an Outcome,
 * so that cells, an unfinished row and an error message can be compared and printed alike. The
 * tables of cases state what they expect with the small builders cells, rows, none and error. The
 * oracle test reads one JSON case per output line, repeats the parse here and compares.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/csv.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "support/test_files.hpp"

using spreadsheet::CSV;
using Cells = std::vector<std::string>;
using Rows = std::vector<Cells>;
namespace messages = spreadsheet::messages;

namespace {

const std::string Q = "\"";
const std::string kLineSeparator = "\xE2\x80\xA8";  // U+2028

// The outcome of a parse as one comparable value: the cells or rows, "none", or the error.
struct Outcome {
    // One of three states is meant to hold: rows for success, none for a row that needs more text,
    // or a non-empty error. A single row is stored as a Rows of one.
    std::optional<Rows> rows;
    bool none = false;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

// Lets a failing comparison show both sides readably. The rows are dereferenced without a check,
// so they must be set whenever error is empty and none is false.
std::ostream& operator<<(std::ostream& out, const Outcome& o) {
    if (!o.error.empty()) return out << "error " << o.error;
    if (o.none) return out << "none";
    out << "[";
    for (const Cells& row : *o.rows) {
        out << "[";
        for (const std::string& cell : row) out << testing::PrintToString(cell) << " ";
        out << "]";
    }
    return out << "]";
}

// An empty optional from parseIncompleteRow means that the row is still open, not that it is
// wrong; a wrong row arrives as an exception. The empty text parses to no cells, which is still a
// success with one empty row.
Outcome rowOutcome(const CSV& csv, const std::string& text) {
    try {
        auto cells = csv.parseIncompleteRow(text);
        if (!cells) return Outcome{std::nullopt, true, ""};
        return Outcome{Rows{*cells}, false, ""};
    } catch (const core::GeneralException& e) {
        return Outcome{std::nullopt, false, e.message()};
    }
}

// Lines that run out inside a quoted cell give an error here, as in the case NeverClosed, so none
// is never set.
Outcome linesOutcome(const CSV& csv, const std::vector<std::string>& lines) {
    try {
        return Outcome{csv.parseLines(lines), false, ""};
    } catch (const core::GeneralException& e) {
        return Outcome{std::nullopt, false, e.message()};
    }
}

Outcome cells(Cells c) { return Outcome{Rows{std::move(c)}, false, ""}; }
Outcome rows(Rows r) { return Outcome{std::move(r), false, ""}; }
Outcome none() { return Outcome{std::nullopt, true, ""}; }
Outcome error(std::string_view message) { return Outcome{std::nullopt, false, std::string(message)}; }

// A name other than the first two gives the tab configuration.
const CSV& configNamed(const std::string& name) {
    if (name == "comma") return CSV::comma();
    if (name == "semicolon") return CSV::semicolon();
    return CSV::tab();
}

}  // namespace

// Two differences steer the cases below: only comma lets a cell span lines, and tab quotes with
// the escape character 0x1B, so a double quote is ordinary text there.
TEST(CSV, Configurations) {
    EXPECT_EQ(CSV::comma().separator, ",");
    EXPECT_EQ(CSV::comma().quote, "\"");
    EXPECT_TRUE(CSV::comma().multiline);
    EXPECT_EQ(CSV::semicolon().separator, ";");
    EXPECT_EQ(CSV::semicolon().quote, "\"");
    EXPECT_FALSE(CSV::semicolon().multiline);
    EXPECT_EQ(CSV::tab().separator, "\t");
    EXPECT_EQ(CSV::tab().quote, "\x1B");
    EXPECT_FALSE(CSV::tab().multiline);
}

struct RowCase {
    const char* name;
    const CSV* csv;
    std::string text;
    Outcome expected;
};

class CSVRow : public testing::TestWithParam<RowCase> {};

TEST_P(CSVRow, ParsesLikeThePatterns) {
    const RowCase& c = GetParam();
    EXPECT_EQ(rowOutcome(*c.csv, c.text), c.expected);
}

// A separator closes the cell before it and does not open one after it: a,b, gives two cells, a,,
// gives a and an empty cell, and a lone comma gives one empty cell. Doubled quotes inside a quoted
// cell are kept doubled. Under comma, a quoted cell that is not closed, or has text after its
// closing quote, counts as open, while a quote inside an unquoted cell is an error at once.
INSTANTIATE_TEST_SUITE_P(
    Rows, CSVRow,
    testing::Values(
        RowCase{"Plain", &CSV::comma(), "a,b,c", cells({"a", "b", "c"})},
        RowCase{"EmptyMiddle", &CSV::comma(), "a,,c", cells({"a", "", "c"})},
        RowCase{"EmptyFirst", &CSV::comma(), ",a", cells({"", "a"})},
        RowCase{"TrailingSeparatorAddsNoCell", &CSV::comma(), "a,b,", cells({"a", "b"})},
        RowCase{"TwoTrailingSeparators", &CSV::comma(), "a,,", cells({"a", ""})},
        RowCase{"OnlySeparator", &CSV::comma(), ",", cells({""})},
        RowCase{"EmptyLine", &CSV::comma(), "", cells({})},
        RowCase{"SpacesKept", &CSV::comma(), " a , b ", cells({" a ", " b "})},
        RowCase{"QuotedSeparator", &CSV::comma(), Q + "x,y" + Q + ",z", cells({"x,y", "z"})},
        RowCase{"DoubledQuotesStayDoubled", &CSV::comma(), Q + "say " + Q + Q + "hi" + Q + Q + Q + ",z",
                cells({"say " + Q + Q + "hi" + Q + Q, "z"})},
        RowCase{"EmptyQuoted", &CSV::comma(), Q + Q, cells({""})},
        RowCase{"QuoteInsideUnquotedCell", &CSV::comma(), "ab" + Q + "c,d", error(messages::kInvalidRow)},
        RowCase{"TextAfterClosingQuoteIsOpen", &CSV::comma(), Q + "a" + Q + "b,c", none()},
        RowCase{"UnclosedQuote", &CSV::comma(), "a," + Q + "first", none()},
        RowCase{"QuotedThenLineBreak", &CSV::comma(), Q + "a" + Q + "\nb", cells({"a", "\nb"})},
        RowCase{"QuotedLineBreaksInside", &CSV::comma(), Q + "a\r\nb" + Q, cells({"a\r\nb"})},
        // $ before a line terminator lets a cell end there, but the rest, starting with that
        // terminator, then runs into the same quote.
        RowCase{"CellEndsBeforeLf", &CSV::comma(), "a\n" + Q + "b" + Q, error(messages::kInvalidRow)},
        RowCase{"CellEndsBeforeLastTerminator", &CSV::comma(), "a\nb\rc" + Q, error(messages::kInvalidRow)},
        RowCase{"CellEndsBeforeU2028", &CSV::comma(), "a" + kLineSeparator + "b,c",
                cells({"a" + kLineSeparator + "b", "c"})},
        RowCase{"QuotedClosedBeforeU2028", &CSV::comma(), Q + "a" + Q + kLineSeparator,
                cells({"a", kLineSeparator})},
        RowCase{"AccentsInCells", &CSV::comma(), "\xC3\xA9,\"\xC3\xA0\"", cells({"\xC3\xA9", "\xC3\xA0"})},
        RowCase{"SemicolonSplits", &CSV::semicolon(), "a;\"b;c\";d", cells({"a", "b;c", "d"})},
        RowCase{"SemicolonIgnoresComma", &CSV::semicolon(), "a,b;c", cells({"a,b", "c"})},
        RowCase{"TabSplits", &CSV::tab(), "a\tb\t\tc", cells({"a", "b", "", "c"})},
        RowCase{"TabQuoteIsOrdinary", &CSV::tab(), Q + "a" + Q + "\tb", cells({Q + "a" + Q, "b"})},
        RowCase{"TabEscapeQuotes", &CSV::tab(), "\x1B" "a\tb\x1B\tc", cells({"a\tb", "c"})},
        RowCase{"TabEscapeInsideCell", &CSV::tab(), "a\x1B", error(messages::kInvalidRow)}),
    [](const auto& info) { return std::string(info.param.name); });

struct LinesCase {
    const char* name;
    const CSV* csv;
    std::vector<std::string> lines;
    Outcome expected;
};

class CSVLines : public testing::TestWithParam<LinesCase> {};

TEST_P(CSVLines, DeliversRows) {
    const LinesCase& c = GetParam();
    EXPECT_EQ(linesOutcome(*c.csv, c.lines), c.expected);
    // The view overload gives the same.
    std::vector<std::string_view> views(c.lines.begin(), c.lines.end());
    // Built by hand because linesOutcome takes strings. The views point into c.lines, which
    // outlives the call.
    Outcome viaViews;
    try {
        viaViews = rows(c.csv->parseLines(std::span<const std::string_view>(views)));
    } catch (const core::GeneralException& e) {
        viaViews = error(e.message());
    }
    EXPECT_EQ(viaViews, c.expected);
}

// Lines of an open row are joined by CR LF. In SecondOpenCellInTheClosingLine the second line
// closes the first cell but opens another, so the third is joined as well and one row of two cells
// comes out. When the lines run out, the error replaces the whole result, including the complete
// row x in NeverClosed. Semicolon does not join lines, so an open quote is invalid in its own
// line.
INSTANTIATE_TEST_SUITE_P(
    Lines, CSVLines,
    testing::Values(
        LinesCase{"NoLines", &CSV::comma(), {}, rows({})},
        LinesCase{"EmptyLineIsARowWithoutCells", &CSV::comma(), {"a", "", "b"}, rows({{"a"}, {}, {"b"}})},
        LinesCase{"MultiLineCellJoinedWithCrLf", &CSV::comma(), {"a," + Q + "first", "second" + Q + ",b"},
                  rows({{"a", "first\r\nsecond", "b"}})},
        LinesCase{"MultiLineOverSeveralLines", &CSV::comma(), {Q + "a", "", "b" + Q + Q, "c" + Q, "d"},
                  rows({{"a\r\n\r\nb" + Q + Q + "\r\nc"}, {"d"}})},
        LinesCase{"SecondOpenCellInTheClosingLine", &CSV::comma(), {Q + "a", "b" + Q + "," + Q + "c", "d" + Q},
                  rows({{"a\r\nb", "c\r\nd"}})},
        LinesCase{"NeverClosed", &CSV::comma(), {"x", Q + "a", "b", "c"}, error(messages::kIncompleteLastRow)},
        LinesCase{"TextAfterClosingQuoteNeverCloses", &CSV::comma(), {Q + "a" + Q + "b,c", "d" + Q, "e"},
                  error(messages::kIncompleteLastRow)},
        LinesCase{"InvalidInsideJoinedRow", &CSV::comma(), {Q + "a", "b" + Q + ",c" + Q + "d"},
                  error(messages::kInvalidRow)},
        LinesCase{"SemicolonOpenQuoteIsInvalid", &CSV::semicolon(), {"a;" + Q + "b", "c" + Q},
                  error(messages::kInvalidRow)},
        LinesCase{"SemicolonTextAfterQuoteIsInvalid", &CSV::semicolon(), {Q + "a" + Q + "b;c"},
                  error(messages::kInvalidRow)},
        LinesCase{"CommaQuotedCellNotFirstInSemicolonLine", &CSV::comma(), {"a;" + Q + "b" + Q + ";c"},
                  error(messages::kInvalidRow)}),
    [](const auto& info) { return std::string(info.param.name); });

// Long cells must not exhaust the stack (as a recursive regular-expression engine would).
TEST(CSV, MegabyteCellsParseWithoutRecursion) {
    const std::string body(1 << 20, 'x');
    std::string doubled;
    // Alternates one letter with a doubled quote, 2^18 times each, so the cell has 786432 bytes
    // and the parser meets a doubled quote at every other step.
    for (int i = 0; i < (1 << 19); ++i) doubled += (i % 2 == 0) ? "a" : Q + Q;
    EXPECT_EQ(rowOutcome(CSV::comma(), body + ",y"), cells({body, "y"}));
    EXPECT_EQ(rowOutcome(CSV::comma(), Q + body + Q + ",y"), cells({body, "y"}));
    EXPECT_EQ(rowOutcome(CSV::comma(), Q + doubled + Q), cells({doubled}));
    // The failing path is tried at this size too: the line break lies a megabyte in and the quote
    // that spoils the row comes last.
    EXPECT_EQ(rowOutcome(CSV::comma(), body + "\n" + body + Q), error(messages::kInvalidRow));
    std::vector<std::string> lines(1000, std::string(1000, 'y'));
    lines.front() = Q + lines.front();
    lines.back() += Q;
    Outcome joined = linesOutcome(CSV::comma(), lines);
    ASSERT_TRUE(joined.rows);
    ASSERT_EQ(joined.rows->size(), 1u);
    // The enclosing quotes are not part of the cell: 1000 lines of 1000 bytes plus 999 joins of
    // two bytes give 1001998.
    EXPECT_EQ(joined.rows->front().front().size(), 1000u * 1000u + 999u * 2u);
}

// Whether the build found a node that can run here.
bool nodeFound(const std::string& node) {
    // CMake stores a value ending in NOTFOUND when its search fails, so the path is tested for
    // that before the file system is asked.
    if (node.empty() || node.find("NOTFOUND") != std::string::npos) return false;
#ifdef _WIN32
    return std::filesystem::is_regular_file(node);  // Windows' access() knows no X_OK
#else
    return access(node.c_str(), X_OK) == 0;
#endif
}

// Compares the parser with node's RegExp on generated lines. The script prints the cases and
// ECMAScript's results; this runs the same inputs here.
TEST(CSV, MatchesEcmaScriptRegExpOnGeneratedLines) {
    const std::string node = NODE_BIN;
    if (!nodeFound(node)) {
        // A missing node fails the test under CI, where the comparison has to run, and skips it
        // elsewhere.
        if (testsupport::runningUnderCi())
            FAIL() << "node is not available (scripts/deps.sh installs the Debian package nodejs)";
        GTEST_SKIP() << "node is not available";
    }
    // CSV_ORACLE_ARGS ("SEED ROWCASES LINECASES") runs other cases by hand.
    const char* args = std::getenv("CSV_ORACLE_ARGS");
    const std::string command =
        node + " " + SCRIPTS_DIR + "/csv_oracle.js " + (args != nullptr ? args : "20240611 20000 6000");
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[1 << 16];
    // Reads to the end of the output before pclose, so that the script cannot stall on a full
    // pipe.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    // A script that fails part way must not pass with the cases it printed so far.
    ASSERT_EQ(pclose(pipe), 0) << command;

    std::size_t cases = 0, mismatches = 0, rowResults = 0, noneResults = 0, errorResults = 0;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        // The last line may lack a line break; start then lands past the end and the loop stops.
        if (end == std::string::npos) end = output.size();
        nlohmann::json item = nlohmann::json::parse(output.begin() + start, output.begin() + end);
        start = end + 1;
        const CSV& csv = configNamed(item["config"]);
        const auto lines = item["lines"].get<std::vector<std::string>>();
        const nlohmann::json& result = item["result"];
        Outcome expected;
        // The type of result carries the outcome: null is an open row, an object holds an error
        // message, and an array holds cells in row mode and rows otherwise.
        if (result.is_null()) {
            expected = none();
            ++noneResults;
        } else if (result.is_object()) {
            expected = error(result["error"].get<std::string>());
            ++errorResults;
        } else if (item["mode"] == "row") {
            expected = cells(result.get<Cells>());
            ++rowResults;
        } else {
            expected = rows(result.get<Rows>());
            ++rowResults;
        }
        Outcome actual = item["mode"] == "row" ? rowOutcome(csv, lines.at(0)) : linesOutcome(csv, lines);
        ++cases;
        // The increment runs for every mismatch, so all are counted while just the first 20 are
        // printed.
        if (actual != expected && ++mismatches <= 20)
            ADD_FAILURE() << item["config"] << " " << item["mode"] << " " << item["lines"].dump() << "\n  expected "
                          << expected << "\n  actual   " << actual;
    }
    EXPECT_EQ(mismatches, 0u);
    // Runs with chosen arguments may be too small for these floors, so they apply to the default
    // run alone.
    if (args == nullptr) {
        // The default cases are many and reach every outcome.
        EXPECT_GT(cases, 70000u);
        EXPECT_GT(rowResults, 1000u);
        EXPECT_GT(noneResults, 1000u);
        EXPECT_GT(errorResults, 1000u);
    }
}
