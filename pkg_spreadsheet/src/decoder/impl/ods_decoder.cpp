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
#include "xml/usual_prefixes.hpp"

namespace spreadsheet {
namespace {

using Token = xml::PullReader::Token;

constexpr std::string_view kTable = "table:table";
constexpr std::string_view kRow = "table:table-row";
constexpr std::string_view kCell = "table:table-cell";
constexpr std::string_view kCoveredCell = "table:covered-table-cell";
constexpr std::string_view kParagraph = "text:p";
constexpr std::string_view kStyle = "style:style";
constexpr std::string_view kCellProperties = "style:table-cell-properties";

// The OpenDocument namespaces the decoder reads, with the prefixes it matches names by.
xml::UsualPrefixes openDocumentPrefixes() {
    return xml::UsualPrefixes{
        {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", "office"},
        {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", "style"},
        {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", "text"},
        {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", "table"},
        {"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", "fo"},
    };
}

// The attribute's value; MissingValueError naming it when the current element does not have it.
std::string_view requiredAttribute(xml::UsualPrefixes& prefixes, const xml::PullReader& reader,
                                   std::string_view name) {
    const auto value = prefixes.attribute(reader, name);
    if (!value)
        throw core::MissingValueError(messages::missingOdsAttribute(name, reader.name()));
    return *value;
}

std::optional<std::string> copied(std::optional<std::string_view> value) {
    return value ? std::optional<std::string>(std::string(*value)) : std::nullopt;
}

std::int64_t repeatCount(const std::optional<std::string>& raw) { return raw ? core::parseInt(*raw) : 1; }

// Empty rows and cells count only when something follows them, and so does a bad repeat count
// of theirs: it is kept in `bad` (nothing is returned) until failIfBad meets it.
std::optional<std::int64_t> emptyRepeatCount(const std::optional<std::string>& raw, std::optional<std::string>& bad) {
    try {
        return repeatCount(raw);
    } catch (const core::Error&) {
        bad = raw;
        return std::nullopt;
    }
}

void failIfBad(std::optional<std::string>& bad) {
    if (!bad) return;
    const std::string text = *bad;
    bad.reset();
    core::parseInt(text);
}

[[noreturn]] void tooLarge(const std::string& sheet, const std::string& what) {
    throw core::GeneralException(messages::odsSheetTooLarge(sheet, what), {core::Reason::LimitExceeded});
}

[[noreturn]] void tooDeep(std::string_view what) {
    throw core::GeneralException(messages::limitExceeded(what, limits::kMaxOdsNesting, "levels"), {core::Reason::LimitExceeded});
}

// The text of one paragraph, built from contributions: a contribution has each "\r\n" replaced
// by "\n" on its own, and so has the whole text of each element once it is complete. Text nested
// n levels deep thus passes n times, and each pass takes one carriage return from every run of
// them that ends in a line feed. Passes only count down such runs (Run below) and the removed
// characters go in finish(), so the work stays linear however deep the nesting.
class TextBuilder {
public:
    explicit TextBuilder(std::string& out) : _out(out), _base(out.size()) {}

    std::size_t size() const { return _out.size(); }

    void appendContribution(std::string_view piece) {
        const char* text = piece.data();
        const std::size_t length = piece.size();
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

}  // namespace

// The state of the one pass over content.xml.
struct OdsDecoder::Reading {
    // A row as it is read; applied to each of its tables once it and every row begun before it
    // in that table are complete (rows nested in rows complete first but come later).
    struct Row {
        std::size_t depth = 0;
        std::size_t serial = 0;  // rows in document order, over all tables
        std::size_t tables = 0;  // it belongs to the open tables [0, tables)
        std::optional<std::string> repeat;
        ValueRow values;
        StyleEntryRow styles;
        std::int64_t filledWidth = 0;  // the row's length right after its last value
        // Empty cells not yet followed by a value: left out if none follows, so their repeat
        // counts are read only then. Runs of one style are kept as one entry.
        struct EmptyRun {
            std::int64_t repeat;
            const CellStyle* style;
        };
        std::vector<EmptyRun> emptyCells;
        std::int64_t emptyCellCount = 0;
        std::optional<std::string> badEmptyRepeat;  // stops the runs: reading it fails
        bool done = false;
    };
    struct Table {
        std::unique_ptr<SpreadsheetTable> table = std::make_unique<SpreadsheetTable>();
        std::string name;
        std::size_t depth = 0;
        std::size_t serial = 0;
        std::int64_t cells = 0;
        // Empty rows not yet followed by a row with values, counted; left out at the end.
        std::int64_t emptyRows = 0;
        std::optional<std::string> badEmptyRepeat;
        std::deque<std::shared_ptr<Row>> queue;
        std::size_t lastFilledRow = 0;  // serial of the last row with values
        // Tables begun inside a row of this sheet that is not its direct child (a row in a row
        // group, or a row of a table nested in a cell): when that row ends up among the trailing
        // empty rows left out, the sheet's reading never reaches them, and they are not listed.
        struct Hosted {
            std::size_t hostRow;
            std::size_t table;
            std::string name;
        };
        std::vector<Hosted> hosted;
    };
    struct Cell {
        std::size_t depth = 0;
        Row* row = nullptr;
        std::optional<std::string> repeat;
        const CellStyle* style = nullptr;
        std::optional<CellValue> typed;  // the value of a typed cell, known from its attributes
        std::string text;                // the paragraphs of a text cell, joined with "\n"
        bool anyParagraph = false;
    };
    struct Paragraph {
        std::size_t depth;
        TextBuilder builder;
        std::vector<std::size_t> frames;  // where the text of each open element inside it starts
    };
    struct OpenStyle {
        std::size_t depth;
        std::string name;
    };

    Reading(OdsDecoder& decoder, xml::PullReader& reader) : decoder(decoder), reader(reader) {}

    OdsDecoder& decoder;
    xml::PullReader& reader;
    xml::UsualPrefixes prefixes = openDocumentPrefixes();

    std::optional<std::string_view> attribute(std::string_view name) { return prefixes.attribute(reader, name); }
    std::string_view required(std::string_view name) { return requiredAttribute(prefixes, reader, name); }
    std::vector<std::unique_ptr<Table>> tables;
    std::vector<std::shared_ptr<Row>> rows;
    std::vector<std::unique_ptr<Cell>> cells;
    std::vector<std::unique_ptr<Paragraph>> paragraphs;
    std::vector<OpenStyle> stylesWithoutProperties;
    std::unordered_map<std::string, std::size_t> latestTable;  // name -> serial of the last begun
    std::size_t serial = 0;
    std::size_t rowSerial = 0;

    void run() {
        xml::readWhole(reader, [&](Token token) {
            switch (token) {
            case Token::StartElement: startElement(); break;
            case Token::EndElement: endElement(); break;
            case Token::Text:
                for (const auto& paragraph : paragraphs) paragraph->builder.appendContribution(reader.text());
                break;
            default: break;  // CDATA, comments and processing instructions contribute nothing
            }
        });
    }

    void startElement() {
        const std::size_t depth = reader.depth();
        prefixes.startElement(reader);
        const std::string_view name = prefixes.name(reader.name());
        for (const auto& paragraph : paragraphs) paragraph->frames.push_back(paragraph->builder.size());
        if (name == kStyle) {
            const std::string_view styleName = required("style:name");
            required("style:family");
            stylesWithoutProperties.push_back({depth, std::string(styleName)});
        } else if (name == kCellProperties) {
            // The first such element below a style gives its colours; it is the first for every
            // open style that has none yet.
            if (!stylesWithoutProperties.empty()) {
                CellStyle style = CellStyle::defaultStyle();
                if (const auto background = attribute("fo:background-color")) {
                    std::string colour(*background);
                    if (const std::size_t hash = colour.find('#'); hash != std::string::npos) colour.erase(hash, 1);
                    style.background = "FF" + core::toUpperCase(colour);
                }
                for (const OpenStyle& open : stylesWithoutProperties) decoder._defineStyle(open.name, style);
                stylesWithoutProperties.clear();
            }
        } else if (name == kTable) {
            startTable(depth);
        } else if (name == kRow) {
            if (!tables.empty()) startRow(depth);
        } else if (name == kCell || name == kCoveredCell) {
            if (!rows.empty() && rows.back()->depth + 1 == depth) startCell(depth);
        } else if (name == kParagraph) {
            if (!cells.empty() && cells.back()->depth + 1 == depth && !cells.back()->typed) {
                Cell& cell = *cells.back();
                if (cell.anyParagraph) cell.text.push_back('\n');
                cell.anyParagraph = true;
                paragraphs.push_back(std::make_unique<Paragraph>(Paragraph{depth, TextBuilder(cell.text), {}}));
            }
        }
    }

    void endElement() {
        const std::size_t depth = reader.depth() + 1;  // of the element that ends
        prefixes.endElement(depth);
        const std::string_view name = prefixes.name(reader.name());
        // Each element inside a paragraph normalises its own text once more; the paragraph
        // itself does not.
        for (const auto& open : paragraphs) {
            if (open->depth < depth) {
                open->builder.normalizeFrom(open->frames.back());
                open->frames.pop_back();
            }
        }
        if (!paragraphs.empty() && paragraphs.back()->depth == depth) {
            paragraphs.back()->builder.finish();
            paragraphs.pop_back();
        }
        if (name == kStyle) {
            if (!stylesWithoutProperties.empty() && stylesWithoutProperties.back().depth == depth)
                stylesWithoutProperties.pop_back();
        } else if (name == kCell || name == kCoveredCell) {
            if (!cells.empty() && cells.back()->depth == depth) endCell();
        } else if (name == kRow) {
            if (!rows.empty() && rows.back()->depth == depth) endRow();
        } else if (name == kTable) {
            if (!tables.empty() && tables.back()->depth == depth) endTable();
        }
    }

    // ---- tables --------------------------------------------------------------------------------

    void startTable(std::size_t depth) {
        if (tables.size() >= static_cast<std::size_t>(limits::kMaxOdsNesting)) tooDeep(messages::kOdsTableNesting);
        auto table = std::make_unique<Table>();
        table->name = core::trim(required("table:name"));
        table->depth = depth;
        table->serial = ++serial;
        latestTable[table->name] = table->serial;
        if (!tables.empty() && !rows.empty() && rows.back()->depth != tables.front()->depth + 1)
            tables.front()->hosted.push_back({rows.back()->serial, table->serial, table->name});
        decoder._tables.store(table->name);  // its place in the order is where it begins
        tables.push_back(std::move(table));
    }

    void endTable() {
        std::unique_ptr<Table> open = std::move(tables.back());
        tables.pop_back();
        drain(*open);  // every row inside is complete now; trailing empty rows stay out
        SpreadsheetTable& table = *open->table;
        const auto cells128 = static_cast<__int128>(table.maxRows) * table.maxCols;
        if (cells128 > limits::kMaxCells)
            tooLarge(open->name, messages::odsTableCells(table.maxRows, table.maxCols,
                                                         static_cast<std::int64_t>(cells128), limits::kMaxCells));
        decoder._finishTable(table, open->cells, "sheet \"" + open->name + "\"");
        // A table begun later under the same name (inside this one) replaces it.
        if (latestTable[open->name] == open->serial) decoder._tables.store(open->name) = std::move(table);
        for (const Table::Hosted& hosted : open->hosted)
            if (hosted.hostRow > open->lastFilledRow && latestTable[hosted.name] == hosted.table)
                decoder._tables.erase(hosted.name);
    }

    // ---- rows ----------------------------------------------------------------------------------

    void startRow(std::size_t depth) {
        if (rows.size() >= static_cast<std::size_t>(limits::kMaxOdsNesting)) tooDeep(messages::kOdsRowNesting);
        auto row = std::make_shared<Row>();
        row->depth = depth;
        row->serial = ++rowSerial;
        row->tables = tables.size();
        row->repeat = copied(attribute("table:number-rows-repeated"));
        for (const auto& table : tables) table->queue.push_back(row);
        rows.push_back(std::move(row));
    }

    void endRow() {
        const std::shared_ptr<Row> row = std::move(rows.back());
        rows.pop_back();
        row->done = true;
        row->emptyCells.clear();  // trailing empty cells are left out
        for (std::size_t i = 0; i < row->tables; ++i) drain(*tables[i]);
    }

    void drain(Table& table) {
        while (!table.queue.empty() && table.queue.front()->done) {
            const std::shared_ptr<Row> row = std::move(table.queue.front());
            table.queue.pop_front();
            if (row->values.empty())
                addEmptyRow(table, row->repeat);
            else
                addRow(table, *row);
        }
    }

    void addEmptyRow(Table& table, const std::optional<std::string>& repeat) {
        if (table.badEmptyRepeat) return;
        const std::optional<std::int64_t> counted = emptyRepeatCount(repeat, table.badEmptyRepeat);
        if (!counted) return;
        const std::int64_t count = *counted;
        // Counted up to one past the limit, which fails when the rows are added; never beyond.
        if (count > 0) table.emptyRows = std::min(table.emptyRows + std::min(count, limits::kMaxRows + 1), limits::kMaxRows + 1);
    }

    void addEmptyRowsBefore(Table& table) {
        SpreadsheetTable& t = *table.table;
        if (table.emptyRows > 0) {
            const auto rowCount = static_cast<std::int64_t>(t.rows.size());
            if (table.emptyRows > limits::kMaxRows - rowCount)
                tooLarge(table.name, messages::odsRepeatedRows(table.emptyRows, rowCount, limits::kMaxRows));
            t.rows.resize(t.rows.size() + static_cast<std::size_t>(table.emptyRows));
            t.styles.resize(t.rows.size());
            table.emptyRows = 0;
        }
        failIfBad(table.badEmptyRepeat);
    }

    void addRow(Table& table, const Row& row) {
        addEmptyRowsBefore(table);
        table.lastFilledRow = row.serial;
        SpreadsheetTable& t = *table.table;
        t.maxCols = std::max(t.maxCols, row.filledWidth);
        const std::int64_t repeat = repeatCount(row.repeat);
        if (repeat <= 0) {
            countFilledRow(t, row.values);
            return;
        }
        const auto rowCount = static_cast<std::int64_t>(t.rows.size());
        if (repeat > limits::kMaxRows - rowCount)
            tooLarge(table.name, messages::odsRepeatedRows(repeat, rowCount, limits::kMaxRows));
        const auto width = static_cast<std::int64_t>(row.values.size());
        const __int128 cells128 = static_cast<__int128>(repeat) * width + table.cells;
        if (cells128 > limits::kMaxCells)
            tooLarge(table.name, messages::odsRepeatedRowCells(width, repeat, table.cells, limits::kMaxCells));
        decoder._budget.addCells(repeat * width, "sheet \"" + table.name + "\"");
        table.cells = static_cast<std::int64_t>(cells128);
        for (std::int64_t i = 0; i < repeat; ++i) {
            t.rows.push_back(row.values);
            t.styles.push_back(row.styles);
        }
        countFilledRow(t, t.rows.back());
    }

    // ---- cells ---------------------------------------------------------------------------------

    void startCell(std::size_t depth) {
        auto cell = std::make_unique<Cell>();
        cell->depth = depth;
        cell->row = rows.back().get();
        cell->repeat = copied(attribute("table:number-columns-repeated"));
        const auto styleName = attribute("table:style-name");
        cell->style = styleName ? decoder._styleSlot(*styleName) : &CellStyle::defaultStyle();
        cell->typed = typedValue();
        cells.push_back(std::move(cell));
    }

    // The value of a cell whose type is not text, from its attributes; nothing for text.
    std::optional<CellValue> typedValue() {
        const auto typeAttribute = attribute("office:value-type");
        if (!typeAttribute) return std::nullopt;
        const std::string_view type = *typeAttribute;
        if (type == "float" || type == "percentage" || type == "currency") {
            const core::Number number = core::parseNum(required("office:value"));
            if (attribute("table:formula") == std::optional<std::string_view>("of:=TRUE()")) {
                if (const auto* integer = std::get_if<std::int64_t>(&number)) return CellValue(*integer == 1);
                return CellValue(std::get<double>(number) == 1.0);
            }
            if (const auto* integer = std::get_if<std::int64_t>(&number)) return CellValue(*integer);
            return CellValue(std::get<double>(number));
        }
        if (type == "boolean")
            return CellValue(core::toLowerCase(required("office:boolean-value")) == "true");
        if (type == "date") return CellValue(dateOrTime(dates, required("office:date-value"), ods::dateValueText));
        if (type == "time") return CellValue(dateOrTime(times, required("office:time-value"), ods::timeValueText));
        return std::nullopt;
    }

    // Dates and times repeat down a column: each distinct value is converted and kept once.
    using Converted = std::unordered_map<std::string, Text, NameHash, std::equal_to<>>;
    Converted dates;
    Converted times;
    Text dateOrTime(Converted& known, std::string_view raw, std::string (*convert)(std::string_view)) {
        if (const auto found = known.find(raw); found != known.end()) return found->second;
        const Text text = decoder._texts.keep(convert(raw));
        known.emplace(std::string(raw), text);
        return text;
    }

    void endCell() {
        std::unique_ptr<Cell> cell = std::move(cells.back());
        cells.pop_back();
        CellValue value;
        if (cell->typed) value = *cell->typed;
        else if (cell->anyParagraph) value = decoder._texts.keep(cell->text);
        addCell(*cell->row, value, cell->repeat, cell->style);
    }

    // Errors in a row name its outermost table, which meets the row first.
    const std::string& rowTableName(const Row&) const { return tables.front()->name; }

    void addCell(Row& row, CellValue value, const std::optional<std::string>& rawRepeat, const CellStyle* style) {
        const bool empty = std::holds_alternative<std::monostate>(value);
        if (empty) {
            if (row.badEmptyRepeat || row.emptyCellCount > limits::kMaxColumns) return;  // reading them fails
            const std::optional<std::int64_t> counted = emptyRepeatCount(rawRepeat, row.badEmptyRepeat);
            if (!counted || *counted <= 0) return;
            std::int64_t repeat = *counted;
            repeat = std::min(repeat, limits::kMaxColumns + 1);
            row.emptyCellCount += repeat;
            if (!row.emptyCells.empty() && row.emptyCells.back().style == style)
                row.emptyCells.back().repeat += repeat;
            else
                row.emptyCells.push_back({repeat, style});
            return;
        }
        const std::string& sheet = rowTableName(row);
        for (const Row::EmptyRun& run : row.emptyCells) appendCells(row, sheet, std::monostate(), run.repeat, run.style);
        row.emptyCells.clear();
        row.emptyCellCount = 0;
        failIfBad(row.badEmptyRepeat);
        const std::int64_t repeat = repeatCount(rawRepeat);
        if (repeat <= 0) {
            row.filledWidth = std::max(row.filledWidth, static_cast<std::int64_t>(row.values.size()));
            return;
        }
        appendCells(row, sheet, value, repeat, style);
        row.filledWidth = std::max(row.filledWidth, static_cast<std::int64_t>(row.values.size()));
    }

    static void appendCells(Row& row, const std::string& sheet, CellValue value, std::int64_t repeat,
                            const CellStyle* style) {
        const auto length = static_cast<std::int64_t>(row.values.size());
        if (repeat > limits::kMaxColumns - length)
            tooLarge(sheet, messages::odsRepeatedCells(repeat, length, limits::kMaxColumns));
        row.values.insert(row.values.end(), static_cast<std::size_t>(repeat), value);
        row.styles.insert(row.styles.end(), static_cast<std::size_t>(repeat), style);
    }
};

OdsDecoder::OdsDecoder(std::unique_ptr<ZipArchive> archive) : SpreadsheetDecoder(std::move(archive)) {
    const auto reader = _streamPart("content.xml");
    if (!reader) throw core::FormatError(std::string(messages::kNoRootElement));
    Reading reading(*this, *reader);
    reading.run();
}

OdsDecoder::~OdsDecoder() = default;

const CellStyle* OdsDecoder::_styleSlot(std::string_view name) {
    if (const auto found = _styleSlots.find(name); found != _styleSlots.end()) return found->second;
    CellStyle* slot = &_styleStore.emplace_back(CellStyle::defaultStyle());
    _styleSlots.emplace(std::string(name), slot);
    return slot;
}

void OdsDecoder::_defineStyle(const std::string& name, const CellStyle& style) {
    _cellStylesByName.insert_or_assign(name, style);
    *const_cast<CellStyle*>(_styleSlot(name)) = style;
}

}  // namespace spreadsheet
