#include "decoder/impl/xlsx_decoder.hpp"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>

#include "decoder/impl/ods_date_time.hpp"
#include "decoder/impl/xlsx_common.hpp"
#include "xml/prefix_folding.hpp"
#include "xml/pull_reader.hpp"
#include "xml/utf16_source.hpp"
#include "pkg_core/date_time.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/numbers.hpp"
#include "pkg_core/string_extension.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"

namespace spreadsheet {
namespace {

std::string_view required(std::optional<std::string_view> value, const char* attribute, const char* element) {
    if (!value)
        throw core::MissingValueError(messages::missingAttribute(attribute, element));
    return *value;
}

using xlsx::throwIndex;
using xlsx::throwNoElement;

// One text node of _parseValue: "\r\n" becomes "\n".
bool needsNewLineFix(std::string_view text) { return text.find('\r') != std::string_view::npos; }

// _parseValue while streaming: the text nodes of one element joined, each with "\r\n" made
// "\n". Owned, since the reader's views last only until its next token.
class ValueText {
public:
    void reset() { _text.clear(); }
    void add(std::string_view piece) {
        if (needsNewLineFix(piece))
            _text += core::replaceAll(piece, "\r\n", "\n");
        else
            _text += piece;
    }
    std::string_view view() const { return _text; }
    std::string take() { return std::move(_text); }

private:
    std::string _text;
};

constexpr std::int64_t kMillisPerDay = 86'400'000;

// ((m x 24) x 3600) x 1000 milliseconds, truncated toward zero.
std::int64_t serialMillis(std::string_view x) {
    const core::Number m = core::parseNum(x);
    if (const auto* i = std::get_if<std::int64_t>(&m)) {
        std::int64_t ms = 0;
        if (__builtin_mul_overflow(*i, kMillisPerDay, &ms))
            throw core::RangeError(messages::dateOrTimeOutOfRange(x));
        return ms;
    }
    const double d = ((std::get<double>(m) * 24) * 3600) * 1000;
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        throw core::RangeError(messages::dateOrTimeOutOfRange(x));
    return static_cast<std::int64_t>(d);  // truncates toward zero
}

std::int64_t momentMicros(std::int64_t baseYear, unsigned baseMonth, unsigned baseDay, std::string_view x) {
    const std::int64_t base = *core::civilToMicros(baseYear, baseMonth, baseDay, 0, 0, 0, 0);
    const __int128 micros = static_cast<__int128>(base) + static_cast<__int128>(serialMillis(x)) * 1000;
    if (micros > core::kMaxDateTimeMicros || micros < -core::kMaxDateTimeMicros)
        throw core::RangeError(messages::dateOrTimeOutOfRange(x));
    return static_cast<std::int64_t>(micros);
}

// The whole second of the day a time serial falls in (0 to 86399).
std::int64_t secondOfDay(std::string_view x) {
    const std::int64_t micros = momentMicros(0, 1, 1, x);
    constexpr std::int64_t kMicrosPerDay = kMillisPerDay * 1000;
    const std::int64_t ofDay = ((micros % kMicrosPerDay) + kMicrosPerDay) % kMicrosPerDay;
    return ofDay / 1'000'000;
}

// "hh:mm:ss" of a second of the day.
std::string clockText(std::int64_t second) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", static_cast<int>(second / 3600),
                  static_cast<int>(second / 60 % 60), static_cast<int>(second % 60));
    return buffer;
}

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

using Token = xml::PullReader::Token;

// Calls fn() for every start element while reading the whole part.
template <class Fn>
void forEachStartElement(xml::PullReader& reader, Fn&& fn) {
    xml::readWhole(reader, [&](Token token) {
        if (token == Token::StartElement) fn();
    });
}

