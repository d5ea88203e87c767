// Crafted workbooks of a few bytes to a few MB that once took gigabytes or minutes: each now ends
// in the right tables or a clear error naming the limit, with work bounded per workbook. The
// inputs are generated here; the ones that reach the cell limit (about a gigabyte of cells) are
// heavy regression inputs of the fuzz targets instead.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "support/token_text.hpp"
#include "xml/pull_reader.hpp"
#include "decoder/spreadsheet_decoder.hpp"
#include "workbook/raw_tables.hpp"
#include "decoder/workbook_budget.hpp"
#include "delimited/sheet_rows.hpp"
#include "sheet/sheet_parts.hpp"
#include "workbook/sheets_while_read.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "support/workbooks.hpp"
#include "support/xml_dom.hpp"
#include "zip/zip_archive.hpp"

using spreadsheet::SpreadsheetDecoder;
using spreadsheet::xml::PullReader;
using spreadsheet::ZipArchive;

namespace {

using testsupport::kRelationships;

// One worksheet part under the workbook's <sheet> elements `sheets`, which name it rId1.
std::string xlsx(const std::string& sheets, const std::string& sheetXml, const std::string& sharedStrings = {}) {
    return testsupport::Xlsx{.sheets = sheets, .worksheets = {sheetXml}, .sharedStrings = sharedStrings}.bytes();
}

std::string oneSheet() { return testsupport::xlsxSheet("S", 1); }

std::string ods(const std::string& body) { return testsupport::odsOf(body); }

// What the GeneralException the decoding ends in says and carries (empty when it does not).
struct Failure {
    std::string message;
    core::Reason reason = core::Reason::Unspecified;
    std::string limit;
    std::int64_t limitValue = 0;
    std::int64_t amount = 0;
    std::string part;
    std::int64_t line = 0;
};

Failure generalError(const std::function<void()>& run) {
    try {
        run();
    } catch (const core::GeneralException& error) {
        return {error.message(), error.reason(), error.limit(), error.limitValue(), error.amount(), error.part(),
                error.line()};
    } catch (const core::Error& error) {
        ADD_FAILURE() << "other error: " << error.kindName() << ": " << error.message();
    }
    return {};
}

Failure generalError(const std::string& bytes) {
    return generalError([&] { spreadsheet::DecodedTables::decodeBytes(bytes); });
}

// The limit the failure names as data, beside its message.
void expectLimit(const Failure& failure, const std::string& limit, std::int64_t value, std::int64_t amount,
                 const std::string& part) {
    EXPECT_EQ(failure.reason, core::Reason::LimitExceeded) << failure.message;
    EXPECT_EQ(failure.limit, limit) << failure.message;
    EXPECT_EQ(failure.limitValue, value) << failure.message;
    EXPECT_EQ(failure.amount, amount) << failure.message;
    EXPECT_EQ(failure.part, part) << failure.message;
}

std::string repeated(const std::string& piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t i = 0; i < count; ++i) out += piece;
    return out;
}

// ---- item: rows are counted as appended, not by their numbers ------------------------------------

TEST(BoundedWork, RowsAllNumberedOneStopAtTheRowLimit) {
    const std::string sheet = "<worksheet><sheetData>" +
                              repeated("<row r=\"1\"/>", 1'100'000) +
                              "</sheetData></worksheet>";
    const Failure failure = generalError(xlsx(oneSheet(), sheet));
    EXPECT_NE(failure.message.find("1048576"), std::string::npos) << failure.message;
    expectLimit(failure, "kMaxRows", spreadsheet::limits::kMaxRows.value, 1'048'577, "xl/worksheets/sheet1.xml");
}

