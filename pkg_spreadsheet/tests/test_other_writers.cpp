// Workbooks as writers other than the office suites make them: prefixed and Strict namespaces,
// parts found through the package relationships, Windows entry names, chart sheets and sheets
// without a part, rows and
// cells without references, UTF-16 parts, ODS without "mimetype", and files that are refused
// with a reason of their own. Each variant must decode to the tables of the same workbook
// written the usual way.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <vector>

#include "decoder/spreadsheet_decoder.hpp"
#include "workbook/raw_tables.hpp"
#include "pkg_core/errors.hpp"
#include "support/test_files.hpp"
#include "support/zip_builder.hpp"

using spreadsheet::CellValue;
using spreadsheet::SpreadsheetDecoder;
using testsupport::ZipEntry;

namespace {

// The main and relationship namespaces go in pairs, Transitional or Strict, and a case that swaps
// one swaps the other. The package relationships namespace has no Strict twin here:
// relDeclaration() writes the same one for both.
const std::string kTransitionalMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kTransitionalRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kStrictMain = "http://purl.oclc.org/ooxml/spreadsheetml/main";
const std::string kStrictRel = "http://purl.oclc.org/ooxml/officeDocument/relationships";
const std::string kPackageRel = "http://schemas.openxmlformats.org/package/2006/relationships";

// The search goes on behind the inserted text, so `to` may itself contain `from`: "<" becomes
// "<x:" once for each tag instead of without end. `from` must not be empty, since an empty text is
// found at every position and the loop would not stop.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// One workbook of two rows: a shared string, a text on a red fill, a number and a date.
// `p` is the SpreadsheetML prefix ("" or "x:"), `q` the package relationships prefix.
struct Writer {
    // The colon is part of the value, because it is pasted straight between "<" and the element
    // name. declaration() binds the name x whenever this is not empty, so "x:" is the one prefix
    // that ends up declared.
    std::string p;
    // Works as `p` does, with its own fixed name: relDeclaration() binds pr, so the value is
    // either empty or "pr:".
    std::string q;
    std::string main = kTransitionalMain;
    // Used twice: as the namespace of r:id in the workbook, and as the start of each
    // relationship's Type. Changing it therefore changes both in step.
    std::string rel = kTransitionalRel;
    // May name any folder. bytes() derives the place of the workbook's own relationships part from
    // it, while sheet, styles and shared strings stay under xl/.
    std::string workbookPath = "xl/workbook.xml";
    // Has to lead from the workbook's folder to xl/. It is empty for the usual path, "../xl/" when
    // the workbook lies in book/, and "/xl/" for targets counted from the package root.
    std::string targetFolder;  // put before every target of the workbook's relationships
    // Written without a prefix, as bytes() adds it to the row's tags. Style 2 is the third cell
    // format, the one with a date format, which turns the number 45100 into 23 June 2023.
    std::string dateCell = "<c r=\"B2\" s=\"2\"><v>45100</v></c>";
    // Inserted as they stand: unlike the cells they get no prefix from bytes(), so they fit an
    // empty `p` only. They may use r:id, which the workbook element declares.
    std::vector<std::string> otherSheets;  // sheet elements before the data sheet
    // Appended to the workbook's relationships, where rId1 to rId3 are already taken.
    std::string otherRelationships;
    // Changes only the name under which a part is stored in the zip. The targets inside the XML
    // keep their spelling, which is how a case makes the two differ.
    std::function<std::string(const std::string& path)> entryName = [](const std::string& path) { return path; };
    // Applied to the finished XML of every part, the relationships included, just before it is
    // zipped.
    std::function<std::string(const std::string& xml)> encode = [](const std::string& xml) { return xml; };

    std::string declaration() const { return p.empty() ? " xmlns=\"" + main + "\"" : " xmlns:x=\"" + main + "\""; }
    std::string relDeclaration() const {
        return q.empty() ? " xmlns=\"" + kPackageRel + "\"" : " xmlns:pr=\"" + kPackageRel + "\"";
    }
    // The type is given by its last word: "styles" becomes the value of `rel` followed by
    // "/styles". Nothing is escaped, so the arguments must be fit for an XML attribute.
    std::string relationship(const std::string& id, const std::string& type, const std::string& target) const {
        return "<" + q + "Relationship Id=\"" + id + "\" Type=\"" + rel + "/" + type + "\" Target=\"" + target + "\"/>";
    }

