#include "decoder/impl/ods_decoder.hpp"

#include <cstring>
#include <limits>
#include <utility>

#include "decoder/impl/ods_date_time.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/numbers.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "xml/xml.hpp"

namespace spreadsheet {
namespace {

bool isNamed(pugi::xml_node node, const char* name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// The attribute's value; MissingValueError naming it when the element does not have it.
const char* requiredAttribute(pugi::xml_node element, const char* name) {
    const pugi::xml_attribute attribute = element.attribute(name);
    if (!attribute)
        throw core::MissingValueError("Missing attribute \"" + std::string(name) + "\" on element \"" +
                                      element.name() + "\"");
    return attribute.value();
}

std::int64_t repeatCount(pugi::xml_node element, const char* name) {
    const pugi::xml_attribute attribute = element.attribute(name);
    return attribute ? core::parseInt(attribute.value()) : 1;
}

// The text of one paragraph, built from contributions: a contribution has each "\r\n" replaced
// by "\n" on its own, and so has the whole text of each element once it is complete. Text nested
// n levels deep thus passes n times, and each pass takes one carriage return from every run of
// them that ends in a line feed. Passes only count down such runs (Run below) and the removed
// characters go in finish(), so the work stays linear however deep the nesting.
class TextBuilder {
public:
    explicit TextBuilder(std::string& out) : _out(out), _base(out.size()) {}

    void appendContribution(const char* text) {
        std::size_t length = std::strlen(text);
        if (length == 0) return;
        const std::size_t start = _out.size();
        if (std::memchr(text, '\r', length) == nullptr) {
            _out.append(text, length);
            if (text[0] == '\n') noteLineFeed(start);  // may follow carriage returns already there
            return;
        }
        // The contribution's own pass, then the runs it leaves (or meets) for later passes.
        for (std::size_t i = 0; i < length; ++i)
            if (!(text[i] == '\r' && i + 1 < length && text[i + 1] == '\n')) _out.push_back(text[i]);
        for (std::size_t pos = start; pos < _out.size(); ++pos)
            if (_out[pos] == '\n') noteLineFeed(pos);
    }

    // One pass over the text from start (an element's own text) to the end.
    void normalizeFrom(std::size_t start) {
        std::size_t firstVisited = _live.size();
        for (std::size_t i = _live.size(); i > 0 && _runs[_live[i - 1]].lineFeed > start; --i) {
            Run& run = _runs[_live[i - 1]];
            if (run.length > 0 && run.start + run.length - 1 >= start) --run.length;
            firstVisited = i - 1;
        }
        // Runs with no carriage return left are done; no later pass needs to visit them.
        std::size_t write = firstVisited;
        for (std::size_t i = firstVisited; i < _live.size(); ++i)
            if (_runs[_live[i]].length > 0) _live[write++] = _live[i];
        _live.resize(write);
    }

    // Drops the carriage returns that passes took out.
    void finish() {
        if (_runs.empty()) return;
        std::size_t write = _runs.front().start;
        std::size_t read = write;
        for (const Run& run : _runs) {
            for (; read < run.start + run.length; ++read) _out[write++] = _out[read];
            read = run.lineFeed;
        }
        for (; read < _out.size(); ++read) _out[write++] = _out[read];
        _out.resize(write);
        _runs.clear();
        _live.clear();
    }

private:
    // Carriage returns at [start, start + length) followed, after those already taken out, by the
    // line feed at lineFeed.
    struct Run {
        std::size_t start;
        std::size_t length;
        std::size_t lineFeed;
    };

    void noteLineFeed(std::size_t lineFeed) {
        // Characters taken out always sit right before a line feed, never at the end of the
        // text, so the carriage returns right before this new line feed are all still there.
        std::size_t start = lineFeed;
        while (start > _base && _out[start - 1] == '\r') --start;
        if (start == lineFeed) return;
        _live.push_back(_runs.size());
        _runs.push_back({start, lineFeed - start, lineFeed});
    }

    std::string& _out;
    std::size_t _base;
    std::vector<Run> _runs;          // every run, by position
    std::vector<std::size_t> _live;  // the runs with carriage returns left, by position
};

// The text of an element appended to out: text nodes and the text of child elements, each
// contribution with its "\r\n" turned into "\n" (so text nested deeper is normalised once
// per level, exactly as a recursive reading would). Iterative, so deep nesting is safe.
void appendText(pugi::xml_node element, std::string& out) {
    TextBuilder builder(out);
    struct Frame {
        pugi::xml_node resume;  // the next sibling of the element being read
        std::size_t start;      // where its text starts in out
    };
    std::vector<Frame> frames;
    // pugixml may hold an element's leading text as the element's value.
    builder.appendContribution(element.value());
    pugi::xml_node node = element.first_child();
    for (;;) {
        if (!node) {
            if (frames.empty()) break;
            const Frame frame = frames.back();
            frames.pop_back();
            builder.normalizeFrom(frame.start);
            node = frame.resume;
            continue;
        }
        switch (node.type()) {
        case pugi::node_pcdata:
            builder.appendContribution(node.value());
            node = node.next_sibling();
            break;
        case pugi::node_element:
            frames.push_back({node.next_sibling(), out.size()});
            builder.appendContribution(node.value());
            node = node.first_child();
            break;
        default:  // comments, CDATA sections and processing instructions contribute nothing
            node = node.next_sibling();
            break;
        }
    }
    builder.finish();
}

[[noreturn]] void tooLarge(const std::string& sheet, const std::string& what) {
    throw core::GeneralException("Sheet \"" + sheet + "\" is too large: " + what);
}

}  // namespace

OdsDecoder::OdsDecoder(std::unique_ptr<ZipArchive> archive) : SpreadsheetDecoder(std::move(archive)) {
    _parseContent();
}

void OdsDecoder::_parseContent() {
    std::optional<std::string> bytes = _archive->read("content.xml");
    std::string text = bytes ? std::move(*bytes) : std::string();
    bytes.reset();
    core::requireUtf8(text);
    // An element's leading text is kept as the element's value instead of a child node, which
    // saves a node per paragraph; reading text takes the value first (see appendText).
    const std::unique_ptr<xml::Document> document = xml::parse(std::move(text), pugi::parse_embed_pcdata);
    const pugi::xml_node root = document->root();
    _parseStyles(root);

    _removedRows = document->doc.append_child(pugi::node_element);
    // Document order, depth first; an element's children are taken as they stand when the scan
    // reaches it, before its sheet is decoded (which may take rows out of the document).
    std::vector<pugi::xml_node> pending{root};
    while (!pending.empty()) {
        const pugi::xml_node node = pending.back();
        pending.pop_back();
        const std::size_t children = pending.size();
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            if (child.type() == pugi::node_element) pending.push_back(child);
        if (std::strcmp(node.name(), "table:table") == 0) {
            const std::string name = core::trim(requiredAttribute(node, "table:name"));
            // A sheet without tables below it has nothing left for the scan; its rows may
            // already be gone from the document.
            if (!_parseTable(node, name)) pending.resize(children);
        }
    }
}

void OdsDecoder::_parseStyles(pugi::xml_node root) {
    _cellStylesByName.clear();
    auto parseStyle = [this](pugi::xml_node style) {
        const char* name = requiredAttribute(style, "style:name");
        requiredAttribute(style, "style:family");
        const pugi::xml_node properties = xml::firstDescendant(style, "style:table-cell-properties");
        if (!properties) return;
        const pugi::xml_attribute background = properties.attribute("fo:background-color");
        CellStyle cellStyle = CellStyle::defaultStyle();
        if (background) {
            std::string colour = background.value();
            if (const std::size_t hash = colour.find('#'); hash != std::string::npos) colour.erase(hash, 1);
            cellStyle.background = "FF" + core::toUpperCase(colour);
        }
        _cellStylesByName.insert_or_assign(name, std::move(cellStyle));
    };
    if (isNamed(root, "style:style")) parseStyle(root);
    xml::forEachDescendant(root, "style:style", parseStyle);
    _stylesByView.clear();
    for (const auto& [name, style] : _cellStylesByName) _stylesByView.emplace(name, &style);
}

bool OdsDecoder::_parseTable(pugi::xml_node sheet, const std::string& name) {
    SpreadsheetTable& table = _tables.store(name);
    TableState state{table, name};
    SheetShape shape;
    const std::vector<pugi::xml_node> rows = _findRows(sheet, shape);
    // Without tables (or rows) below its rows nothing else reads a row once it is in the table,
    // so each row's part of the document is freed at once: the table then grows into memory the
    // document gives back. pugixml frees a subtree recursively, hence only for shallow sheets.
    const bool freeRows = !shape.hasTables && !shape.hasNestedRows && shape.depth <= kMaxFreedDepth;

    // Trailing empty rows leave the document before their repeat counts are read, so a sheet
    // ending in an empty row repeated to the last row of the sheet costs nothing.
    std::size_t kept = rows.size();
    while (kept > 0 && _isEmptyRowElement(rows[kept - 1])) {
        _removedRows.append_move(rows[kept - 1]);
        --kept;
    }
    for (std::size_t i = 0; i < kept; ++i) {
        _parseRow(rows[i], state);
        if (freeRows) rows[i].parent().remove_child(rows[i]);
    }

    const auto cells = static_cast<__int128>(table.maxRows) * table.maxCols;
    if (cells > limits::kMaxCells)
        tooLarge(name, std::to_string(table.maxRows) + " rows by " + std::to_string(table.maxCols) +
                           " columns would make " + std::to_string(static_cast<std::int64_t>(cells)) +
                           " cells, more than " + std::to_string(limits::kMaxCells));
    _normalizeTable(table);
    return shape.hasTables;
}

std::vector<pugi::xml_node> OdsDecoder::_findRows(pugi::xml_node sheet, SheetShape& shape) const {
    std::vector<pugi::xml_node> rows;
    // Document order, depth first, iterative; the depth is counted below the sheet, openRows
    // is the number of rows around the current node.
    std::size_t depth = 1;
    std::size_t openRows = 0;
    pugi::xml_node node = sheet.first_child();
    while (node) {
        bool isRow = false;
        if (node.type() == pugi::node_element) {
            const char* name = node.name();
            if (std::strcmp(name, "table:table-row") == 0) {
                rows.push_back(node);
                isRow = true;
                if (openRows > 0) shape.hasNestedRows = true;
            } else if (std::strcmp(name, "table:table") == 0) {
                shape.hasTables = true;
            }
        }
        if (depth > shape.depth) shape.depth = depth;
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            ++depth;
            if (isRow) ++openRows;
            continue;
        }
        while (node != sheet && !node.next_sibling()) {
            node = node.parent();
            --depth;
            if (isNamed(node, "table:table-row")) --openRows;
        }
        node = node == sheet ? pugi::xml_node() : node.next_sibling();
    }
    return rows;
}

bool OdsDecoder::_isEmptyRowElement(pugi::xml_node row) {
    _findCells(row, _cellBuffer);
    for (const pugi::xml_node cell : _cellBuffer)
        if (!std::holds_alternative<std::monostate>(_readCell(cell))) return false;
    return true;
}

void OdsDecoder::_parseRow(pugi::xml_node row, TableState& state) {
    _findCells(row, _cellBuffer);
    const std::vector<pugi::xml_node>& cells = _cellBuffer;

    // Trailing empty cells are left out before their repeat counts and styles are read.
    std::size_t kept = cells.size();
    CellValue lastValue;
    while (kept > 0) {
        lastValue = _readCell(cells[kept - 1]);
        if (!std::holds_alternative<std::monostate>(lastValue)) break;
        --kept;
    }
    ValueRow values;
    StyleEntryRow styles;
    values.reserve(kept);
    styles.reserve(kept);
    for (std::size_t i = 0; i < kept; ++i)
        _parseCell(cells[i], i + 1 == kept ? std::move(lastValue) : _readCell(cells[i]), state, values, styles);

    const std::int64_t repeat = _getRowRepeated(row);
    SpreadsheetTable& table = state.table;
    if (repeat <= 0) {
        _countFilledRow(table, values);
        return;
    }
    const auto rowCount = static_cast<std::int64_t>(table.rows.size());
    if (repeat > limits::kMaxRows - rowCount)
        tooLarge(state.name, "a row repeated " + std::to_string(repeat) + " times after " +
                                 std::to_string(rowCount) + " rows would make more than " +
                                 std::to_string(limits::kMaxRows) + " rows");
    const auto width = static_cast<std::int64_t>(values.size());
    const __int128 cells128 = static_cast<__int128>(repeat) * width + state.cells;
    if (cells128 > limits::kMaxCells)
        tooLarge(state.name, "a row of " + std::to_string(width) + " cells repeated " + std::to_string(repeat) +
                                 " times after " + std::to_string(state.cells) + " cells would make more than " +
                                 std::to_string(limits::kMaxCells) + " cells");
    state.cells = static_cast<std::int64_t>(cells128);
    for (std::int64_t i = 1; i < repeat; ++i) {
        table.rows.push_back(values);
        table.styles.push_back(styles);
    }
    table.rows.push_back(std::move(values));
    table.styles.push_back(std::move(styles));
    _countFilledRow(table, table.rows.back());
}

std::int64_t OdsDecoder::_getRowRepeated(pugi::xml_node row) {
    return repeatCount(row, "table:number-rows-repeated");
}

void OdsDecoder::_findCells(pugi::xml_node row, std::vector<pugi::xml_node>& cells) const {
    cells.clear();
    for (pugi::xml_node child = row.first_child(); child; child = child.next_sibling())
        if (isNamed(child, "table:table-cell") || isNamed(child, "table:covered-table-cell")) cells.push_back(child);
}

void OdsDecoder::_parseCell(pugi::xml_node cell, CellValue value, TableState& state, ValueRow& values,
                            StyleEntryRow& styles) const {
    const std::int64_t repeat = _getCellRepeated(cell);
    const CellStyle* style = _styleOf(cell);
    SpreadsheetTable& table = state.table;
    if (repeat <= 0) {
        _countFilledColumn(table, values, value);
        return;
    }
    const auto length = static_cast<std::int64_t>(values.size());
    if (repeat > limits::kMaxColumns - length)
        tooLarge(state.name, "a cell repeated " + std::to_string(repeat) + " times after " + std::to_string(length) +
                                 " cells would make a row wider than " + std::to_string(limits::kMaxColumns) +
                                 " columns");
    values.insert(values.end(), repeat - 1, value);
    values.push_back(std::move(value));
    styles.insert(styles.end(), repeat, style);
    _countFilledColumn(table, values, values.back());
}

std::int64_t OdsDecoder::_getCellRepeated(pugi::xml_node cell) {
    return repeatCount(cell, "table:number-columns-repeated");
}

const CellStyle* OdsDecoder::_styleOf(pugi::xml_node cell) const {
    const pugi::xml_attribute name = cell.attribute("table:style-name");
    if (name) {
        const auto found = _stylesByView.find(std::string_view(name.value()));
        if (found != _stylesByView.end()) return found->second;
    }
    return &CellStyle::defaultStyle();
}

CellValue OdsDecoder::_readCell(pugi::xml_node cell) {
    const pugi::xml_attribute typeAttribute = cell.attribute("office:value-type");
    const std::string_view type = typeAttribute ? typeAttribute.value() : std::string_view();
    if (typeAttribute && (type == "float" || type == "percentage" || type == "currency")) {
        const core::Number number = core::parseNum(requiredAttribute(cell, "office:value"));
        const pugi::xml_attribute formula = cell.attribute("table:formula");
        if (formula && std::strcmp(formula.value(), "of:=TRUE()") == 0) {
            if (const auto* integer = std::get_if<std::int64_t>(&number)) return *integer == 1;
            return std::get<double>(number) == 1.0;
        }
        if (const auto* integer = std::get_if<std::int64_t>(&number)) return *integer;
        return std::get<double>(number);
    }
    if (typeAttribute && type == "boolean")
        return core::toLowerCase(requiredAttribute(cell, "office:boolean-value")) == "true";
    if (typeAttribute && type == "date")
        return _texts.keep(ods::dateValueText(requiredAttribute(cell, "office:date-value")));
    if (typeAttribute && type == "time")
        return _texts.keep(ods::timeValueText(requiredAttribute(cell, "office:time-value")));

    // Text: the direct paragraphs, joined with "\n"; no paragraph at all reads as nothing.
    std::string text;
    bool any = false;
    for (pugi::xml_node child = cell.first_child(); child; child = child.next_sibling()) {
        if (!isNamed(child, "text:p")) continue;
        if (any) text.push_back('\n');
        _readString(child, text);
        any = true;
    }
    if (!any) return std::monostate();
    return _texts.keep(std::move(text));
}

void OdsDecoder::_readString(pugi::xml_node element, std::string& out) { appendText(element, out); }

}  // namespace spreadsheet
