#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decoder/impl/xlsx_styles.hpp"
#include "decoder/spreadsheet_decoder.hpp"
#include "xml/pull_reader.hpp"

namespace spreadsheet {

// ECMA-376 transitional identifiers, compared as whole texts.
inline constexpr std::string_view kRelationshipsNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr std::string_view kStylesRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";
inline constexpr std::string_view kWorksheetRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet";
inline constexpr std::string_view kSharedStringsRelationshipType =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings";
// Excel's "Strict Open XML" saves use the ISO identifiers; they mean the same.
inline constexpr std::string_view kStrictRelationshipsNamespace = "http://purl.oclc.org/ooxml/officeDocument/relationships";
inline constexpr std::string_view kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr std::string_view kStrictMainNamespace = "http://purl.oclc.org/ooxml/spreadsheetml/main";
inline constexpr std::string_view kPackageRelationshipsNamespace =
    "http://schemas.openxmlformats.org/package/2006/relationships";

// What a relationship's type names, transitional and Strict alike.
enum class RelationshipKind { Other, Worksheet, Styles, SharedStrings, OfficeDocument, OtherSheet };
RelationshipKind relationshipKind(std::string_view type);

// "dir/a/../b.xml" -> "dir/b.xml": a relationship target resolved against the folder of its
// source part ("" for the package root; a target starting with "/" is from the root).
std::string resolvePartName(std::string_view sourceFolder, std::string_view target);

// What the cell rules need of one "c" element of a worksheet, collected while the worksheet is
// read as a stream: its attributes, whether it has any child node, and the text of the element
// its type reads (the first direct child "v", or for inline strings the first "t" below it).
struct XlsxCell {
    std::optional<std::string_view> r;
    std::optional<std::string_view> t;
    std::optional<std::string_view> s;
    bool hasChildNodes = false;
    bool hasValueElement = false;
    bool hasFormula = false;  // a direct child "f"
    std::string_view value;  // _parseValue of that element
};

// Office Open XML workbooks (XLSX, XLSM), decoded in fixed steps in the constructor: the
// relationships, the style tables, the shared strings, then every sheet. Every part but the
// styles is streamed.
class XlsxDecoder : public SpreadsheetDecoder {
public:
    explicit XlsxDecoder(std::unique_ptr<ZipArchive> archive);

    // The workbook part: "xl/workbook.xml" as office suites write it, else the target of the
    // package's officeDocument relationship, else "xl/workbook.xml" in another letter case or
    // with backslashes. Empty when the package has none (then it is no workbook).
    static std::optional<std::string> workbookPart(const ZipArchive& archive);

    // The tables read before the sheets, in the order of their parts: the number-format id of
    // each cell format, the custom format codes, the indexed palette, each pattern fill's
    // background, each cell format's colours, and the shared strings.
    const std::vector<std::int64_t>& numFormats() const { return _styles.numFormats; }
    const std::unordered_map<std::int64_t, std::string>& numFormatCodes() const { return _styles.numFormatCodes; }
    const std::vector<std::string>& colors() const { return _styles.colors; }
    const std::vector<std::string>& patternFillBackgrounds() const { return _styles.patternFillBackgrounds; }
    const std::vector<CellStyle>& cellStyles() const { return _styles.cellStyles; }
    const std::vector<Text>& sharedStrings() const { return _sharedStrings; }

    // Date and time forms of a serial number: civil arithmetic from 1899-12-30T00:00 (date) or
    // 0000-01-01T00:00 (time of day), the same in every time zone. The milliseconds are
    // ((m x 24) x 3600) x 1000, in integers for an integer text and in doubles otherwise,
    // truncated toward zero (so 0.7 is 16:47:59). RangeError when the moment is out of range.
    static std::string dateText(std::string_view x);
    static std::string timeText(std::string_view x);

private:
    void _parseRelations();
    void _parseSharedStrings();
    struct SharedStringsReading;
    // One shared string: the texts of its "t" elements joined without a separator.
    static std::string _parseSharedString(std::span<const std::string_view> runs);
    void _parseContent();
    // A "sheet" element of the workbook part: its name and its relationship id.
    struct SheetEntry {
        std::optional<std::string> name;
        std::optional<std::string> id;
    };
    void _parseTable(const SheetEntry& sheet);
    struct WorksheetReading;
    void _parseRows(xml::PullReader& reader, const std::string& path, SpreadsheetTable& table);
    // Returns the row's number.
    std::int64_t _parseRow(std::optional<std::string_view> r, const std::string& path, SpreadsheetTable& table,
                   ValueRow& values, StyleEntryRow& styles);
    // Returns the cell's column (from 1).
    std::int64_t _parseCell(const XlsxCell& c, const std::string& path, SpreadsheetTable& table, ValueRow& values,
                            StyleEntryRow& styles);
    std::int64_t _getRowNumber(std::optional<std::string_view> r, const std::string& path) const;
    std::int64_t _getCellNumber(const XlsxCell& c, const std::string& path) const;
    CellValue _numberValue(const XlsxCell& c);
    // The date text of a moment, kept once per distinct moment.
    Text _dateText(std::int64_t micros);

    XlsxStyles _styles;
    std::vector<Text> _sharedStrings;
    std::unordered_map<std::string, std::string> _worksheetTargets;
    std::optional<std::string> _stylesTarget;
    std::optional<std::string> _sharedStringsTarget;
    // Chart, dialog and macro sheets: sheets without cells, kept in their place.
    std::unordered_map<std::string, bool> _otherSheetIds;
    std::string _workbookPath = "xl/workbook.xml";
    std::string _workbookFolder = "xl/";
    // A relationship target of the workbook part as a part name.
    std::string _targetPath(std::string_view target) const;

    // How a numeric cell reads under each cell format (same positions as _numFormats).
    enum class NumberForm : std::uint8_t { Number, OneDecimal, Text, Date, Time };
    std::vector<NumberForm> _numberForms;
    std::int64_t _cellsInTable = 0;
    // Which worksheet each sheet's table was read from, and the sheet that holds each one read;
    // the first worksheet read in each stored form.
    std::unordered_map<std::string, std::string> _pathOfSheet;
    std::unordered_map<std::string, std::string> _sheetOfPath;
    std::unordered_map<std::string, std::string> _firstPathOfForm;
    // The sheet holding a table read from this worksheet or from one with the same stored bytes.
    const std::string* _sheetWithSameWorksheet(const std::string& path, const std::optional<std::string>& form) const;
    // Converted date texts by their moment in microseconds, time texts by their second of the day.
    std::unordered_map<std::int64_t, Text> _dateTexts;
    std::vector<Text> _timeTexts;  // kSecondsPerDay slots once a time was read
    static constexpr std::size_t kSecondsPerDay = 86'400;
};

}  // namespace spreadsheet