    // Builds the parts from the fields as they are at the time of the call, so a case must make
    // all its changes first.
    std::string bytes() const {
        const std::string wb = workbookPath;
        // "xl/workbook.xml" splits into "xl/" and "workbook.xml", which gives
        // "xl/_rels/workbook.xml.rels" below. Without a slash rfind returns npos, and npos + 1
        // wraps to 0: the folder is then empty and the name is the whole path.
        const std::string folder = wb.substr(0, wb.rfind('/') + 1);
        const std::string name = wb.substr(wb.rfind('/') + 1);
        std::string sheets;
        for (const std::string& other : otherSheets) sheets += other;
        // The data sheet comes after the other sheets, so the place of its table in the result
        // shows whether those before it were kept.
        sheets += "<" + p + "sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/>";
        const std::string workbook = "<" + p + "workbook" + declaration() + " xmlns:r=\"" + rel + "\"><" + p + "sheets>" +
                                     sheets + "</" + p + "sheets></" + p + "workbook>";
        const std::string rels = "<" + q + "Relationships" + relDeclaration() + ">" +
                                 relationship("rId1", "worksheet", targetFolder + "worksheets/sheet1.xml") +
                                 relationship("rId2", "styles", targetFolder + "styles.xml") +
                                 relationship("rId3", "sharedStrings", targetFolder + "sharedStrings.xml") +
                                 otherRelationships + "</" + q + "Relationships>";
        // Ids count within one relationships part only, so rId1 can be used again here for the
        // workbook itself.
        const std::string packageRels = "<" + q + "Relationships" + relDeclaration() + ">" +
                                        relationship("rId1", "officeDocument", wb) + "</" + q + "Relationships>";
        const std::string x = p;
        // Fills and cell formats are referred to by position. Cell format 1 takes fill 2, the
        // solid one, whose red stands in bgColor without any fgColor; cell format 2 takes number
        // format 14, a built-in date. Moving an entry would change what s="1" and s="2" in the
        // cells mean.
        const std::string styles =
            "<" + x + "styleSheet" + declaration() + "><" + x + "fills><" + x + "fill><" + x + "patternFill patternType=\"none\"/></" +
            x + "fill><" + x + "fill><" + x + "patternFill patternType=\"gray125\"/></" + x + "fill><" + x + "fill><" + x +
            "patternFill patternType=\"solid\"><" + x + "bgColor rgb=\"FFFF0000\"/></" + x + "patternFill></" + x + "fill></" + x +
            "fills><" + x + "cellStyleXfs count=\"1\"><" + x + "xf/></" + x + "cellStyleXfs><" + x + "cellXfs><" + x +
            "xf numFmtId=\"0\"/><" + x + "xf numFmtId=\"0\" fillId=\"2\"/><" + x + "xf numFmtId=\"14\"/></" + x + "cellXfs></" + x +
            "styleSheet>";
        // The single entry has index 0, the value that cell A1 holds with t="s".
        const std::string shared = "<" + x + "sst" + declaration() + "><" + x + "si><" + x + "t>Naam</" + x + "t></" + x + "si></" + x + "sst>";
        // The prefix is added in two steps. With "x:" the inner call turns "</c>" into "<x:/c>",
        // and the outer one turns that into "</x:c>". With an empty prefix both leave the text
        // alone. It works on every "<", so cell texts must not hold one, and dateCell must come
        // without a prefix.
        const std::string worksheet =
            "<" + x + "worksheet" + declaration() + "><" + x + "sheetData>" +
            replaced(replaced("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"str\" s=\"1\"><f>\"x\"</f><v>x</v></c></row>"
                              "<row r=\"2\"><c r=\"A2\"><v>42</v></c>" + dateCell + "</row>",
                              "<", "<" + x), "<" + x + "/", "</" + x) +
            "</" + x + "sheetData></" + x + "worksheet>";
        return testsupport::buildZip({
            {entryName("_rels/.rels"), encode(packageRels)},
            {entryName(wb), encode(workbook)},
            {entryName(folder + "_rels/" + name + ".rels"), encode(rels)},
            {entryName("xl/worksheets/sheet1.xml"), encode(worksheet)},
            {entryName("xl/styles.xml"), encode(styles)},
            {entryName("xl/sharedStrings.xml"), encode(shared)},
        });
    }
};

// Depends on the order of the alternatives in CellValue, as std::get throws when index and type
// disagree. Whole numbers and doubles stay apart in the text: 42 as an integer gives "42", as a
// double "42.000000".
std::string valueText(const CellValue& value) {
    switch (value.index()) {
    case 0: return "-";
    case 1: return std::string(std::get<spreadsheet::KeptText>(value).str());
    case 2: return std::to_string(std::get<std::int64_t>(value));
    case 3: return std::to_string(std::get<double>(value));
    default: return std::get<bool>(value) ? "true" : "false";
    }
}

// Every table by name, its cells and their backgrounds other than white.
std::string describeWorkbook(const std::string& bytes) {
    const auto decoder = spreadsheet::DecodedTables::decodeBytes(bytes);
    std::string out;
    // Tables are written in the order the decoder lists them, so a comparison checks the order of
    // the sheets too. A table without rows leaves just its name, as in "Macro1:; ".
    for (const auto& [name, table] : decoder->tables()) {
        out += name + ":";
        for (std::size_t r = 0; r < table->rows.size(); ++r) {
            out += " [";
            for (std::size_t c = 0; c < table->rows[r].size(); ++c) {
                if (c) out += ",";
                out += valueText(table->rows[r][c]);
                // Styles are read at the same row and column as the values, so both grids need the
                // same shape. A cell may have no style at all, hence the null check before its
                // background is used.
                const spreadsheet::CellStyle* style = table->styles[r][c];
                if (style != nullptr && style->background != "FFFFFFFF") out += "/" + style->background;
            }
            out += "]";
        }
        out += "; ";
    }
    return out;
}

// Widens each character with a zero byte, which is right for ASCII only. "<" becomes 00 3C in
// big-endian order and 3C 00 in little-endian order. `mark` decides whether a byte order mark goes
// in front.
std::string utf16(const std::string& ascii, bool bigEndian, bool mark) {
    std::string out = mark ? (bigEndian ? std::string("\xFE\xFF") : std::string("\xFF\xFE")) : std::string();
    for (const char c : ascii) {
        if (bigEndian) out += '\0';
        out += c;
        if (!bigEndian) out += '\0';
    }
    return out;
}

// Only B1 shows a colour, as its style 1 leads to the red fill. The date is expected as text with
// milliseconds, and 42 without decimals, so as an integer.
const std::string kUsualTables = "Data: [Naam,x/FFFF0000] [42,2023-06-23T00:00:00.000]; ";

// The baseline of the cases below: if the unchanged Writer does not give these tables, their
// failures say nothing about the variants.
TEST(OtherWriters, TheUsualFormReadsAsExpected) { EXPECT_EQ(describeWorkbook(Writer{}.bytes()), kUsualTables); }

struct WriterCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    std::function<void(Writer&)> change;
    // Set only by cases that add sheets; the others must give exactly the usual tables.
    std::string expected = kUsualTables;
};