std::optional<std::string> copied(std::optional<std::string_view> value) {
    return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

// The namespace bindings in scope while a part is streamed: xmlns attributes push a binding
// for their element, its end pops it again. A look-up is one hash probe, whatever the nesting.
class NamespaceScope {
public:
    void startElement(const xml::PullReader& reader) {
        std::size_t declared = 0;
        for (const auto& [name, value] : reader.attributes()) {
            std::string_view prefix;
            if (name == "xmlns") prefix = {};
            else if (name.starts_with("xmlns:")) prefix = name.substr(6);
            else continue;
            // The element's first declaration of a prefix is the one that counts.
            bool again = false;
            for (std::size_t i = _declared.size() - declared; i < _declared.size(); ++i)
                if (_declared[i] == prefix) again = true;
            if (again) continue;
            _declared.emplace_back(prefix);
            _bindings[std::string(prefix)].emplace_back(value);
            ++declared;
        }
        _counts.push_back(declared);
    }
    void endElement() {
        for (std::size_t n = _counts.back(); n > 0; --n) {
            auto binding = _bindings.find(_declared.back());
            binding->second.pop_back();
            if (binding->second.empty()) _bindings.erase(binding);
            _declared.pop_back();
        }
        _counts.pop_back();
    }
    // The URI bound to `prefix` (empty: the default namespace), empty when unbound.
    std::string_view uri(std::string_view prefix) const {
        if (prefix == "xml") return "http://www.w3.org/XML/1998/namespace";
        if (prefix == "xmlns") return "http://www.w3.org/2000/xmlns/";
        const auto found = _bindings.find(std::string(prefix));
        return found == _bindings.end() ? std::string_view() : std::string_view(found->second.back());
    }
    // The first attribute of the current element with this local name in namespace `uri`
    // (an unprefixed attribute takes the default namespace).
    std::optional<std::string_view> attribute(const xml::PullReader& reader, std::string_view localName,
                                              std::string_view uri) const {
        for (const auto& [name, value] : reader.attributes()) {
            const std::size_t colon = name.find(':');
            const bool prefixed = colon != std::string_view::npos && colon != 0;
            if ((prefixed ? name.substr(colon + 1) : name) != localName) continue;
            if (this->uri(prefixed ? name.substr(0, colon) : std::string_view()) == uri) return value;
        }
        return std::nullopt;
    }

private:
    std::unordered_map<std::string, std::vector<std::string>> _bindings;
    std::vector<std::string> _declared;  // prefixes declared by the open elements, innermost last
    std::vector<std::size_t> _counts;    // how many each open element declared
};

// Names in the workbook's parts with a SpreadsheetML prefix, or a package relationships prefix,
// seen as the unprefixed names office suites write.
xml::PrefixFolding spreadsheetNames() { return xml::PrefixFolding{kMainNamespace, kStrictMainNamespace}; }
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

// "A" for 1, "AA" for 27: the letters of a column.
std::string columnLetters(std::int64_t column) {
    std::string letters;
    for (; column > 0; column = (column - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return letters;
}

// An empty or blank style index: the cell has the default style and the general format.
bool blankIndex(std::string_view s) {
    if (!s.empty() && s[0] >= '0' && s[0] <= '9') return false;  // the usual index, at no cost
    return core::trim(s).empty();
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

XlsxDecoder::XlsxDecoder(std::unique_ptr<ZipArchive> archive) : SpreadsheetDecoder(std::move(archive)) {
    if (std::optional<std::string> workbook = workbookPart(*_archive)) {
        // Its entry may be written with backslashes; as a part name it has slashes.
        _workbookPath = resolvePartName("", *workbook);
        _workbookFolder = folderOf(_workbookPath);
    }
    _parseRelations();
    // The styles part is streamed like every other part, though its tables are kept whole:
    // it is bounded as a part read whole would be.
    std::unique_ptr<xml::PullReader> stylesPart;
    if (_stylesTarget) stylesPart = _streamPart(_targetPath(*_stylesTarget), limits::kMaxWholePartBytes);
    _styles = XlsxStyles::read(stylesPart.get());
    stylesPart.reset();
    _parseSharedStrings();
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

// The shared strings, read as a stream. Every "si" at any depth gives one entry (in the
// order the entries begin), joining the direct text of every "t" at any depth below it in
// document order: rich-text runs and phonetic runs alike. An entry nested in another is part
// of it as well; nesting is bounded, so no text is copied into more than a few entries.
struct XlsxDecoder::SharedStringsReading {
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

    XlsxDecoder& decoder;
    const std::string& path;
    std::vector<OpenSi> openSi;
    std::vector<OpenT> openT;
    std::vector<std::string> runs;  // one per "t" of the outermost open "si", in start-tag order
    std::vector<Text> entries;

    void start(const xml::PullReader& reader, std::string_view name) {
        if (name == "si") {
            if (openSi.size() >= static_cast<std::size_t>(limits::kMaxSharedStringNesting))
                throw core::GeneralException(messages::limitExceeded(
                    messages::kSharedStringNesting, limits::kMaxSharedStringNesting, "levels in " + path), {core::Reason::LimitExceeded});
            decoder._budget.addSharedString();
            openSi.push_back({reader.depth(), entries.size(), runs.size()});
            entries.emplace_back();
        } else if (name == "t" && !openSi.empty()) {
            openT.push_back({reader.depth(), runs.size(), {}});
            runs.emplace_back();
        }
    }

    void text(const xml::PullReader& reader) {
        if (!openT.empty() && openT.back().depth == reader.depth()) openT.back().value.add(reader.text());
    }

    // The end of an element at `depth`: a "t" keeps its text, an "si" becomes its entry.
    void end(std::size_t depth) {
        if (!openT.empty() && openT.back().depth == depth) {
            runs[openT.back().run] = openT.back().value.take();
            openT.pop_back();
        }
        if (!openSi.empty() && openSi.back().depth == depth) {
            const OpenSi si = openSi.back();
            openSi.pop_back();
            const std::span<std::string> own = std::span(runs).subspan(si.firstRun);
            std::size_t size = 0;
            for (const std::string& run : own) size += run.size();
            decoder._budget.addSharedStringBytes(static_cast<std::int64_t>(size));
            entries[si.entry] = own.size() == 1 ? decoder._texts.keep(own.front())
                                                : decoder._texts.keep(_parseSharedString(
                                                      std::vector<std::string_view>(own.begin(), own.end())));
            if (openSi.empty()) runs.clear();
        }
    }
};

void XlsxDecoder::_parseSharedStrings() {
    if (!_sharedStringsTarget) return;
    const std::string path = _targetPath(*_sharedStringsTarget);
    const auto reader = _streamPart(path);
    if (!reader) return;
    SharedStringsReading reading{*this, path, {}, {}, {}, {}};
    xml::PrefixFolding names = spreadsheetNames();
    for (Token token = reader->next(); token != Token::End; token = reader->next()) {
        if (token == Token::StartElement) reading.start(*reader, names.startElement(*reader));
        else if (token == Token::Text) reading.text(*reader);
        else if (token == Token::EndElement) reading.end(reader->depth() + 1);
    }
    _sharedStrings = std::move(reading.entries);
}

std::string XlsxDecoder::_parseSharedString(std::span<const std::string_view> runs) {
    std::size_t size = 0;
    for (std::string_view run : runs) size += run.size();
    std::string joined;
    joined.reserve(size);
    for (std::string_view run : runs) joined += run;
    return joined;
}

// One table per "sheet" element of the workbook part, in document order.
void XlsxDecoder::_parseContent() {
    // How a numeric cell reads under each cell format, decided once rather than per cell.
    _numberForms.clear();
    for (const std::int64_t f : _styles.numFormats) {
        NumberForm form = NumberForm::Number;
        bool byId = true;
        if (const auto code = _styles.numFormatCodes.find(f); code != _styles.numFormatCodes.end()) {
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

    // Every "sheet" element at any depth, in document order; the workbook part is read whole
    // (and so proved well formed) before the first sheet is decoded.
    const auto reader = _streamPart(_workbookPath);
    if (!reader) throw core::FormatError(std::string(messages::kNoRootElement));
    std::vector<SheetEntry> sheets;
    NamespaceScope scope;
    xml::PrefixFolding names = spreadsheetNames();
    for (;;) {
        const Token token = reader->next();
        if (token == Token::End) break;
        if (token == Token::EndElement) scope.endElement();
        if (token != Token::StartElement) continue;
        scope.startElement(*reader);
        if (names.startElement(*reader) == "sheet") {
            auto id = scope.attribute(*reader, "id", kRelationshipsNamespace);
            if (!id) id = scope.attribute(*reader, "id", kStrictRelationshipsNamespace);
            sheets.push_back({copied(reader->attribute("name")), copied(id)});
        }
    }
    for (const SheetEntry& sheet : sheets) _parseTable(sheet);
}

void XlsxDecoder::_parseTable(const SheetEntry& sheet) {
    const std::string name = core::trim(required(sheet.name, "name", "sheet"));
    const std::string_view id = required(sheet.id, "r:id", "sheet");
    const auto target = _worksheetTargets.find(std::string(id));
    if (target == _worksheetTargets.end()) {
        if (_otherSheetIds.contains(std::string(id))) {
            // A chart, dialog or macro sheet holds no cells: an empty sheet in its place.
            _pathOfSheet.erase(name);
            SpreadsheetTable& table = _tables.store(name);
            _finishTable(table, 0, name);
            return;
        }
        throw core::MissingValueError(messages::noWorksheetRelationship(id));
    }
    const std::string path = _partName(_targetPath(target->second));
    // A worksheet is read once per workbook: another sheet naming it, or naming an entry with the
    // same stored bytes (entries may share one stream), gets a copy of its table, which the cell
    // budget counts like any other.
    const std::optional<std::string> form = _archive->storedForm(path);
    if (const std::string* source = _sheetWithSameWorksheet(path, form)) {
        const SpreadsheetTable& original = *_tables.find(*source);
        _budget.addCells(original.maxRows * original.maxCols, path);  // before the copy takes its memory
        SpreadsheetTable copy = original;
        _tables.store(name) = std::move(copy);
        _pathOfSheet[name] = path;
        return;
    }
    _pathOfSheet.erase(name);
    SpreadsheetTable& table = _tables.store(name);
    {
        const auto reader = _streamPart(path);
        if (!reader) throw core::FormatError(std::string(messages::kNoRootElement));
        _parseRows(*reader, path, table);
    }
    if (table.maxRows * table.maxCols > limits::kMaxCells)
        throw core::GeneralException(
            messages::worksheetTooLarge(path, table.maxRows, table.maxCols, limits::kMaxCells), {core::Reason::LimitExceeded});
    _finishTable(table, _cellsInTable, path);
    _pathOfSheet[name] = path;
    _sheetOfPath[path] = name;
    if (form) _firstPathOfForm.try_emplace(*form, path);
}

const std::string* XlsxDecoder::_sheetWithSameWorksheet(const std::string& path,
                                                          const std::optional<std::string>& form) const {
    // The sheet that read an entry must still hold its table: a later sheet of the same name
    // replaces it.
    const auto holding = [&](const std::string& read) -> const std::string* {
        const auto sheet = _sheetOfPath.find(read);
        if (sheet == _sheetOfPath.end()) return nullptr;
        const auto source = _pathOfSheet.find(sheet->second);
        return source != _pathOfSheet.end() && source->second == read ? &sheet->second : nullptr;
    };
    if (const std::string* sheet = holding(path)) return sheet;
    if (!form) return nullptr;
    // Only the first worksheet read in this form is compared: entries that claim one form but
    // hold other bytes cannot make every sheet compare with every other.
    const auto alike = _firstPathOfForm.find(*form);
    if (alike == _firstPathOfForm.end()) return nullptr;
    const std::string& first = alike->second;
    const std::string* sheet = holding(first);
    return sheet != nullptr && _archive->sameStoredBytes(first, path) ? sheet : nullptr;
}

// The worksheet as a stream: the root must be "worksheet", its first direct child "sheetData"
// holds the rows, and every direct child "row" of it is one row with its direct "c" children.
struct XlsxDecoder::WorksheetReading {
    WorksheetReading(XlsxDecoder& decoder, const std::string& path, SpreadsheetTable& table)
        : decoder(decoder), path(path), table(table) {}

    XlsxDecoder& decoder;
    const std::string& path;
    SpreadsheetTable& table;
    bool rootIsWorksheet = false;
    bool sheetDataFound = false;
    bool inSheetData = false;
    bool inRow = false;
    bool inCell = false;
    // The reader's views last one token: what a row or cell needs at its end is copied.
    std::optional<std::string> rowNumber;
    std::optional<std::string> cellR, cellT, cellS;
    XlsxCell cell;
    ValueText value;
    std::size_t captureDepth = 0;  // depth of the element whose text the cell needs, 0 if none
    bool wantInline = false;
    ValueRow values;
    StyleEntryRow styles;
    std::size_t rowWidth = 0;
    xml::PrefixFolding names = spreadsheetNames();
    // Where the last row and cell stood: a row or cell without "r" takes the next position.
    std::int64_t lastRow = 0;
    std::int64_t lastColumn = 0;

    void onToken(const xml::PullReader& reader, Token token) {
        const std::size_t depth = reader.depth();
        switch (token) {
        case Token::StartElement: {
            const std::string_view name = names.startElement(reader);
            if (inCell) startInCell(name, depth);
            else startOutsideCells(reader, name, depth);
            break;
        }
        case Token::EndElement: end(depth); break;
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
        case Token::End: break;
        }
    }

    void startOutsideCells(const xml::PullReader& reader, std::string_view name, std::size_t depth) {
        if (depth == 1) {
            rootIsWorksheet = name == "worksheet";
        } else if (depth == 2 && rootIsWorksheet && !sheetDataFound && name == "sheetData") {
            sheetDataFound = inSheetData = true;
        } else if (depth == 3 && inSheetData && name == "row") {
            inRow = true;
            rowNumber = copied(reader.attribute("r"));
            if (!rowNumber) rowNumber = std::to_string(lastRow + 1);
            lastColumn = 0;
            values = ValueRow();
            styles = StyleEntryRow();
            values.reserve(rowWidth);
            styles.reserve(rowWidth);
        } else if (depth == 4 && inRow && name == "c") {
            inCell = true;
            cell = XlsxCell();
            cellR = copied(reader.attribute("r"));
            if (!cellR) cellR = columnLetters(lastColumn + 1) + std::to_string(std::max<std::int64_t>(lastRow, 1));
            cellT = copied(reader.attribute("t"));
            cellS = copied(reader.attribute("s"));
            if (cellR) cell.r = *cellR;
            if (cellT) cell.t = *cellT;
            if (cellS) cell.s = *cellS;
            wantInline = cell.t == "inlineStr";
            captureDepth = 0;
        }
    }

    // An element inside a cell: the first direct "v" (or for inline strings the first "t" at
    // any depth) holds the text the cell's type reads.
    void startInCell(std::string_view name, std::size_t depth) {
        cell.hasChildNodes = true;
        if (depth == 5 && name == "f") cell.hasFormula = true;
        if (cell.hasValueElement || captureDepth != 0) return;
        if (wantInline ? name == "t" : depth == 5 && name == "v") {
            cell.hasValueElement = true;
            captureDepth = depth;
            value.reset();
        }
    }

    void end(std::size_t depth) {
        if (inCell) {
            if (depth == 3) {  // the cell itself
                inCell = false;
                lastColumn = decoder._parseCell(cell, path, table, values, styles);
            } else if (depth + 1 == captureDepth) {
                cell.value = value.view();
                captureDepth = 0;
            }
        } else if (inRow && depth == 2) {
            inRow = false;
            rowWidth = values.size();
            lastRow = decoder._parseRow(*rowNumber, path, table, values, styles);
        } else if (inSheetData && depth == 1) {
            inSheetData = false;
        }
    }
};

void XlsxDecoder::_parseRows(xml::PullReader& reader, const std::string& path, SpreadsheetTable& table) {
    _cellsInTable = 0;
    WorksheetReading reading(*this, path, table);
    xml::readWhole(reader, [&](Token token) { reading.onToken(reader, token); });
    if (!reading.rootIsWorksheet || !reading.sheetDataFound) throwNoElement();
}

std::int64_t XlsxDecoder::_getRowNumber(std::optional<std::string_view> r, const std::string& path) const {
    const std::int64_t n = core::parseInt(required(r, "r", "row"));
    if (n > limits::kMaxRows)
        throw core::GeneralException(messages::rowNumberBeyondLimit(n, path, limits::kMaxRows), {core::Reason::LimitExceeded});
    return n;
}

std::int64_t XlsxDecoder::_parseRow(std::optional<std::string_view> r, const std::string& path,
                                    SpreadsheetTable& table, ValueRow& values, StyleEntryRow& styles) {
    const std::int64_t n = _getRowNumber(r, path);
    // Rows are counted as they are appended, whatever their numbers say.
    if (static_cast<std::int64_t>(table.rows.size()) >= limits::kMaxRows)
        throw core::GeneralException(messages::rowsExceedLimit(path, limits::kMaxRows, table.rows.size() + 1, n), {core::Reason::LimitExceeded});
    if (!isEmptyRow(values)) {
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
    countFilledRow(table, table.rows.back());
    return n;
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
        throw core::GeneralException(messages::cellReferenceBeyondLimit(ref, path, limits::kMaxColumns), {core::Reason::LimitExceeded});
    return column;
}

CellValue XlsxDecoder::_numberValue(const XlsxCell& c) {
    if (!c.hasValueElement) throwNoElement();
    const std::string_view x = c.value;
    NumberForm form = NumberForm::Number;
    // A format index that is blank or beyond the table reads as the general format.
    if (c.s && !blankIndex(*c.s)) {
        const std::int64_t position = core::parseInt(*c.s);
        if (position >= 0 && position < static_cast<std::int64_t>(_numberForms.size()))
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
            return _texts.keep(text);
        }
        return y;
    }
    case NumberForm::Text:
        return _texts.keep(x);
    case NumberForm::Date: {
        // Dates and times repeat down a column: each distinct moment is written and kept once,
        // found by its number rather than its text, which would cost a copy per cell.
        return _dateText(momentMicros(1899, 12, 30, x));
    }
    case NumberForm::Time: {
        const std::int64_t second = secondOfDay(x);
        if (_timeTexts.empty()) _timeTexts.resize(kSecondsPerDay);
        Text& slot = _timeTexts[static_cast<std::size_t>(second)];
        if (slot.record == nullptr) slot = _texts.keep(clockText(second));
        return slot;
    }
    }
    return std::monostate();
}

std::int64_t XlsxDecoder::_parseCell(const XlsxCell& c, const std::string& path, SpreadsheetTable& table,
                                     ValueRow& values, StyleEntryRow& styles) {
    const std::int64_t k = _getCellNumber(c, path);
    if (k - 1 > static_cast<std::int64_t>(values.size())) {
        const auto gap = static_cast<std::size_t>(k - 1) - values.size();
        _budget.addCells(static_cast<std::int64_t>(gap), path);
        _cellsInTable += static_cast<std::int64_t>(gap);
        values.resize(values.size() + gap);
        styles.resize(styles.size() + gap, nullptr);
    }
    // A formula whose value was never computed (libraries write workbooks without computing
    // them) reads as an empty cell.
    if (!c.hasChildNodes || (c.hasFormula && !c.hasValueElement)) return k;
    // Cells are counted as they are appended, whatever their references say.
    if (static_cast<std::int64_t>(values.size()) >= limits::kMaxColumns)
        throw core::GeneralException(
            messages::rowCellsExceedLimit(path, limits::kMaxColumns, values.size() + 1, *c.r), {core::Reason::LimitExceeded});
    _budget.addCells(1, path);

    CellValue cellValue;
    const std::string_view t = c.t ? *c.t : std::string_view();
    if (c.t && t == "s") {
        if (!c.hasValueElement) throwNoElement();
        const std::int64_t position = core::parseInt(c.value);
        if (position < 0 || position >= static_cast<std::int64_t>(_sharedStrings.size()))
            throwIndex("Shared string", position, _sharedStrings.size());
        cellValue = _sharedStrings[static_cast<std::size_t>(position)];
    } else if (c.t && t == "b") {
        if (!c.hasValueElement) throwNoElement();
        cellValue = c.value == "1";
    } else if (c.t && (t == "e" || t == "str" || t == "inlineStr")) {
        if (!c.hasValueElement) throwNoElement();
        cellValue = _texts.keep(c.value);
    } else if (c.t && t == "d" && c.hasValueElement) {
        // Strict workbooks write dates as ISO text: read as ODS date values are, it is the text
        // the same moment has as a date serial. Any other text fails as a number, as it did.
        std::optional<std::string> date;
        try {
            date = ods::dateValueText(core::trim(c.value));
        } catch (const core::FormatError&) {
        }
        cellValue = date ? CellValue(_texts.keep(*date)) : _numberValue(c);
    } else {
        cellValue = _numberValue(c);
    }
    values.push_back(std::move(cellValue));

    const std::int64_t i = c.s && !blankIndex(*c.s) ? core::parseInt(*c.s) : -1;
    styles.push_back(i >= 0 && i < static_cast<std::int64_t>(_styles.cellStyles.size())
                         ? &_styles.cellStyles[static_cast<std::size_t>(i)]
                         : &CellStyle::defaultStyle());
    ++_cellsInTable;
    countFilledColumn(table, values, values.back());
    return k;
}

Text XlsxDecoder::_dateText(std::int64_t micros) {
    const auto [slot, added] = _dateTexts.try_emplace(micros);
    if (added) slot->second = _texts.keep(core::isoDateTimeText(micros, false));
    return slot->second;
}

std::string XlsxDecoder::dateText(std::string_view x) {
    return core::isoDateTimeText(momentMicros(1899, 12, 30, x), false);
}

std::string XlsxDecoder::timeText(std::string_view x) { return clockText(secondOfDay(x)); }

}  // namespace spreadsheet
