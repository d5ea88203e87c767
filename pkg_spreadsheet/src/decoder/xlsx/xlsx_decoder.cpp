#include "decoder/xlsx/xlsx_decoder.hpp"

#include "decoder/xlsx/xlsx_common.hpp"
#include "decoder/xlsx/xlsx_shared_strings.hpp"
#include "decoder/xlsx/xlsx_worksheet.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/text.hpp"
#include "xml/namespace_scope.hpp"
#include "xml/prefix_folding.hpp"
#include "xml/pull_reader.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/limit_error.hpp"

namespace spreadsheet {
namespace {

using xlsx::copied;
using xlsx::required;

using Token = xml::PullReader::Token;

// Calls fn() for every start element while reading the whole part.
template <class Fn>
void forEachStartElement(xml::PullReader& reader, Fn&& fn) {
    xml::readWhole(reader, [&](Token token) {
        if (token == Token::StartElement) fn();
    });
}

// Names with a package relationships prefix seen as the unprefixed ones.
xml::PrefixFolding relationshipNames() { return xml::PrefixFolding{kPackageRelationshipsNamespace}; }

// The relationships part of a part: "xl/workbook.xml" -> "xl/_rels/workbook.xml.rels".
std::string relationshipsPartOf(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    return std::string(part.substr(0, nameStart)) + "_rels/" + std::string(part.substr(nameStart)) + ".rels";
}

std::string folderOf(std::string_view part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(part.substr(0, slash + 1));
}

// Every relationship of a streamed relationships part: fn(type, target, id).
template <class Fn>
void forEachRelationship(xml::PullReader& reader, Fn&& fn) {
    xml::PrefixFolding names = relationshipNames();
    forEachStartElement(reader, [&] {
        if (names.startElement(reader) != "Relationship") return;
        fn(reader.attribute("Type"), reader.attribute("Target"), reader.attribute("Id"));
    });
}

}  // namespace

RelationshipKind relationshipKind(std::string_view type) {
    constexpr std::string_view kPrefixes[] = {
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
        "http://purl.oclc.org/ooxml/officeDocument/relationships/",
        "http://schemas.microsoft.com/office/2006/relationships/",
    };
    for (std::size_t i = 0; i < std::size(kPrefixes); ++i) {
        if (!type.starts_with(kPrefixes[i])) continue;
        const std::string_view name = type.substr(kPrefixes[i].size());
        if (i < 2 && name == "worksheet") return RelationshipKind::Worksheet;
        if (i < 2 && name == "styles") return RelationshipKind::Styles;
        if (i < 2 && name == "sharedStrings") return RelationshipKind::SharedStrings;
        if (i < 2 && name == "officeDocument") return RelationshipKind::OfficeDocument;
        if (name == "chartsheet" || name == "dialogsheet" || name == "xlMacrosheet" || name == "xlIntlMacrosheet")
            return RelationshipKind::OtherSheet;
    }
    return RelationshipKind::Other;
}

std::string resolvePartName(std::string_view sourceFolder, std::string_view target) {
    std::string joined = !target.empty() && (target[0] == '/' || target[0] == '\\')
                             ? std::string(target.substr(1))
                             : std::string(sourceFolder) + std::string(target);
    for (char& c : joined)
        if (c == '\\') c = '/';
    std::vector<std::string_view> segments;
    std::string_view rest = joined;
    for (;;) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (segment == "..") {
            if (!segments.empty()) segments.pop_back();
        } else if (segment != ".") {
            segments.push_back(segment);
        }
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    std::string resolved;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i > 0) resolved += '/';
        resolved += segments[i];
    }
    return resolved;
}

std::optional<std::string> XlsxDecoder::workbookPart(const ZipArchive& archive) {
    constexpr std::string_view kUsual = "xl/workbook.xml";
    if (archive.has(kUsual)) return std::string(kUsual);
    std::optional<std::string> target;
    // A package whose relationships cannot be read is no workbook, as before they were read.
    try {
        if (const auto rels = streamPart(archive, "_rels/.rels"))
            forEachRelationship(*rels, [&](auto type, auto relTarget, auto) {
                if (!target && type && relTarget && relationshipKind(*type) == RelationshipKind::OfficeDocument)
                    target = resolvePartName("", *relTarget);
            });
    } catch (const core::Error&) {
        target.reset();
    }
    if (target)
        if (std::optional<std::string> part = archive.findPart(*target)) return part;
    return archive.findPart(kUsual);
}

std::string XlsxDecoder::_targetPath(std::string_view target) const {
    // The form read before relative parts were resolved, kept where it names an entry.
    std::string usual = !target.empty() && target[0] == '/' ? std::string(target.substr(1)) : _workbookFolder + std::string(target);
    if (_archive->has(usual)) return usual;
    return resolvePartName(_workbookFolder, target);
}

XlsxDecoder::XlsxDecoder(std::unique_ptr<ZipArchive> archive, TableRows& rows, const Limits& limits)
    : SpreadsheetDecoder(std::move(archive), rows, limits) {
    if (std::optional<std::string> workbook = workbookPart(*_archive)) {
        // Its entry may be written with backslashes; as a part name it has slashes.
        _workbookPath = resolvePartName("", *workbook);
        _workbookFolder = folderOf(_workbookPath);
    }
    _parseRelations();
    // The styles part is streamed like every other part, though its tables are kept whole:
    // it is bounded as a part read whole would be.
    std::unique_ptr<xml::PullReader> stylesPart;
    if (_stylesTarget) stylesPart = _streamPart(_targetPath(*_stylesTarget), limits::kMaxWholePartBytes.value);
    _styles = XlsxStyles::read(stylesPart.get());
    stylesPart.reset();
    _rows.keepStyles(_styles.cellStyles);
    if (_sharedStringsTarget) {
        const std::string path = _targetPath(*_sharedStringsTarget);
        if (const auto reader = _streamPart(path)) _sharedStrings = readXlsxSharedStrings(*reader, path, _texts, _budget);
    }
    _cells = std::make_unique<XlsxCellValues>(_styles, _sharedStrings, _texts, _madeTexts);
    _parseContent();
}