class OtherWriters : public testing::TestWithParam<WriterCase> {};

TEST_P(OtherWriters, ReadAsTheUsualForm) {
    Writer writer;
    // Each case starts from a fresh Writer with the usual values, so a change names just what
    // differs and cannot leak into another case.
    GetParam().change(writer);
    EXPECT_EQ(describeWorkbook(writer.bytes()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Packages, OtherWriters,
    testing::Values(
        WriterCase{"PrefixedSpreadsheetML", [](Writer& w) { w.p = "x:"; }},
        WriterCase{"PrefixedRelationships", [](Writer& w) { w.q = "pr:"; }},
        WriterCase{"StrictNamespacesAndTypes",
                   [](Writer& w) {
                       w.main = kStrictMain;
                       w.rel = kStrictRel;
                   }},
        WriterCase{"StrictIsoDate",
                   [](Writer& w) {
                       w.main = kStrictMain;
                       w.rel = kStrictRel;
                       // The cell holds the date as ISO text instead of a day number, yet must
                       // give the same text as 45100 does, milliseconds included.
                       w.dateCell = "<c r=\"B2\" t=\"d\" s=\"2\"><v>2023-06-23T00:00:00</v></c>";
                   }},
        // Strict writes the double's moment with all its digits: the second it rounds to.
        WriterCase{"StrictIsoDateAHairBelowMidnight",
                   [](Writer& w) {
                       w.main = kStrictMain;
                       w.rel = kStrictRel;
                       // Rounding has to carry through minute, hour and day, from 22 June
                       // 23:59:59.9999998 to 23 June 00:00:00.000. Cutting the digits off would
                       // leave the date a day early.
                       w.dateCell = "<c r=\"B2\" t=\"d\" s=\"2\"><v>2023-06-22T23:59:59.99999979045242400</v></c>";
                   }},
        WriterCase{"StrictDateWithoutTime",
                   [](Writer& w) { w.dateCell = "<c r=\"B2\" t=\"d\"><v>2023-06-23</v></c>"; }},
        WriterCase{"WorkbookFoundThroughPackageRelationships",
                   [](Writer& w) {
                       // The relationships part moves along to "book/_rels/main.xml.rels", and
                       // "../xl/worksheets/sheet1.xml" has to be resolved from book/. No entry is
                       // left at xl/workbook.xml for a reader that expects it there.
                       w.workbookPath = "book/main.xml";
                       w.targetFolder = "../xl/";
                   }},
        WriterCase{"AbsoluteTargets", [](Writer& w) { w.targetFolder = "/xl/"; }},
        WriterCase{"BackslashesAndLetterCase",
                   [](Writer& w) {
                       // "xl/worksheets/sheet1.xml" is stored as "xl\workSheets\Sheet1.xml" while
                       // its target keeps the usual form, so finding it takes both slash and
                       // letter case matching. The workbook alone keeps its name; the next case
                       // changes that one.
                       w.entryName = [](const std::string& path) {
                           return path == "xl/workbook.xml" ? path : replaced(replaced(path, "/", "\\"), "sheet", "Sheet");
                       };
                   }},
        WriterCase{"WorkbookItselfInOtherLetterCase",
                   [](Writer& w) { w.entryName = [](const std::string& path) { return replaced(path, "xl/", "XL/"); }; }},
        WriterCase{"Utf16Parts",
                   [](Writer& w) {
                       w.encode = [](const std::string& xml) {
                           // Only the shared strings part contains "sst". It is written big-endian
                           // without a mark, the other parts little-endian with one, so a single
                           // workbook covers both forms and the byte order of the unmarked part
                           // has to be told from its first bytes.
                           const bool big = xml.find("sst") != std::string::npos;
                           return utf16("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + xml, big, !big);
                       };
                   }},
        WriterCase{"ChartAndDialogSheetsAreEmptySheetsInTheirPlace",
                   [](Writer& w) {
                       // The ids match the two relationships added below, whose targets have no
                       // entry in the zip. The sheets must therefore come out empty by the type of
                       // their relationship, without their parts being needed.
                       w.otherSheets = {"<sheet name=\"Grafiek\" sheetId=\"2\" r:id=\"rId7\"/>",
                                        "<sheet name=\"Dialoog\" sheetId=\"3\" r:id=\"rId8\"/>"};
                       w.otherRelationships = w.relationship("rId7", "chartsheet", "chartsheets/sheet1.xml") +
                                              w.relationship("rId8", "dialogsheet", "dialogsheets/sheet1.xml");
                   },
                   "Grafiek:; Dialoog:; " + kUsualTables},
        // An old macro or VBA sheet, very hidden, left without a part of its own.
        WriterCase{"SheetWithoutPartIsAnEmptySheetInItsPlace",
                   [](Writer& w) { w.otherSheets = {"<sheet name=\"Macro1\" sheetId=\"2\" state=\"veryHidden\" r:id=\"\"/>"}; },
                   "Macro1:; " + kUsualTables}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OtherWriters, ProgressCountsTheBytesTakenFromTheEntries) {
    Writer writer;
    // Letters in no order, so that the entry stays about as large compressed.
    std::string padding = "<!--";
    // A fixed start makes the same letters on every run. The unsigned arithmetic wraps by
    // definition, and the top eight bits choose the letter.
    std::uint32_t state = 12345;
    for (int i = 0; i < (3 << 20); ++i) {
        state = state * 1664525u + 1013904223u;
        // With letters alone the padding can never contain "--", which would end the XML comment
        // too early.
        padding += static_cast<char>('a' + (state >> 24) % 26);
    }
    padding += "-->";
    // Only the sheet's XML starts with "<worksheet", so it alone grows, by about three million
    // letters. A comment after the root element is still well-formed XML and adds no cells.
    writer.encode = [&](const std::string& xml) { return xml.find("<worksheet") == 0 ? xml + padding : xml; };
    std::string bytes = writer.bytes();
    std::vector<std::uint64_t> done;
    const auto decoder = spreadsheet::DecodedTables::decodeBytes(bytes, [&](std::uint64_t d, std::uint64_t total) {
        // The total is the size of the whole zip file, not that of the unpacked parts.
        EXPECT_EQ(total, bytes.size());
        done.push_back(d);
    });
    // Needed next to the order check, because an empty list counts as sorted. Equal values in a
    // row are allowed: progress may stand still but not go back.
    EXPECT_FALSE(done.empty());
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));
}

// ---- Refused with a reason of their own ----------------------------------------------------------

std::string compoundFile(const std::u16string& stream) {
    std::string bytes("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    // Together with the 8 signature bytes this fills the 512-byte header, so the names start at
    // offset 512.
    bytes.append(504, '\0');
    // Looping over the literal includes its closing zero, so this name ends itself. The loop over
    // `stream` does not, which is why two zero bytes are appended after it. Only the low byte of
    // each character is kept, so names must be ASCII.
    for (const char16_t c : u"Root Entry") bytes += {static_cast<char>(c), '\0'};
    for (const char16_t c : stream) bytes += {static_cast<char>(c), '\0'};
    bytes.append(2, '\0');
    return bytes;
}

TEST(OtherWriters, FilesThatAreNoPackageSayWhy) {
    struct Case {
        const char* name;
        std::string bytes;
        core::Reason reason;
    };
    // Encrypted with a password of its own: the default one does not open it.
    const std::string encrypted = testsupport::readFile(std::string(FIXTURES_DIR) + "/xlsx/encrypted_real_password.xlsx");
    for (const Case& c : {Case{"encrypted", encrypted, core::Reason::EncryptedWorkbook},
                          Case{"old Excel", compoundFile(u"Workbook"), core::Reason::LegacyExcelWorkbook},
                          Case{"Excel 5", compoundFile(u"Book"), core::Reason::LegacyExcelWorkbook},
                          Case{"a Word file", compoundFile(u"WordDocument"), core::Reason::NotAWorkbook},
                          Case{"no compound file", "plain text", core::Reason::NotAWorkbook}}) {
        // Caught by hand instead of with EXPECT_THROW, because the reason inside the error is what
        // differs: the message is the same for every case. An exception of another type escapes
        // and fails the test.
        try {
            spreadsheet::DecodedTables::decodeBytes(c.bytes);
            ADD_FAILURE() << c.name << " was read";
        } catch (const core::UnsupportedError& e) {
            EXPECT_EQ(e.message(), "Spreadsheet format unsupported") << c.name;
            EXPECT_EQ(e.reason(), c.reason) << c.name;
        }
    }
}

// An ODS content part of one sheet "Blad1" holding one text "a".
const std::string kOneCellContent =
    "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
    "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
    "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
    "<table:table table:name=\"Blad1\"><table:table-row><table:table-cell office:value-type=\"string\">"
    "<text:p>a</text:p></table:table-cell></table:table-row></table:table>"
    "</office:spreadsheet></office:body></office:document-content>";

// LibreOffice marks a document saved with a password in the manifest: each encrypted entry carries
// its encryption data. fixtures/ods/password_protected.ods is briefing_libreoffice.ods stored by
// LibreOffice Calc 7.4 with the password "geheim" (fixtures/ods/make_password_protected.py).
TEST(OtherWriters, PasswordProtectedOdsSaysWhy) {
    const std::string protectedFile = [] {
        std::ifstream in(std::string(FIXTURES_DIR) + "/ods/password_protected.ods", std::ios::binary);
        // A file that cannot be opened gives an empty string here, which the assertion below
        // reports before any case runs. Binary mode keeps the bytes unchanged on Windows.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    ASSERT_FALSE(protectedFile.empty());
    const std::string content = kOneCellContent;
    // The values are mere fillers, and content.xml is stored as plain XML in the built packages. A
    // refusal can thus come only from the presence of this element in the manifest.
    const std::string encryption =
        "<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\" manifest:checksum=\"x\">"
        "<manifest:algorithm manifest:algorithm-name=\"Blowfish CFB\" manifest:initialisation-vector=\"x\"/>"
        "</manifest:encryption-data>";
    // Puts the encryption data in the entry whose path is given. An empty path matches neither
    // entry, which gives a manifest with nothing encrypted. The thumbnail is listed here but never
    // stored.
    const auto manifest = [&](const std::string& encryptedPath) {
        std::string xml = "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                          "<manifest:file-entry manifest:full-path=\"/\" "
                          "manifest:media-type=\"application/vnd.oasis.opendocument.spreadsheet\"/>";
        for (const char* path : {"content.xml", "Thumbnails/thumbnail.png"})
            xml += std::string("<manifest:file-entry manifest:full-path=\"") + path + "\" manifest:media-type=\"text/xml\">" +
                   (path == encryptedPath ? encryption : "") + "</manifest:file-entry>";
        return xml + "</manifest:manifest>";
    };
    const auto package = [&](bool mimetype, const std::string& encryptedPath) {
        std::vector<ZipEntry> entries;
        // Put first, where an ODF package keeps it. Leaving it out checks that the encryption is
        // also noticed when the kind of file must come from the manifest.
        if (mimetype) entries.push_back({"mimetype", "application/vnd.oasis.opendocument.spreadsheet"});
        entries.push_back({"META-INF/manifest.xml", manifest(encryptedPath)});
        entries.push_back({"content.xml", content});
        return testsupport::buildZip(entries);
    };
    struct Case {
        const char* name;
        std::string bytes;
        bool encrypted;
    };
    for (const Case& c : {Case{"saved by LibreOffice with a password", protectedFile, true},
                          Case{"content encrypted", package(true, "content.xml"), true},
                          Case{"content encrypted, no mimetype", package(false, "content.xml"), true},
                          // The sheets can still be read: nothing changes for such a file.
                          Case{"only the thumbnail encrypted", package(true, "Thumbnails/thumbnail.png"), false},
                          Case{"nothing encrypted", package(true, ""), false}}) {
        SCOPED_TRACE(c.name);
        // A package whose content.xml is not marked must decode as usual, so it is compared here
        // and skips the check for a refusal.
        if (!c.encrypted) {
            EXPECT_EQ(describeWorkbook(c.bytes), "Blad1: [a]; ");
            continue;
        }
        try {
            spreadsheet::DecodedTables::decodeBytes(c.bytes);
            ADD_FAILURE() << "was read";
        } catch (const core::UnsupportedError& e) {
            // As a password-protected XLSX is refused.
            EXPECT_EQ(e.message(), "Spreadsheet format unsupported");
            EXPECT_EQ(e.reason(), core::Reason::EncryptedWorkbook);
        }
    }
}

// ---- ODS without "mimetype" ---------------------------------------------------------------------

TEST(OtherWriters, OdsIsToldByItsManifestWithoutMimetype) {
    const std::string content = kOneCellContent;
    // The prefix is m instead of the usual manifest, so the entries have to be recognised by
    // namespace. The media type of the "/" entry stands for the package as a whole and is all that
    // differs between the two checks below.
    const auto manifest = [](const std::string& mediaType) {
        return "<m:manifest xmlns:m=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
               "<m:file-entry m:full-path=\"/\" m:media-type=\"" + mediaType + "\"/>"
               "<m:file-entry m:full-path=\"content.xml\" m:media-type=\"text/xml\"/></m:manifest>";
    };
    EXPECT_EQ(describeWorkbook(testsupport::buildZip({{"META-INF/manifest.xml",
                                                       manifest("application/vnd.oasis.opendocument.spreadsheet")},
                                                      {"content.xml", content}})),
              "Blad1: [a]; ");
    // A text document's manifest keeps the package refused.
    EXPECT_THROW(spreadsheet::DecodedTables::decodeBytes(testsupport::buildZip(
                     {{"META-INF/manifest.xml", manifest("application/vnd.oasis.opendocument.text")}, {"content.xml", content}})),
                 core::UnsupportedError);
}

}  // namespace
