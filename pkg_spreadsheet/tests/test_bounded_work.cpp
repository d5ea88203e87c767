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
#include <unordered_map>
#include <vector>

#include "support/token_text.hpp"
#include "xml/pull_reader.hpp"
#include "cells/text_store.hpp"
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

// ---- item: number formats are classified once each, and read no further than a bound ------------

// A 16 MB code named by 10,000 cell formats (once 160 GB of reading by the code's grammar) is
// read once and only as far as the bound; a short code beside it keeps its meaning.
TEST(BoundedWork, ALongFormatCodeNamedByManyCellFormatsIsReadOnce) {
    const std::string longCode = "d" + std::string(16u << 20, '0');
    std::string xfs = "<xf numFmtId=\"0\"/>" + repeated("<xf numFmtId=\"164\"/>", 10'000) + "<xf numFmtId=\"165\"/>";
    const std::string styles = "<styleSheet><numFmts><numFmt numFmtId=\"164\" formatCode=\"" + longCode +
                               "\"/><numFmt numFmtId=\"165\" formatCode=\"dd/mm/yyyy\"/></numFmts><cellXfs>" + xfs +
                               "</cellXfs></styleSheet>";
    const std::string sheet =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" s=\"10000\"><v>45100</v></c>"
        "<c r=\"B1\" s=\"10001\"><v>45100</v></c></row></sheetData></worksheet>";
    const std::string bytes = testsupport::buildZip({
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"" + kRelationships +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + kRelationships +
             "/styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns:r=\"" + kRelationships + "\"><sheets>" + oneSheet() + "</sheets></workbook>"},
        {"xl/styles.xml", styles},
        {"xl/worksheets/sheet1.xml", sheet},
    });
    const auto decoder = spreadsheet::DecodedTables::decodeBytes(bytes);
    const spreadsheet::SpreadsheetTable* table = decoder->tables().find("S");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows.size(), 1u);
    ASSERT_EQ(table->rows[0].size(), 2u);
    EXPECT_EQ(std::get<std::int64_t>(table->rows[0][0]), 45100);  // a first section past the bound: a number
    EXPECT_EQ(std::get<spreadsheet::KeptText>(table->rows[0][1]).str(), "2023-06-23T00:00:00.000");
}

// ---- item: each distinct decoded text counts once against the decoded-text limit -------------------

// `count` distinct texts of 64 bytes that take one slot of the store's recent texts.
std::vector<std::string> textsOfOneRecentSlot(std::size_t count) {
    std::unordered_map<std::size_t, std::vector<std::string>> bySlot;
    for (int i = 0;; ++i) {
        std::string text = "tekst " + std::to_string(i);
        text.resize(64, '.');
        std::vector<std::string>& slot = bySlot[spreadsheet::TextStore::recentSlot(text)];
        slot.push_back(std::move(text));
        if (slot.size() == count) return slot;
    }
}

// Texts that take turns in one slot of the recent texts are kept once each all the same, so
// thousands of cells alternating between them stay far below a limit that three of them fill.
TEST(BoundedWork, TextsSharingARecentSlotAreKeptOnceEach) {
    for (const std::size_t turns : {2u, 3u}) {
        SCOPED_TRACE(turns);
        const std::vector<std::string> texts = textsOfOneRecentSlot(turns);
        spreadsheet::TextStore store(spreadsheet::limits::kMaxDecodedTextBytes.withValue(3 * 64));
        std::vector<const char*> first;
        for (const std::string& text : texts) first.push_back(store.keep(text).record);
        for (int cell = 0; cell < 10'000; ++cell) {
            const std::size_t which = static_cast<std::size_t>(cell) % turns;
            const spreadsheet::KeptText kept = store.keep(texts[which]);
            ASSERT_EQ(kept.record, first[which]) << "cell " << cell;
            ASSERT_EQ(kept.str(), texts[which]);
        }
    }
}

// Distinct texts still count, each once, whichever slot they take.
TEST(BoundedWork, DistinctTextsCountAgainstTheDecodedTextLimit) {
    const std::vector<std::string> texts = textsOfOneRecentSlot(4);
    spreadsheet::TextStore store(spreadsheet::limits::kMaxDecodedTextBytes.withValue(3 * 64));
    for (int round = 0; round < 3; ++round)
        for (std::size_t i = 0; i < 3; ++i) store.keep(texts[i]);
    const Failure failure = generalError([&] { store.keep(texts[3]); });
    expectLimit(failure, "kMaxDecodedTextBytes", 3 * 64, 4 * 64, "");
}

// ---- item: the sheets of a workbook are counted, each with its fixed cost -------------------------

// `count` sheets of each kind a file may list: empty ODS tables, XLSX sheet entries naming one
// worksheet, ODS tables of two rows.
struct ManySheets {
    const char* name;
    std::function<std::string(int count)> bytes;
    std::string part;  // named by the failure
};

const ManySheets kManySheets[] = {
    {"EmptyOdsTables",
     [](int count) {
         std::string body;
         for (int i = 0; i < count; ++i) body += "<table:table table:name=\"T" + std::to_string(i) + "\"/>";
         return ods(body);
     },
     ""},
    {"XlsxSheetEntries",
     [](int count) {
         std::string sheets;
         for (int i = 0; i < count; ++i) sheets += "<sheet name=\"S" + std::to_string(i) + "\" r:id=\"rId1\"/>";
         return xlsx(sheets, "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData></worksheet>");
     },
     "xl/workbook.xml"},
    {"TwoRowOdsTables",
     [](int count) {
         const std::string rows = repeated(
             "<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/></table:table-row>", 2);
         std::string body;
         for (int i = 0; i < count; ++i)
             body += "<table:table table:name=\"T" + std::to_string(i) + "\">" + rows + "</table:table>";
         return ods(body);
     },
     ""},
};

TEST(BoundedWork, SheetsPastTheSheetLimitFail) {
    const int limit = static_cast<int>(spreadsheet::limits::kMaxSheets.value);
    for (const ManySheets& c : kManySheets) {
        SCOPED_TRACE(c.name);
        const Failure failure = generalError(c.bytes(limit + 1));
        EXPECT_NE(failure.message.find("The workbook's sheet count exceeds the limit of 100000"), std::string::npos)
            << failure.message;
        expectLimit(failure, "kMaxSheets", limit, limit + 1, c.part);
    }
}

TEST(BoundedWork, AsManySheetsAsTheLimitAllowsAreRead) {
    const int limit = static_cast<int>(spreadsheet::limits::kMaxSheets.value);
    const auto decoder = spreadsheet::DecodedTables::decodeBytes(kManySheets[2].bytes(limit));
    ASSERT_EQ(decoder->tables().size(), static_cast<std::size_t>(limit));
    EXPECT_EQ(decoder->tables().find("T99999")->maxRows, 2);
}

// Each sheet costs limits::kCellsPerSheet cells of the workbook's budget besides its own.
TEST(BoundedWork, EachSheetCountsAgainstTheCellBudget) {
    spreadsheet::WorkbookBudget budget;
    const std::int64_t maxCells = spreadsheet::limits::kMaxCells.value;
    budget.addCells(maxCells - spreadsheet::limits::kCellsPerSheet, "sheet \"A\"");
    budget.addSheet("table \"B\"");
    EXPECT_EQ(budget.cells(), maxCells);
    const Failure failure = generalError([&] { budget.addSheet("table \"C\""); });
    expectLimit(failure, "kMaxCells", maxCells, maxCells + spreadsheet::limits::kCellsPerSheet, "");
    EXPECT_EQ(budget.sheets(), 1);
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