TEST(BoundedWork, CellsOfOneRowStopAtTheColumnLimit) {
    const std::string sheet =
        "<worksheet><sheetData><row r=\"1\">" + repeated("<c r=\"A1\"><v>1</v></c>", 20'000) + "</row></sheetData></worksheet>";
    const Failure failure = generalError(xlsx(oneSheet(), sheet));
    EXPECT_NE(failure.message.find("16384"), std::string::npos) << failure.message;
    expectLimit(failure, "kMaxColumns", spreadsheet::limits::kMaxColumns.value, 16'385, "xl/worksheets/sheet1.xml");
}

// ---- item: every read of every entry counts ------------------------------------------------------

TEST(BoundedWork, SheetsPointingAtOneWorksheetReadItOnce) {
    const std::string sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>" +
                              repeated("<!-- padding padding padding -->", 30'000) + "</worksheet>";
    std::string sheets;
    for (int i = 0; i < 2000; ++i) sheets += "<sheet name=\"S" + std::to_string(i) + "\" r:id=\"rId1\"/>";
    const std::string bytes = xlsx(sheets, sheet);
    // An inflate budget of twice the worksheet is enough: the other sheets get copies.
    const auto decoder =
        spreadsheet::DecodedTables::decodeArchive(std::make_unique<ZipArchive>(bytes, 2 * sheet.size()));
    ASSERT_EQ(decoder->tables().size(), 2000u);
    for (const auto& [name, table] : decoder->tables()) EXPECT_EQ(table->maxRows * table->maxCols, 1) << name;
}

// A workbook whose sheets each name their own worksheet entry, with the given texts.
std::string workbookOfWorksheets(const std::vector<std::string>& worksheets) {
    std::string rels = "<Relationships>";
    std::string sheets;
    std::vector<testsupport::ZipEntry> entries;
    for (std::size_t i = 0; i < worksheets.size(); ++i) {
        const std::string n = std::to_string(i);
        rels += "<Relationship Id=\"r" + n + "\" Type=\"" + kRelationships + "/worksheet\" Target=\"w" + n + ".xml\"/>";
        sheets += "<sheet name=\"S" + n + "\" r:id=\"r" + n + "\"/>";
        entries.push_back({"xl/w" + n + ".xml", worksheets[i]});
    }
    entries.push_back({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
    entries.push_back({"xl/workbook.xml", "<workbook xmlns:r=\"" + kRelationships + "\"><sheets>" + sheets + "</sheets></workbook>"});
    return testsupport::buildZip(entries);
}

TEST(BoundedWork, EntriesWithTheSameStoredBytesAreReadOnce) {
    const std::string sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData>" +
                              repeated("<!-- padding padding padding -->", 30'000) + "</worksheet>";
    const std::string bytes = workbookOfWorksheets(std::vector<std::string>(150, sheet));
    // Twice the worksheet would not inflate 150 of them; the same bytes under other names are
    // compared, not inflated (the comparison counts the compressed bytes only).
    const auto decoder =
        spreadsheet::DecodedTables::decodeArchive(std::make_unique<ZipArchive>(bytes, 2 * sheet.size()));
    ASSERT_EQ(decoder->tables().size(), 150u);
    for (const auto& [name, table] : decoder->tables()) {
        ASSERT_EQ(table->maxRows * table->maxCols, 1) << name;
        EXPECT_EQ(std::get<std::int64_t>(table->rows[0][0]), 7) << name;
    }
}

TEST(BoundedWork, EveryReadOfEveryEntryCountsAgainstTheInflateBudget) {
    std::vector<std::string> worksheets;
    for (int i = 0; i < 150; ++i)
        worksheets.push_back("<worksheet><sheetData/><!-- " + std::to_string(i) + " -->" +
                             repeated("<!-- padding padding padding -->", 30'000) + "</worksheet>");
    const std::string bytes = workbookOfWorksheets(worksheets);
    // A budget of 100 MB stands in for the real one, which is reached the same way.
    const Failure failure = generalError([&] {
        spreadsheet::DecodedTables::decodeArchive(std::make_unique<ZipArchive>(bytes, 100'000'000));
    });
    EXPECT_NE(failure.message.find("100000000"), std::string::npos) << failure.message;
    EXPECT_NE(failure.message.find(".xml"), std::string::npos) << failure.message;
    // The budget in force, not the default, and the part whose read passed it.
    EXPECT_EQ(failure.limit, "kMaxInflatedBytes");
    EXPECT_EQ(failure.limitValue, 100'000'000);
    EXPECT_GT(failure.amount, 100'000'000);
    EXPECT_NE(failure.message.find("'" + failure.part + "'"), std::string::npos) << failure.part;
}

// ---- item: unbounded parts -----------------------------------------------------------------------

TEST(BoundedWork, NestingBeyondTheDepthLimitFails) {
    const auto depth = static_cast<std::size_t>(spreadsheet::limits::kMaxXmlDepth.value) + 1;
    const std::string sheet = "<worksheet>" + repeated("<a>", depth) + repeated("</a>", depth) + "</worksheet>";
    const Failure failure = generalError(xlsx(oneSheet(), sheet));
    EXPECT_NE(failure.message.find(std::to_string(spreadsheet::limits::kMaxXmlDepth.value)), std::string::npos)
        << failure.message;
    expectLimit(failure, "kMaxXmlDepth", spreadsheet::limits::kMaxXmlDepth.value, spreadsheet::limits::kMaxXmlDepth.value + 1,
                "xl/worksheets/sheet1.xml");
    EXPECT_EQ(failure.line, 1);
}

TEST(BoundedWork, AttributesBeyondTheLimitFail) {
    std::string attributes;
    for (int i = 0; i <= spreadsheet::limits::kMaxXmlAttributes.value; ++i) attributes += " p" + std::to_string(i) + ":id=\"x\"";
    const Failure failure =
        generalError(xlsx("<sheet name=\"S\"" + attributes + " r:id=\"rId1\"/>", "<worksheet/>"));
    EXPECT_NE(failure.message.find(std::to_string(spreadsheet::limits::kMaxXmlAttributes.value)), std::string::npos)
        << failure.message;
    expectLimit(failure, "kMaxXmlAttributes", spreadsheet::limits::kMaxXmlAttributes.value,
                spreadsheet::limits::kMaxXmlAttributes.value + 1, "xl/workbook.xml");
    EXPECT_EQ(failure.line, 1);
}

TEST(BoundedWork, ManyUndeclaredPrefixesResolveInLinearTime) {
    // Just under the attribute limit: every look-up of a prefix is one hash probe.
    std::string attributes;
    for (int i = 0; i + 3 < spreadsheet::limits::kMaxXmlAttributes.value; ++i) attributes += " p" + std::to_string(i) + ":id=\"x\"";
    const std::string sheet = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>7</v></c></row></sheetData></worksheet>";
    const auto decoder = spreadsheet::DecodedTables::decodeBytes(xlsx("<sheet name=\"S\"" + attributes + " r:id=\"rId1\"/>", sheet));
    ASSERT_EQ(decoder->tables().size(), 1u);
    EXPECT_EQ(decoder->tables().begin()->second->maxRows, 1);
}

TEST(BoundedWork, NestedSharedStringItemsStopAtTheNestingLimit) {
    const std::string strings = "<sst>" + repeated("<si><t>" + std::string(1000, 'x') + "</t>", 1000) +
                                repeated("</si>", 1000) + "</sst>";
    const Failure failure =
        generalError(xlsx(oneSheet(), "<worksheet><sheetData/></worksheet>", strings));
    EXPECT_NE(failure.message.find(std::to_string(spreadsheet::limits::kMaxSharedStringNesting.value)), std::string::npos)
        << failure.message;
    expectLimit(failure, "kMaxSharedStringNesting", spreadsheet::limits::kMaxSharedStringNesting.value,
                spreadsheet::limits::kMaxSharedStringNesting.value + 1, "xl/sharedStrings.xml");
}

TEST(BoundedWork, NestedOdsTablesStopAtTheNestingLimit) {
    const std::string open = "<table:table table:name=\"T\"><table:table-row><table:table-cell>";
    const std::string close = "</table:table-cell></table:table-row></table:table>";
    const Failure failure = generalError(ods(repeated(open, 1000) + repeated(close, 1000)));
    EXPECT_NE(failure.message.find(std::to_string(spreadsheet::limits::kMaxOdsNesting.value)), std::string::npos)
        << failure.message;
    // The table readers do not know the part's name.
    expectLimit(failure, "kMaxOdsNesting", spreadsheet::limits::kMaxOdsNesting.value,
                spreadsheet::limits::kMaxOdsNesting.value + 1, "");
}

// Two sheets of 3,000 rows by 16,384 columns each fit, together they do not; padded for real
// they would take about a gigabyte, so the budget is asked directly, as the decoders ask it.
TEST(BoundedWork, TheCellBudgetIsKeptOverAllSheets) {
    struct Case {
        const char* name;
        std::string where;
        std::string part;
    } cases[] = {
        {"Worksheet", "xl/worksheets/sheet2.xml", "xl/worksheets/sheet2.xml"},
        {"OdsTable", "sheet \"B\"", ""},  // an ODS table has no part of its own
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        spreadsheet::WorkbookBudget budget;
        budget.addCells(49'152'000, "xl/worksheets/sheet1.xml", "xl/worksheets/sheet1.xml");
        const Failure failure = generalError([&] { budget.replaceCells(0, 49'152'000, c.where, c.part); });
        EXPECT_EQ(failure.message, "The workbook's cell count exceeds the limit of 50000000 (49152000 cells before " +
                                       c.where + ", which would make 98304000)");
        expectLimit(failure, "kMaxCells", spreadsheet::limits::kMaxCells.value, 98'304'000, c.part);
        EXPECT_EQ(budget.cells(), 49'152'000);
    }
}

TEST(BoundedWork, ManySheetsAreListedInLinearTime) {
    std::string sheets;
    for (int i = 0; i < 50'000; ++i) sheets += "<sheet name=\"S" + std::to_string(i) + "\" r:id=\"rId1\"/>";
    const auto decoder = spreadsheet::DecodedTables::decodeBytes(
        xlsx(sheets, "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>"));
    EXPECT_EQ(decoder->tables().size(), 50'000u);
}

// ---- item: character references and line ends as XML 1.0 says ------------------------------------

TEST(BoundedWork, ReferencesToCharactersXmlDoesNotAllowAreFormatErrors) {
    for (const char* reference : {"&#xD800;", "&#xDFFF;", "&#x110000;", "&#xFFFFFFFFF;", "&#4294967361;", "&#0;", "&#x1;",
                                  "&#xFFFE;"}) {
        SCOPED_TRACE(reference);
        const std::string sheet = std::string("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>a") +
                                  reference + "</v></c></row></sheetData></worksheet>";
        EXPECT_THROW(spreadsheet::DecodedTables::decodeBytes(xlsx(oneSheet(), sheet)), core::FormatError);
        EXPECT_THROW(spreadsheet::xml::parse(std::string("<a>") + reference + "</a>"), core::FormatError);
        EXPECT_THROW(spreadsheet::xml::parse(std::string("<a b='") + reference + "'/>"), core::FormatError);
    }
    // Legal ones still decode, and comments and CDATA decode nothing.
    EXPECT_NO_THROW(spreadsheet::xml::parse("<a>&#x9;&#xA;&#xD;&#x20;&#xD7FF;&#xE000;&#xFFFD;&#x10000;&#x10FFFF;</a>"));
    EXPECT_NO_THROW(spreadsheet::xml::parse("<a><!-- &#0; --><![CDATA[&#0;]]><?pi &#0;?></a>"));
}

// The reader takes its text in pieces of any size, and gives the same tokens as from the whole
// text; a CR LF split between two pieces is still one LF.
std::string tokens(const std::string& text, std::size_t piece) {
    std::size_t at = 0;
    PullReader reader([&](char* out, std::size_t capacity) {
        const std::size_t take = std::min({capacity, piece, text.size() - at});
        std::memcpy(out, text.data() + at, take);
        at += take;
        return take;
    });
    return testsupport::tokenText(reader);
}

TEST(BoundedWork, ReaderGivesTheSameTokensFromPiecesOfAnySize) {
    const std::string text =
        "\xEF\xBB\xBF<?xml version=\"1.0\"?>\r\n<!DOCTYPE r [<!ENTITY e \"x\">]><r a=\"1&amp;2\" b='x\r\ny'>te\r\nxt&#13;"
        "\xC3\xA9\xE2\x82\xAC<!-- c\r -->" "<![CDATA[d\r\n]]><?pi q?><s/>" + std::string(300'000, 'z') +
        "<t x=\"" + std::string(300'000, 'w') + "\">\r</t>\r\r\n</r>\r\n";
    const std::string whole = tokens(text, text.size());
    EXPECT_NE(whole.find("T[te\nxt\r\xC3\xA9\xE2\x82\xAC]"), std::string::npos);
    EXPECT_NE(whole.find("b=[x\ny]"), std::string::npos);
    for (std::size_t piece : {1u, 2u, 3u, 7u, 4096u, 65537u}) {
        SCOPED_TRACE(piece);
        EXPECT_EQ(tokens(text, piece), whole);
    }
    // UTF-8 cut between pieces is whole again; a cut at the very end is an error.
    EXPECT_THROW(tokens("<a>\xC3</a>", 1), core::FormatError);
    EXPECT_THROW(tokens("<a/>\xE2\x82", 1), core::FormatError);
}

// ---- item: every named limit is reached, lowered, by a small input -------------------------------

// A workbook read as the tool reads it, under `limits`.
Failure readUnder(const spreadsheet::Limits& limits, const std::string& bytes) {
    return generalError([&] {
        spreadsheet::SheetsWhileRead sheets(true, limits);
        const auto decoder = SpreadsheetDecoder::decodeBytes(bytes, sheets.rows(), {}, limits);
        sheets.handSheets([](const std::string&, spreadsheet::Sheet) {});
    });
}

// The limits no full-size input of a test could reach at their own values, each lowered until a
// few bytes pass it: the error names it, its value in force and the part.
TEST(BoundedWork, LoweredLimitsFailWithTheirNames) {
    namespace limits = spreadsheet::limits;
    const std::string fiveStrings =
        "<sst>" + repeated("<si><t>abcdef</t></si>", 5) + "</sst>";
    const std::string sharedSheet =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData></worksheet>";
    std::string inlineTexts = "<worksheet><sheetData><row r=\"1\">";  // 12 distinct texts of 10 bytes
    for (int i = 10; i < 22; ++i) inlineTexts += "<c t=\"inlineStr\"><is><t>abcdefgh" + std::to_string(i) + "</t></is></c>";
    inlineTexts += "</row></sheetData></worksheet>";
    struct Case {
        const char* name;
        std::function<Failure()> run;
        spreadsheet::Limit limit;
        std::int64_t amount;
        std::string part;
    };
    const std::vector<Case> cases = {
        {"shared strings", [&] {
             return readUnder({.sharedStrings = limits::kMaxSharedStrings.withValue(3)},
                              xlsx(oneSheet(), sharedSheet, fiveStrings));
         }, limits::kMaxSharedStrings.withValue(3), 4, "xl/sharedStrings.xml"},
        {"shared string bytes", [&] {
             return readUnder({.sharedStringBytes = limits::kMaxSharedStringBytes.withValue(20)},
                              xlsx(oneSheet(), sharedSheet, fiveStrings));
         }, limits::kMaxSharedStringBytes.withValue(20), 24, "xl/sharedStrings.xml"},
        {"decoded text", [&] {
             return readUnder({.decodedTextBytes = limits::kMaxDecodedTextBytes.withValue(100)},
                              xlsx(oneSheet(), inlineTexts));
         }, limits::kMaxDecodedTextBytes.withValue(100), 110, ""},
        {"XML token", [] {
             return generalError([] {
                 const std::string text = "<a>" + std::string(40, 'x') + "</a>";
                 PullReader reader(
                     [&text, at = std::size_t{0}](char* out, std::size_t capacity) mutable {
                         const std::size_t n = std::min(capacity, text.size() - at);
                         std::memcpy(out, text.data() + at, n);
                         at += n;
                         return n;
                     },
                     "x.xml");
                 reader.limitTokens(limits::kMaxXmlTokenBytes.withValue(16));
                 spreadsheet::xml::readWhole(reader, [](PullReader::Token) {});
             });
         }, limits::kMaxXmlTokenBytes.withValue(16), 40, "x.xml"},
        {"delimited row", [] {
             return generalError([] {
                 spreadsheet::SheetRows rows(1, 100, limits::kMaxDelimitedRowBytes.withValue(8));
                 rows.cell("0123", 4);
                 rows.cell("456789", 6);
             });
         }, limits::kMaxDelimitedRowBytes.withValue(8), 10, ""},
        // Counted in 32-bit positions: the check comes before any cell is stored.
        {"stored cells", [] { return generalError([] { spreadsheet::requireStorableCells(std::size_t{1} << 32); }); },
         limits::kMaxStoredCells, std::int64_t{1} << 32, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Failure failure = c.run();
        EXPECT_NE(failure.message.find(std::to_string(c.limit.value)), std::string::npos) << failure.message;
        expectLimit(failure, std::string(c.limit.name), c.limit.value, c.amount, c.part);
    }
}

}  // namespace
