#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "decoder/xlsx/worksheet_sharing.hpp"
#include "decoder/xlsx/xlsx_cell_values.hpp"
#include "decoder/xlsx/xlsx_names.hpp"
#include "decoder/xlsx/xlsx_styles.hpp"
#include "decoder/spreadsheet_decoder.hpp"
#include "xml/pull_reader.hpp"

namespace spreadsheet {

// What a relationship's type names, transitional and Strict alike.
enum class RelationshipKind { Other, Worksheet, Styles, SharedStrings, OfficeDocument, OtherSheet };
RelationshipKind relationshipKind(std::string_view type);

// "dir/a/../b.xml" -> "dir/b.xml": a relationship target resolved against the folder of its
// source part ("" for the package root; a target starting with "/" is from the root).
std::string resolvePartName(std::string_view sourceFolder, std::string_view target);

// Office Open XML workbooks (XLSX, XLSM), decoded in fixed steps in the constructor: the
// relationships, the style tables, the shared strings, then every sheet, each part streamed by
// its own reader (XlsxStyles, readXlsxSharedStrings, XlsxWorksheetReader with XlsxCellValues).
class XlsxDecoder : public SpreadsheetDecoder {
public:
    XlsxDecoder(std::unique_ptr<ZipArchive> archive, TableRows& rows, const Limits& limits = {});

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
    const CellStyles& cellStyles() const { return *_styles.cellStyles; }
    const std::vector<KeptText>& sharedStrings() const { return _sharedStrings; }

private:
    void _parseRelations();
    void _parseContent();
    // A "sheet" element of the workbook part: its name and its relationship id.
    struct SheetEntry {
        std::optional<std::string> name;
        std::optional<std::string> id;
    };
    void _parseTable(const SheetEntry& sheet);
    // A relationship target of the workbook part as a part name.
    std::string _targetPath(std::string_view target) const;

    std::string _workbookPath = "xl/workbook.xml";
    std::string _workbookFolder = "xl/";
    // The workbook's relationships: worksheets by id, the styles and shared strings parts.
    std::unordered_map<std::string, std::string> _worksheetTargets;
    std::optional<std::string> _stylesTarget;
    std::optional<std::string> _sharedStringsTarget;
    // Chart, dialog and macro sheets: sheets without cells, kept in their place.
    std::unordered_map<std::string, bool> _otherSheetIds;

    XlsxStyles _styles;
    std::vector<KeptText> _sharedStrings;
    std::unique_ptr<XlsxCellValues> _cells;  // once the tables it reads from are complete
    WorksheetSharing _sharing{*_archive};
    // How far each sheet's table reaches, for a sheet showing the same worksheet again.
    std::unordered_map<std::string, TableExtent> _extents;
};

}  // namespace spreadsheet