// The workbook's relationships: every "Relationship" element, at any depth.
void XlsxDecoder::_parseRelations() {
    const auto reader = _streamPart(relationshipsPartOf(_workbookPath));
    if (!reader) return;
    forEachRelationship(*reader, [&](auto type, auto target, auto id) {
        switch (type ? relationshipKind(*type) : RelationshipKind::Other) {
        case RelationshipKind::Styles: _stylesTarget = copied(target); break;
        case RelationshipKind::Worksheet:
            _worksheetTargets[std::string(required(id, "Id", "Relationship"))] =
                std::string(required(target, "Target", "Relationship"));
            break;
        case RelationshipKind::SharedStrings: _sharedStringsTarget = copied(target); break;
        case RelationshipKind::OtherSheet:
            if (id) _otherSheetIds[std::string(*id)] = true;
            break;
        case RelationshipKind::OfficeDocument:
        case RelationshipKind::Other: break;
        }
    });
}

// One table per "sheet" element of the workbook part, in document order.
void XlsxDecoder::_parseContent() {
    // Every "sheet" element at any depth, in document order; the workbook part is read whole
    // (and so proved well formed) before the first sheet is decoded.
    const auto reader = _streamPart(_workbookPath);
    if (!reader) throw core::FormatError(std::string(messages::kNoRootElement));
    std::vector<SheetEntry> sheets;
    std::optional<bool> date1904;  // from the first "workbookPr"
    xml::NamespaceScope scope;
    xml::PrefixFolding names = xlsx::spreadsheetNames();
    for (;;) {
        const Token token = reader->next();
        if (token == Token::End) break;
        if (token == Token::EndElement) scope.endElement();
        if (token != Token::StartElement) continue;
        scope.startElement(*reader);
        const std::string_view name = names.startElement(*reader);
        if (name == "workbookPr" && !date1904) {
            const std::string flag = core::trim(reader->attribute("date1904").value_or(""));
            date1904 = flag == "1" || flag == "true";
        }
        if (name == "sheet") {
            // Counted as they are listed, before the list itself grows past the limit.
            _budget.addSheet("sheet entry " + std::to_string(sheets.size() + 1), _workbookPath);
            auto id = scope.attribute(*reader, "id", kRelationshipsNamespace);
            if (!id) id = scope.attribute(*reader, "id", kStrictRelationshipsNamespace);
            sheets.push_back({copied(reader->attribute("name")), copied(id)});
        }
    }
    _cells->useDateSystem(date1904.value_or(false) ? DateSystem::From1904 : DateSystem::From1900);
    for (const SheetEntry& sheet : sheets) _parseTable(sheet);
}

void XlsxDecoder::_parseTable(const SheetEntry& sheet) {
    const std::string name = core::trim(required(sheet.name, "name", "sheet"));
    const std::string_view id = required(sheet.id, "r:id", "sheet");
    const auto target = _worksheetTargets.find(std::string(id));
    if (target == _worksheetTargets.end()) {
        if (_otherSheetIds.contains(std::string(id)) || core::trimView(id).empty()) {
            // A chart, dialog or macro sheet holds no cells: an empty sheet in its place. So does
            // a sheet without a part of its own (r:id="", left by old macro and VBA sheets).
            _sharing.holdsNoWorksheet(name);
            _endTable(_rows.begin(name), TableExtent{}, 0, name);
            _extents[name] = TableExtent{};
            return;
        }
        throw core::MissingValueError(messages::noWorksheetRelationship(id));
    }
    const std::string path = _partName(_targetPath(target->second));
    // A copy of a table read already counts against the cell budget like any other table.
    const std::optional<std::string> form = _archive->storedForm(path);
    if (const std::string* source = _sharing.sheetWithSameWorksheet(path, form)) {
        const TableExtent original = _extents.at(*source);
        _budget.addCells(original.maxRows * original.maxCols, path, path);  // as if it were read again
        _rows.copy(name, *source);
        _extents[name] = original;
        _sharing.shownAgain(name, path);
        return;
    }
    _sharing.holdsNoWorksheet(name);
    const TableRows::TableId table = _rows.begin(name);
    TableExtent extent;
    std::int64_t countedCells = 0;
    {
        const auto reader = _streamPart(path);
        if (!reader) throw core::FormatError(std::string(messages::kNoRootElement));
        countedCells = XlsxWorksheetReader(*_cells, _budget).read(*reader, path, _rows, table, extent);
    }
    if (extent.maxRows * extent.maxCols > limits::kMaxCells.value)
        throw limitError(messages::worksheetTooLarge(path, extent.maxRows, extent.maxCols, limits::kMaxCells.value),
                         limits::kMaxCells, extent.maxRows * extent.maxCols, path);
    _endTable(table, extent, countedCells, path, path);
    _extents[name] = extent;
    _sharing.readFrom(name, path, form);
}

}  // namespace spreadsheet
