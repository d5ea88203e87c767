#include "decoder/impl/xlsx_decoder.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>

#include "decoder/impl/xlsx_xml_reader.hpp"
#include "pkg_core/date_time.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/numbers.hpp"
#include "pkg_core/string_extension.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"

namespace spreadsheet {
namespace {

constexpr const char* kNull = "null";
constexpr const char* kWhite = "FFFFFFFF";
constexpr const char* kBlack = "FF000000";

std::string attributeOr(pugi::xml_node element, const char* name, const char* fallback) {
    const auto value = xml::attribute(element, name);
    return value ? std::string(*value) : std::string(fallback);
}

std::string_view required(std::optional<std::string_view> value, const char* attribute, const char* element) {
    if (!value)
        throw core::MissingValueError(std::string("Missing attribute \"") + attribute + "\" of element \"" + element +
                                      "\"");
    return *value;
}

[[noreturn]] void throwNoElement() { throw core::StateError(std::string(messages::kNoElement)); }

[[noreturn]] void throwIndex(const char* what, std::int64_t index, std::size_t length) {
    throw core::RangeError(std::string(what) + " index out of range: index should be less than " +
                           std::to_string(length) + ": " + std::to_string(index));
}

// One text node of _parseValue: "\r\n" becomes "\n".
bool needsNewLineFix(std::string_view text) { return text.find('\r') != std::string_view::npos; }

// _parseValue while streaming: the text nodes of one element joined, each with "\r\n" made
// "\n". Most elements have one plain text node, which stays a view into the part's text.
class ValueText {
public:
    void reset() {
        _view = {};
        _owned.clear();
        _usingOwned = false;
    }
    void add(std::string_view piece) {
        if (!_usingOwned && _view.empty() && !needsNewLineFix(piece)) {
            _view = piece;
            return;
        }
        if (!_usingOwned) {
            _owned.assign(_view);
            _usingOwned = true;
        }
        if (needsNewLineFix(piece))
            _owned += core::replaceAll(piece, "\r\n", "\n");
        else
            _owned += piece;
    }
    std::string_view view() const { return _usingOwned ? std::string_view(_owned) : _view; }

private:
    std::string_view _view;
    std::string _owned;
    bool _usingOwned = false;
};

constexpr std::int64_t kMillisPerDay = 86'400'000;

// ((m x 24) x 3600) x 1000 milliseconds, truncated toward zero.
std::int64_t serialMillis(std::string_view x) {
    const core::Number m = core::parseNum(x);
    if (const auto* i = std::get_if<std::int64_t>(&m)) {
        std::int64_t ms = 0;
        if (__builtin_mul_overflow(*i, kMillisPerDay, &ms))
            throw core::RangeError("Date or time out of range: " + std::string(x));
        return ms;
    }
    const double d = ((std::get<double>(m) * 24) * 3600) * 1000;
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        throw core::RangeError("Date or time out of range: " + std::string(x));
    return static_cast<std::int64_t>(d);  // truncates toward zero
}

std::int64_t momentMicros(std::int64_t baseYear, unsigned baseMonth, unsigned baseDay, std::string_view x) {
    const std::int64_t base = *core::civilToMicros(baseYear, baseMonth, baseDay, 0, 0, 0, 0);
    const __int128 micros = static_cast<__int128>(base) + static_cast<__int128>(serialMillis(x)) * 1000;
    if (micros > core::kMaxDateTimeMicros || micros < -core::kMaxDateTimeMicros)
        throw core::RangeError("Date or time out of range: " + std::string(x));
    return static_cast<std::int64_t>(micros);
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

const std::vector<std::string>& XlsxDecoder::defaultPalette() {
    static const std::vector<std::string> palette = {
        "FF000000", "FFFFFFFF", "FFFF0000", "FF00FF00", "FF0000FF", "FFFFFF00", "FFFF00FF", "FF00FFFF",
        "FF000000", "FFFFFFFF", "FFFF0000", "FF00FF00", "FF0000FF", "FFFFFF00", "FFFF00FF", "FF00FFFF",
        "FF800000", "FF008000", "FF000080", "FF808000", "FF800080", "FF008080", "FFC0C0C0", "FF808080",
        "FF9999FF", "FF993366", "FFFFFFCC", "FFCCFFFF", "FF660066", "FFFF8080", "FF0066CC", "FFCCCCFF",
        "FF000080", "FFFF00FF", "FFFFFF00", "FF00FFFF", "FF800080", "FF800000", "FF008080", "FF0000FF",
        "FF00CCFF", "FFCCFFFF", "FFCCFFCC", "FFFFFF99", "FF99CCFF", "FFFF99CC", "FFCC99FF", "FFFFCC99",
        "FF3366FF", "FF33CCCC", "FF99CC00", "FFFFCC00", "FFFF9900", "FFFF6600", "FF666699", "FF969696",
        "FF003366", "FF339966", "FF003300", "FF333300", "FF993300", "FF993366", "FF333399", "FF333333",
    };
    return palette;
}

XlsxDecoder::XlsxDecoder(std::unique_ptr<ZipArchive> archive) : SpreadsheetDecoder(std::move(archive)) {
    _parseRelations();
    _parseFormattingIndexes();
    _parseNumberFormatting();
    _parseColors();
    _parsePatternFills();
    _parseCellStyleDefinitions();
    _stylesDocument.reset();  // not needed past the style tables
    _parseSharedStrings();
    _parseContent();
}

std::optional<std::string> XlsxDecoder::_readText(const std::string& path) const {
    std::optional<std::string> text = _archive->read(path);
    if (text) core::requireUtf8(*text);
    return text;
}

std::unique_ptr<xml::Document> XlsxDecoder::_readPart(const std::string& path) const {
    std::optional<std::string> text = _readText(path);
    if (!text) return nullptr;
    return xml::parse(std::move(*text));
}

const xml::Document* XlsxDecoder::_styles() {
    if (!_stylesRead) {
        _stylesRead = true;
        if (_stylesTarget) _stylesDocument = _readPart("xl/" + *_stylesTarget);
    }
    return _stylesDocument.get();
}

// Step 1: the workbook's relationships.
void XlsxDecoder::_parseRelations() {
    const auto document = _readPart("xl/_rels/workbook.xml.rels");
    if (!document) return;
    xml::forEachDescendant(document->doc, "Relationship", [&](pugi::xml_node relationship) {
        const auto target = xml::attribute(relationship, "Target");
        const auto type = xml::attribute(relationship, "Type");
        if (type == kStylesRelationshipType) {
            _stylesTarget = target ? std::optional<std::string>(std::string(*target)) : std::nullopt;
        } else if (type == kWorksheetRelationshipType) {
            const std::string_view id = required(xml::attribute(relationship, "Id"), "Id", "Relationship");
            _worksheetTargets[std::string(id)] = std::string(required(target, "Target", "Relationship"));
        } else if (type == kSharedStringsRelationshipType) {
            _sharedStringsTarget = target ? std::optional<std::string>(std::string(*target)) : std::nullopt;
        }
    });
}

// Step 2: the number-format id of every cell format.
void XlsxDecoder::_parseFormattingIndexes() {
    const xml::Document* styles = _styles();
    if (styles == nullptr) return;
    const pugi::xml_node cellXfs = xml::firstDescendant(styles->doc, "cellXfs");
    if (!cellXfs) throwNoElement();
    for (pugi::xml_node xf = xml::firstChild(cellXfs, "xf"); xf; xf = xf.next_sibling()) {
        if (xf.type() != pugi::node_element || std::strcmp(xf.name(), "xf") != 0) continue;
        const auto id = xml::attribute(xf, "numFmtId");
        _numFormats.push_back(id ? core::parseInt(*id) : 0);
    }
}

// Step 3: the custom number-format codes.
void XlsxDecoder::_parseNumberFormatting() {
    const xml::Document* styles = _styles();
    if (styles == nullptr) return;
    const pugi::xml_node numFmts = xml::firstDescendant(styles->doc, "numFmts");
    if (!numFmts) return;
    for (pugi::xml_node numFmt = numFmts.first_child(); numFmt; numFmt = numFmt.next_sibling()) {
        if (numFmt.type() != pugi::node_element || std::strcmp(numFmt.name(), "numFmt") != 0) continue;
        const auto id = xml::attribute(numFmt, "numFmtId");
        if (!id) continue;
        _numFormatCodes[core::parseInt(*id)] = attributeOr(numFmt, "formatCode", kNull);
    }
}

// Step 4: the indexed palette, custom colours after the defaults unless there are 64 or more.
void XlsxDecoder::_parseColors() {
    std::vector<std::string> custom;
    if (const xml::Document* styles = _styles()) {
        if (const pugi::xml_node indexed = xml::firstDescendant(styles->doc, "indexedColors")) {
            for (pugi::xml_node rgb = indexed.first_child(); rgb; rgb = rgb.next_sibling())
                if (rgb.type() == pugi::node_element && std::strcmp(rgb.name(), "rgbColor") == 0)
                    custom.push_back(attributeOr(rgb, "rgb", kNull));
        }
    }
    if (custom.size() >= 64) {
        _colors = std::move(custom);
        return;
    }
    _colors = defaultPalette();
    _colors.insert(_colors.end(), custom.begin(), custom.end());
}

std::string_view XlsxDecoder::_bgColor(pugi::xml_node bgColor) const {
    const auto rgb = xml::attribute(bgColor, "rgb");
    const auto indexed = xml::attribute(bgColor, "indexed");
    const std::string_view rgbText = rgb ? *rgb : std::string_view(kNull);
    const std::string_view indexedText = indexed ? *indexed : std::string_view(kNull);
    if (rgbText != kNull || indexedText == kNull) return rgbText;
    const std::int64_t position = core::tryParseInt(indexedText).value_or(-1);
    if (position >= 0 && position < static_cast<std::int64_t>(_colors.size()))
        return _colors[static_cast<std::size_t>(position)];
    return indexedText;
}

// Step 5: the background colour of every pattern fill, in document order.
void XlsxDecoder::_parsePatternFills() {
    const xml::Document* styles = _styles();
    if (styles == nullptr) return;
    xml::forEachDescendant(styles->doc, "patternFill", [&](pugi::xml_node fill) {
        if (!fill.first_child()) {
            _patternFillBackgrounds.push_back(attributeOr(fill, "patternType", kNull));
            return;
        }
        for (pugi::xml_node child = fill.first_child(); child; child = child.next_sibling())
            if (child.type() == pugi::node_element && std::strcmp(child.name(), "bgColor") == 0)
                _patternFillBackgrounds.emplace_back(_bgColor(child));
    });
}

std::int64_t XlsxDecoder::_getColorIndex(pugi::xml_node xf) {
    const auto fillId = xml::attribute(xf, "fillId");
    if (!fillId) return 0;
    const std::string text = core::trim(*fillId);
    if (const auto value = core::tryParseInt(text)) return *value;
    return core::toLowerCase(text) == "true" ? 1 : 0;
}

// Step 6: the colours of every cell format.
void XlsxDecoder::_parseCellStyleDefinitions() {
    const xml::Document* styles = _styles();
    if (styles == nullptr) return;
    if (!xml::firstDescendant(styles->doc, "cellStyleXfs")) return;
    const pugi::xml_node cellXfs = xml::firstDescendant(styles->doc, "cellXfs");
    if (!cellXfs) throwNoElement();  // step 2 has failed already in this case
    for (pugi::xml_node xf = cellXfs.first_child(); xf; xf = xf.next_sibling()) {
        if (xf.type() != pugi::node_element || std::strcmp(xf.name(), "xf") != 0) continue;
        const std::int64_t i = _getColorIndex(xf);
        if (i < 0) throwIndex("Fill", i, _patternFillBackgrounds.size());
        const auto position = static_cast<std::size_t>(i);
        std::string c;
        if (position < _patternFillBackgrounds.size() || position < _colors.size()) {
            c = position < _patternFillBackgrounds.size() ? _patternFillBackgrounds[position] : _colors[position];
            if (c == "none" || c.empty()) c = kWhite;
        } else {
            c = kWhite;
        }
        if (core::StringExtension::isInteger(c)) c = kWhite;
        _cellStyles.push_back(CellStyle{kBlack, std::move(c)});
    }
}

// Step 7: the shared strings, read as a stream. Every "si" at any depth gives one entry (in the
// order the entries begin), joining the direct text of every "t" at any depth below it in
// document order: rich-text runs and phonetic runs alike.
void XlsxDecoder::_parseSharedStrings() {
    if (!_sharedStringsTarget) return;
    std::optional<std::string> text = _readText("xl/" + *_sharedStringsTarget);
    if (!text) return;
    XlsxXmlReader reader(*text);

    struct OpenSi {
        std::size_t depth;
        std::size_t entry;
        std::size_t firstRun;
    };
    struct OpenT {
        std::size_t depth;
        std::size_t run;
        ValueText value;
    };
    std::vector<OpenSi> openSi;
    std::vector<OpenT> openT;
    std::vector<std::string_view> runs;  // one per "t", in document order (start tags)
    std::deque<std::string> joinedRuns;  // storage for runs made of several text nodes
    std::vector<std::string> entries;
    for (;;) {
        const XlsxXmlReader::Token token = reader.next();
        if (token == XlsxXmlReader::Token::End) break;
        switch (token) {
        case XlsxXmlReader::Token::StartElement:
            if (reader.name() == "si") {
                openSi.push_back({reader.depth(), entries.size(), runs.size()});
                entries.emplace_back();
            } else if (reader.name() == "t" && !openSi.empty()) {
                openT.push_back({reader.depth(), runs.size(), {}});
                runs.emplace_back();
            }
            break;
        case XlsxXmlReader::Token::Text:
            if (!openT.empty() && openT.back().depth == reader.depth()) openT.back().value.add(reader.text());
            break;
        case XlsxXmlReader::Token::EndElement:
            if (!openT.empty() && openT.back().depth == reader.depth() + 1) {
                OpenT& t = openT.back();
                const std::string_view value = t.value.view();
                // A view into the part's text stays valid; a joined text needs storage.
                runs[t.run] = value.data() >= text->data() && value.data() <= text->data() + text->size()
                                  ? value
                                  : std::string_view(joinedRuns.emplace_back(value));
                openT.pop_back();
            }
            if (!openSi.empty() && openSi.back().depth == reader.depth() + 1) {
                const OpenSi si = openSi.back();
                openSi.pop_back();
                entries[si.entry] = _parseSharedString(std::span(runs).subspan(si.firstRun));
                if (openSi.empty()) {
                    runs.clear();
                    joinedRuns.clear();
                }
            }
            break;
        default:
            break;
        }
    }
    _sharedStrings = std::move(entries);
}

std::string XlsxDecoder::_parseSharedString(std::span<const std::string_view> runs) {
    std::size_t size = 0;
    for (std::string_view run : runs) size += run.size();
    std::string joined;
    joined.reserve(size);
    for (std::string_view run : runs) joined += run;
    return joined;
}

// Step 8: one table per "sheet" element of the workbook part, in document order.
void XlsxDecoder::_parseContent() {
    // How a numeric cell reads under each cell format, decided once rather than per cell.
    _numberForms.clear();
    for (const std::int64_t f : _numFormats) {
        NumberForm form = NumberForm::Number;
        bool byId = true;
        if (const auto code = _numFormatCodes.find(f); code != _numFormatCodes.end()) {
            const std::string& c = code->second;
            byId = false;
            if (c == "General") form = NumberForm::Number;
            else if (c == "0.0") form = NumberForm::OneDecimal;
            else if (c == "@") form = NumberForm::Text;
            else if (c == "dd/mm/yy" || c == "dd/mm/yyyy") form = NumberForm::Date;
            else if (c == "hh:mm:ss") form = NumberForm::Time;
            else if (c.find("#0") != std::string::npos) form = NumberForm::Number;
            else byId = true;
        }
        if (byId) {
            if ((f >= 14 && f <= 17) || f == 22) form = NumberForm::Date;
            else if ((f >= 18 && f <= 21) || (f >= 45 && f <= 47)) form = NumberForm::Time;
            else form = NumberForm::Number;
        }
        _numberForms.push_back(form);
    }

    const auto workbook = _readPart("xl/workbook.xml");
    if (!workbook) throw core::FormatError(std::string(messages::kNoRootElement));
    xml::forEachDescendant(workbook->doc, "sheet", [&](pugi::xml_node sheet) { _parseTable(sheet); });
}

void XlsxDecoder::_parseTable(pugi::xml_node sheet) {
    const std::string name = core::trim(required(xml::attribute(sheet, "name"), "name", "sheet"));
    const std::string_view id =
        required(xml::attributeNs(sheet, "id", kRelationshipsNamespace), "r:id", "sheet");
    const auto target = _worksheetTargets.find(std::string(id));
    if (target == _worksheetTargets.end())
        throw core::MissingValueError("No worksheet relationship with id \"" + std::string(id) + "\"");
    SpreadsheetTable& table = _tables.store(name);
    const std::string& t = target->second;
    const std::string path = !t.empty() && t[0] == '/' ? t.substr(1) : "xl/" + t;
    {
        // The worksheet's text is the largest thing held; it goes before the table is squared.
        std::string text = _readText(path).value_or(std::string());
        _parseRows(text, path, table);
    }
    if (table.maxRows * table.maxCols > limits::kMaxCells)
        throw core::GeneralException("Sheet " + path + " would hold " + std::to_string(table.maxRows) + " x " +
                                     std::to_string(table.maxCols) + " cells, more than the limit of " +
                                     std::to_string(limits::kMaxCells));
    _normalizeTable(table);
}

// The worksheet as a stream: the root must be "worksheet", its first direct child "sheetData"
// holds the rows, and every direct child "row" of it is one row with its direct "c" children.
// xml::parse would reject a malformed text before any rule ran, so a rule's error found while
// streaming is kept until the rest of the text has proved well formed.
void XlsxDecoder::_parseRows(std::string& text, const std::string& path, SpreadsheetTable& table) {
    XlsxXmlReader reader(text);
    using Token = XlsxXmlReader::Token;
    std::exception_ptr ruleError;
    bool rootIsWorksheet = false;
    bool sheetDataFound = false;
    bool inSheetData = false;
    bool inRow = false;
    bool inCell = false;
    std::optional<std::string_view> rowNumber;
    XlsxCell cell;
    ValueText value;
    std::size_t captureDepth = 0;  // depth of the element whose text the cell needs, 0 if none
    bool wantInline = false;
    ValueRow values;
    StyleEntryRow styles;
    std::size_t rowWidth = 0;
    _cellsInTable = 0;

    for (;;) {
        const Token token = reader.next();
        if (token == Token::End) break;
        if (ruleError) continue;  // only well-formedness is left to check
        try {
            const std::size_t depth = reader.depth();
            switch (token) {
            case Token::StartElement:
                if (inCell) {
                    cell.hasChildNodes = true;
                    if (!cell.hasValueElement && captureDepth == 0) {
                        const bool wanted = wantInline ? reader.name() == "t" : depth == 5 && reader.name() == "v";
                        if (wanted) {
                            cell.hasValueElement = true;
                            captureDepth = depth;
                            value.reset();
                        }
                    }
                } else if (depth == 1) {
                    rootIsWorksheet = reader.name() == "worksheet";
                } else if (depth == 2 && rootIsWorksheet && !sheetDataFound && reader.name() == "sheetData") {
                    sheetDataFound = inSheetData = true;
                } else if (depth == 3 && inSheetData && reader.name() == "row") {
                    inRow = true;
                    rowNumber = reader.attribute("r");
                    values = ValueRow();
                    styles = StyleEntryRow();
                    values.reserve(rowWidth);
                    styles.reserve(rowWidth);
                } else if (depth == 4 && inRow && reader.name() == "c") {
                    inCell = true;
                    cell = XlsxCell();
                    cell.r = reader.attribute("r");
                    cell.t = reader.attribute("t");
                    cell.s = reader.attribute("s");
                    wantInline = cell.t == "inlineStr";
                    captureDepth = 0;
                }
                break;
            case Token::EndElement:
                if (inCell) {
                    if (depth == 3) {  // the cell itself
                        inCell = false;
                        _parseCell(cell, path, table, values, styles);
                    } else if (depth + 1 == captureDepth) {
                        cell.value = value.view();
                        captureDepth = 0;
                    }
                } else if (inRow && depth == 2) {
                    inRow = false;
                    rowWidth = values.size();
                    _parseRow(rowNumber, path, table, values, styles);
                } else if (inSheetData && depth == 1) {
                    inSheetData = false;
                }
                break;
            case Token::Text:
                if (inCell) {
                    cell.hasChildNodes = true;
                    if (captureDepth != 0 && depth == captureDepth) value.add(reader.text());
                }
                break;
            case Token::Cdata:
            case Token::Other:
                if (inCell) cell.hasChildNodes = true;
                break;
            case Token::End:
                break;
            }
        } catch (...) {
            ruleError = std::current_exception();
        }
    }
    if (ruleError) std::rethrow_exception(ruleError);
    if (!rootIsWorksheet || !sheetDataFound) throwNoElement();
}

std::int64_t XlsxDecoder::_getRowNumber(std::optional<std::string_view> r, const std::string& path) const {
    const std::int64_t n = core::parseInt(required(r, "r", "row"));
    if (n > limits::kMaxRows)
        throw core::GeneralException("Row number " + std::to_string(n) + " in " + path +
                                     " is beyond the limit of " + std::to_string(limits::kMaxRows) + " rows");
    return n;
}

void XlsxDecoder::_parseRow(std::optional<std::string_view> r, const std::string& path, SpreadsheetTable& table,
                            ValueRow& values, StyleEntryRow& styles) {
    const std::int64_t n = _getRowNumber(r, path);
    if (_isNotEmptyRow(values)) {
        while (static_cast<std::int64_t>(table.rows.size()) < n - 1) {
            table.rows.emplace_back();
            table.styles.emplace_back();
        }
        table.rows.push_back(std::move(values));
        table.styles.push_back(std::move(styles));
    } else {
        table.rows.emplace_back();
        table.styles.emplace_back();
    }
    _countFilledRow(table, table.rows.back());
}

std::int64_t XlsxDecoder::_getCellNumber(const XlsxCell& c, const std::string& path) const {
    const std::string_view ref = required(c.r, "r", "c");
    // The usual form, up to three letters and a few digits, read here without allocating.
    std::size_t letters = 0;
    while (letters < ref.size() && isAsciiLetter(ref[letters])) ++letters;
    std::size_t digits = 0;
    while (letters + digits < ref.size() && ref[letters + digits] >= '0' && ref[letters + digits] <= '9') ++digits;
    std::int64_t column = 0;
    if (letters >= 1 && letters <= 3 && digits >= 1 && digits <= 18 && letters + digits == ref.size()) {
        for (std::size_t i = 0; i < letters; ++i) column = column * 26 + ((ref[i] | ' ') - 'a' + 1);
    } else {
        column = cellCoordsFromCellId(ref)[0];  // saturates for absurdly many letters
    }
    if (column > limits::kMaxColumns)
        throw core::GeneralException("Cell reference " + std::string(ref) + " in " + path +
                                     " is beyond the limit of " + std::to_string(limits::kMaxColumns) + " columns");
    return column;
}

CellValue XlsxDecoder::_numberValue(const XlsxCell& c) {
    if (!c.hasValueElement) throwNoElement();
    const std::string_view x = c.value;
    NumberForm form = NumberForm::Number;
    if (c.s) {
        const std::int64_t position = core::parseInt(*c.s);
        if (position < 0 || position >= static_cast<std::int64_t>(_numberForms.size()))
            throwIndex("Number format", position, _numberForms.size());
        form = _numberForms[static_cast<std::size_t>(position)];
    }
    switch (form) {
    case NumberForm::Number: {
        const core::Number number = core::parseNum(x);
        if (const auto* i = std::get_if<std::int64_t>(&number)) return *i;
        return std::get<double>(number);
    }
    case NumberForm::OneDecimal: {
        const double y = core::parseDouble(x);
        std::string text = core::doubleText(y);
        if (text.ends_with(".0")) {
            text.resize(text.rfind('.'));
            return _texts.keep(std::move(text));
        }
        return y;
    }
    case NumberForm::Text:
        return _texts.keep(std::string(x));
    case NumberForm::Date:
        return _texts.keep(_dateText(x));
    case NumberForm::Time:
        return _texts.keep(_timeText(x));
    }
    return std::monostate();
}

void XlsxDecoder::_parseCell(const XlsxCell& c, const std::string& path, SpreadsheetTable& table, ValueRow& values,
                             StyleEntryRow& styles) {
    const std::int64_t k = _getCellNumber(c, path);
    if (k - 1 > static_cast<std::int64_t>(values.size())) {
        const auto gap = static_cast<std::size_t>(k - 1) - values.size();
        if (_cellsInTable + static_cast<std::int64_t>(gap) > limits::kMaxCells)
            throw core::GeneralException("Sheet " + path + " would hold more than " +
                                         std::to_string(limits::kMaxCells) + " cells");
        _cellsInTable += static_cast<std::int64_t>(gap);
        values.resize(values.size() + gap);
        styles.resize(styles.size() + gap, nullptr);
    }
    if (!c.hasChildNodes) return;

    CellValue cellValue;
    const std::string_view t = c.t ? *c.t : std::string_view();
    if (c.t && t == "s") {
        if (!c.hasValueElement) throwNoElement();
        const std::int64_t position = core::parseInt(c.value);
        if (position < 0 || position >= static_cast<std::int64_t>(_sharedStrings.size()))
            throwIndex("Shared string", position, _sharedStrings.size());
        cellValue = Text{&_sharedStrings[static_cast<std::size_t>(position)]};
    } else if (c.t && t == "b") {
        if (!c.hasValueElement) throwNoElement();
        cellValue = c.value == "1";
    } else if (c.t && (t == "e" || t == "str" || t == "inlineStr")) {
        if (!c.hasValueElement) throwNoElement();
        cellValue = _texts.keep(std::string(c.value));
    } else {
        cellValue = _numberValue(c);
    }
    values.push_back(std::move(cellValue));

    const std::int64_t i = c.s ? core::parseInt(*c.s) : -1;
    styles.push_back(i >= 0 && i < static_cast<std::int64_t>(_cellStyles.size())
                         ? &_cellStyles[static_cast<std::size_t>(i)]
                         : &CellStyle::defaultStyle());
    ++_cellsInTable;
    _countFilledColumn(table, values, values.back());
}

std::string XlsxDecoder::_dateText(std::string_view x) {
    return core::isoDateTimeText(momentMicros(1899, 12, 30, x), false);
}

std::string XlsxDecoder::_timeText(std::string_view x) {
    const std::int64_t micros = momentMicros(0, 1, 1, x);
    constexpr std::int64_t kMicrosPerDay = kMillisPerDay * 1000;
    const std::int64_t ofDay = ((micros % kMicrosPerDay) + kMicrosPerDay) % kMicrosPerDay;
    const std::int64_t seconds = ofDay / 1'000'000;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(seconds / 3600),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return buffer;
}

}  // namespace spreadsheet
