/*
 * Builds sheets from small literal grids of text and styles and checks what construction makes of
 * them, then what is derived from the result. Cells must come out converted, rows padded to one
 * width, trailing empty columns and rows cut, and the style grid in the same shape as the data.
 * Index, headers and text form are read from that finished grid, so their expected values use
 * converted cells and padded rows. Tests that check logging create a SheetLog before the sheet,
 * because the sink sees only what is logged while it is attached.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "pkg_core/logging.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "pkg_spreadsheet/sheet.hpp"
#include "sheet/cell_conversion.hpp"

using spreadsheet::Sheet;
using spreadsheet::Style;
using spreadsheet::StyleRow;
using Grid = spreadsheet::TextGrid;
using Styles = spreadsheet::StyleGrid;

namespace {

const std::string kSoftHyphen = "\xC2\xAD";

// Records level and text of every record, for the "Sheet" logger.
class RecordingSink : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::pair<spdlog::level::level_enum, std::string>> records;

protected:
    // The payload is a view that lives only as long as this call, so it is copied. It holds the
    // bare message without the logger's pattern, which lets tests compare the exact text.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        records.emplace_back(msg.level, std::string(msg.payload.data(), msg.payload.size()));
    }
    void flush_() override {}
};

// Attaches a recording sink to the "Sheet" logger for the life of one test.
class SheetLog {
public:
    SheetLog() : _sink(std::make_shared<RecordingSink>()) { core::namedLogger("Sheet")->sinks().push_back(_sink); }
    // The logger shares ownership of the sink, so without this step it would go on recording into
    // later tests. The erase compares pointers and leaves the logger's other sinks in place.
    ~SheetLog() {
        auto& sinks = core::namedLogger("Sheet")->sinks();
        std::erase(sinks, _sink);
    }
    // Read without taking the sink's mutex, so call it only when no other thread is logging to
    // "Sheet".
    const auto& records() const { return _sink->records; }

private:
    std::shared_ptr<RecordingSink> _sink;
};

std::vector<std::pair<std::string, std::int64_t>> entries(const spreadsheet::OrderedIndexMap& map) {
    return map.entries();
}

// A failed ASSERT leaves only this helper, not the calling test. It is there so that the loop does
// not index a style row that does not exist.
void expectStyleShapeMatchesData(const Sheet& sheet) {
    ASSERT_EQ(sheet.style().size(), sheet.data().size());
    for (std::size_t i = 0; i < sheet.data().size(); ++i) EXPECT_EQ(sheet.style()[i].size(), sheet.data()[i].size()) << "row " << i;
}

}  // namespace

TEST(Sheet, EmptySheetAndZero) {
    SheetLog log;
    // The zero sheet is not owned here, while the second one is deleted at the end of its pass.
    // The checks are EXPECT rather than ASSERT so that a failure still reaches the delete.
    for (const Sheet* sheet : std::vector<const Sheet*>{&Sheet::zero(), new Sheet()}) {
        EXPECT_TRUE(sheet->data().empty());
        EXPECT_EQ(sheet->getColumnCount(), 0u);
        EXPECT_TRUE(sheet->index().rows.empty());
        EXPECT_TRUE(sheet->index().columns.empty());
        EXPECT_TRUE(sheet->getHeaders().empty());
        EXPECT_EQ(sheet->toString(), "");
        if (sheet != &Sheet::zero()) delete sheet;
    }
    EXPECT_TRUE(log.records().empty());
}

TEST(Sheet, PadsRowsAndStylesWithTheDefaultStyle) {
    Style red = Style::fromColors("FFFF0000", "FFFFFFFF");
    Sheet sheet(Grid{{"a", "b", "c"}, {"d"}}, Styles{{red, red, red}, {red}});
    // The widest row sets the width: "d" stands alone against three cells, so it gains two empty
    // texts, and two default styles after its red one.
    EXPECT_EQ(sheet.data(), (Grid{{"a", "b", "c"}, {"d", "", ""}}));
    EXPECT_EQ(sheet.style(), (Styles{{red, red, red}, {red, Style::defaultStyle(), Style::defaultStyle()}}));
    EXPECT_EQ(sheet.getColumnCount(), 3u);
}

// Cells with equal styles share one entry of the sheet's table of distinct styles; a long text
// is kept whole.
TEST(Sheet, EqualStylesShareOneEntryAndLongTextsAreKept) {
    Style red = Style::fromColors("FFFF0000", "FFFFFFFF");
    const std::string longText(1000, 'x');
    Sheet sheet(Grid{{"a", longText}, {"c"}}, Styles{{red, Style::fromColors("FFFF0000", "FFFFFFFF")}, {red}});
    EXPECT_EQ(sheet.data(), (Grid{{"a", longText}, {"c", ""}}));
    // The two entries are red and the default, which the padding cell at row 1, column 1 needs.
    // The second red is built separately, so the equal addresses below show that sharing goes by
    // value.
    EXPECT_EQ(sheet.style().table().size(), 2u);
    EXPECT_EQ(&sheet.style()[0][0], &sheet.style()[1][0]);
    EXPECT_EQ(&sheet.style()[0][1], &sheet.style()[0][0]);
    EXPECT_EQ(sheet.style()[1][1], Style::defaultStyle());
}

TEST(Sheet, MissingStyleRowsGetDefaultStyles) {
    Sheet sheet({{"a", "b"}, {"c"}, {"d", "e"}});
    expectStyleShapeMatchesData(sheet);
    for (const StyleRow row : sheet.style())
        for (const Style& style : row) EXPECT_EQ(style, Style::defaultStyle());
}

struct CellCase {
    // Becomes the suffix of the generated test's name, so it must be unique within the suite and
    // hold only letters, digits or underscores.
    const char* name;
    std::string input;
    std::string expected;
};

class SheetCellConversion : public testing::TestWithParam<CellCase> {};

TEST_P(SheetCellConversion, ConvertsTrimsAndDropsSoftHyphen) {
    const CellCase& c = GetParam();
    // As loaders convert while they read.
    std::string converted;
    spreadsheet::appendConvertedCell(converted, c.input);
    EXPECT_EQ(converted, c.expected);
    // The same through the pipeline, with a second column so the cell's column is never trailing.
    Sheet sheet(Grid{{c.input, "x"}});
    EXPECT_EQ(sheet.data()[0][0], c.expected);
}

// The cases fix the order of the steps. Line breaks and tabs become markers before trimming, so
// "x\n" keeps "&hrt;". Trimming comes before the soft hyphen is dropped: spaces ahead of the
// hyphen go, but a space behind it stays. Only one leading soft hyphen is dropped. CR LF is
// matched as a pair, so "\r\r\n" gives "&srt;" and then "&crlf;".
INSTANTIATE_TEST_SUITE_P(
    Cells, SheetCellConversion,
    testing::Values(CellCase{"Plain", "abc", "abc"}, CellCase{"Empty", "", ""},
                    CellCase{"CrLf", "a\r\nb", "a&crlf;b"}, CellCase{"Lf", "a\nb", "a&hrt;b"},
                    CellCase{"Cr", "a\rb", "a&srt;b"}, CellCase{"Tab", "a\tb", "a&tab;b"},
                    CellCase{"LfCr", "a\n\rb", "a&hrt;&srt;b"}, CellCase{"CrCrLf", "a\r\r\nb", "a&srt;&crlf;b"},
                    CellCase{"SpacesAround", "  x  ", "x"}, CellCase{"TrailingLfKeepsMarker", "x\n", "x&hrt;"},
                    CellCase{"LeadingTabKeepsMarker", "\tx", "&tab;x"}, CellCase{"SpacesOnly", "   ", ""},
                    CellCase{"UnicodeSpaces", "\xC2\xA0\xE3\x80\x80x\xE2\x80\xA8\xEF\xBB\xBF", "x"},
                    CellCase{"NelTrimmed", "x\xC2\x85", "x"},
                    CellCase{"AccentsKept", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
                    CellCase{"SoftHyphen", kSoftHyphen + "x", "x"},
                    CellCase{"SpacesThenSoftHyphen", "  " + kSoftHyphen + "x", "x"},
                    CellCase{"TwoSoftHyphens", kSoftHyphen + kSoftHyphen + "x", kSoftHyphen + "x"},
                    CellCase{"SoftHyphenThenSpace", kSoftHyphen + " x", " x"},
                    CellCase{"InnerSoftHyphen", "a" + kSoftHyphen + "b", "a" + kSoftHyphen + "b"},
                    CellCase{"SoftHyphenOnly", kSoftHyphen, ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct GridCase {
    const char* name;
    Grid input;
    Grid expected;
};

class SheetTrailingEmpties : public testing::TestWithParam<GridCase> {};

TEST_P(SheetTrailingEmpties, RemovesOnlyTrailingEmptyColumnsAndRows) {
    const GridCase& c = GetParam();
    Sheet sheet(c.input);
    EXPECT_EQ(sheet.data(), c.expected);
    expectStyleShapeMatchesData(sheet);
}

// Emptiness is judged after conversion and padding: spaces count as empty, but "\n" has become
// "&hrt;" and holds its column. In PaddedColumnsRemoved the width is 4; the last two columns are
// empty in both rows and go, while "c" keeps one padding cell because "b" stands above it. A grid
// with no text at all is not cut and keeps its shape.
INSTANTIATE_TEST_SUITE_P(
    Grids, SheetTrailingEmpties,
    testing::Values(GridCase{"LastColumnEmpty", {{"a", ""}, {"b", ""}}, {{"a"}, {"b"}}},
                    GridCase{"LastColumnUsedBelow", {{"a", ""}, {"b", "c"}}, {{"a", ""}, {"b", "c"}}},
                    GridCase{"MiddleColumnStays", {{"a", "", "b", ""}}, {{"a", "", "b"}}},
                    GridCase{"PaddedColumnsRemoved", {{"a", "b", "", ""}, {"c"}}, {{"a", "b"}, {"c", ""}}},
                    GridCase{"SpacesCountAsEmpty", {{"a", "  "}, {"b", " \xC2\xA0"}}, {{"a"}, {"b"}}},
                    GridCase{"LineBreaksAreNotEmpty", {{"a", "\n"}, {"b", ""}}, {{"a", "&hrt;"}, {"b", ""}}},
                    GridCase{"TrailingRows", {{"a"}, {""}, {"b"}, {""}, {""}}, {{"a"}, {""}, {"b"}}},
                    GridCase{"LeadingEmptyRowsStay", {{""}, {""}, {"a"}}, {{""}, {""}, {"a"}}},
                    GridCase{"EmptyRowsWithEmptyCellsAfterPadding", {{"a", "b"}, {}, {}}, {{"a", "b"}}},
                    GridCase{"AllEmptyKeepsShape", {{"", ""}, {"", ""}, {"", ""}}, {{"", ""}, {"", ""}, {"", ""}}},
                    GridCase{"RowsWithoutCells", {{}, {}, {}}, {{}, {}, {}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sheet, StylesAreRemovedWithTheirCells) {
    Style red = Style::fromColors("FFFF0000", "FFFFFFFF");
    Style blue = Style::fromColors("FF0000FF", "FFFFFFFF");
    // The last column and the last row go. The colours differ between neighbours, so a style taken
    // from the wrong column would show up as a wrong colour.
    Sheet sheet(Grid{{"a", ""}, {"b", ""}, {"", ""}}, Styles{{red, blue}, {blue, red}, {red, red}});
    EXPECT_EQ(sheet.data(), (Grid{{"a"}, {"b"}}));
    EXPECT_EQ(sheet.style(), (Styles{{red}, {blue}}));
}

TEST(Sheet, AllEmptyCellsIndexAndHeaders) {
    SheetLog log;
    Sheet sheet({{"", ""}, {"", ""}, {"", ""}});
    using Entries = std::vector<std::pair<std::string, std::int64_t>>;
    // All three rows start with the empty text, so they share one key and the last row, 2, wins.
    // The same happens to the two columns, leaving 1.
    EXPECT_EQ(entries(sheet.index().rows), (Entries{{"", 2}}));
    EXPECT_EQ(entries(sheet.index().columns), (Entries{{"", 1}}));
    EXPECT_EQ(sheet.getHeaders(), (std::vector<std::string>{"", ""}));
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].first, spdlog::level::err);
    // The repeated header is itself the empty text, so the list looks empty although it has one
    // item.
    EXPECT_EQ(log.records()[0].second, "Not all headers are unique. []");
}

TEST(Sheet, RowsWithoutCellsHaveEmptyIndex) {
    Sheet sheet({{}, {}, {}});
    EXPECT_EQ(sheet.data().size(), 3u);
    EXPECT_EQ(sheet.getColumnCount(), 0u);
    EXPECT_TRUE(sheet.index().rows.empty());
    EXPECT_TRUE(sheet.index().columns.empty());
    EXPECT_TRUE(sheet.getHeaders().empty());
}

TEST(Sheet, LastRowWithAFirstCellWinsAndKeepsFirstPlace) {
    Sheet sheet({{"a", "h1", "h1"}, {"b", "1", "2"}, {"a", "3", "4"}});
    using Entries = std::vector<std::pair<std::string, std::int64_t>>;
    // "a" starts rows 0 and 2: its value becomes 2, but it stays ahead of "b". Likewise "h1" heads
    // columns 1 and 2 and maps to 2.
    EXPECT_EQ(entries(sheet.index().rows), (Entries{{"a", 2}, {"b", 1}}));
    EXPECT_EQ(entries(sheet.index().columns), (Entries{{"a", 0}, {"h1", 2}}));
    ASSERT_NE(sheet.index().rows.find("a"), nullptr);
    EXPECT_EQ(*sheet.index().rows.find("a"), 2);
}

TEST(Sheet, IndexUsesConvertedCells) {
    Sheet sheet(Grid{{" id ", "na\nme"}, {" 7", "x"}});
    using Entries = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(entries(sheet.index().rows), (Entries{{"id", 0}, {"7", 1}}));
    EXPECT_EQ(entries(sheet.index().columns), (Entries{{"id", 0}, {"na&hrt;me", 1}}));
}

// The indexers in place when the sheet was built decide its index: assigning others later, even
// before the index is first read, changes nothing; the members still read as the defaults did.
TEST(Sheet, IndexKeepsTheDefaultIndexersWhateverIsAssignedLater) {
    Sheet sheet(Grid{{"id", "name"}, {"7", "x"}});
    // The expected maps come from calling the default indexers directly, not through index(), so
    // that the first read of the index happens after the assignments below.
    const spreadsheet::OrderedIndexMap defaultRows = sheet.rowIndexer(sheet);
    const spreadsheet::OrderedIndexMap defaultColumns = sheet.columnIndexer(sheet);
    auto other = [](const Sheet&) {
        spreadsheet::OrderedIndexMap map;
        map.set("other", 9);
        return map;
    };
    sheet.rowIndexer = other;
    sheet.columnIndexer = other;
    EXPECT_EQ(entries(sheet.index().rows), defaultRows.entries());
    EXPECT_EQ(entries(sheet.index().columns), defaultColumns.entries());
    using Entries = std::vector<std::pair<std::string, std::int64_t>>;
    // Literal values as well, since the comparisons above would also hold if the defaults and the
    // index were wrong in the same way.
    EXPECT_EQ(entries(sheet.index().rows), (Entries{{"id", 0}, {"7", 1}}));
}

TEST(Sheet, RepeatedHeadersAreLoggedOnceEachAndReturned) {
    SheetLog log;
    Sheet sheet(Grid{{"A", "B", "A", "B", "A", "C"}});
    EXPECT_EQ(sheet.getHeaders(), (std::vector<std::string>{"A", "B", "A", "B", "A", "C"}));
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].first, spdlog::level::err);
    EXPECT_EQ(log.records()[0].second, std::string(spreadsheet::messages::kNotUniqueHeaders) + "[A, B]");
}

TEST(Sheet, RepeatsListedInOrderOfSecondOccurrence) {
    SheetLog log;
    // B repeats at column 2 and A at column 3, so B is listed first. Ordering by first occurrence
    // would give A, B.
    Sheet sheet(Grid{{"A", "B", "B", "A"}});
    sheet.getHeaders();
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_EQ(log.records()[0].second, "Not all headers are unique. [B, A]");
}

TEST(Sheet, UniqueHeadersLogNothing) {
    SheetLog log;
    // The second row repeats "A" to show that only the first row supplies headers.
    Sheet sheet(Grid{{"A", "B"}, {"A", "A"}});
    EXPECT_EQ(sheet.getHeaders(), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(log.records().empty());
}

TEST(Sheet, TextFormJoinsCellsWithTabsAndEndsEveryRow) {
    Sheet sheet({{"a", "b"}, {"c"}});
    // The short row is padded to two cells before joining, hence the tab after "c".
    EXPECT_EQ(sheet.toString(), "a\tb\nc\t\n");
}
