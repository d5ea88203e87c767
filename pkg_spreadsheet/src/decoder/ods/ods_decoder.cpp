/*
 * Streams content.xml once and turns its tables into sheets while the constructor runs. Start and
 * end tags are matched by depth, so an element that was skipped at its start is also ignored at
 * its end. A cell takes its style and typed value from its start tag, collects paragraph text only
 * when it has no typed value, and joins its row when it ends. Finished tables go to the base
 * decoder, and nested ones that turn out not to count are then dropped.
 */
#include "decoder/ods/ods_decoder.hpp"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "decoder/ods/ods_cell.hpp"
#include "decoder/ods/ods_cell_values.hpp"
#include "decoder/ods/ods_common.hpp"
#include "decoder/ods/ods_open_tables.hpp"
#include "decoder/ods/ods_paragraph_text.hpp"
#include "pkg_core/errors.hpp"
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
    // Names are matched by namespace, so a document that binds other prefixes to these URIs still
    // yields the names above.
    return xml::UsualPrefixes{
        {"urn:oasis:names:tc:opendocument:xmlns:office:1.0", "office"},
        {"urn:oasis:names:tc:opendocument:xmlns:style:1.0", "style"},
        {"urn:oasis:names:tc:opendocument:xmlns:text:1.0", "text"},
        {"urn:oasis:names:tc:opendocument:xmlns:table:1.0", "table"},
        {"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0", "fo"},
    };
}

}  // namespace

// The one pass over content.xml: each element goes to the reader of its kind, and each table
// that ends takes its place among the sheets.
struct OdsDecoder::Reading {
    Reading(OdsDecoder& decoder, xml::PullReader& reader)
        : decoder(decoder), reader(reader), values(decoder._texts, decoder._madeTexts), tables(decoder._budget, decoder._rows) {}

    OdsDecoder& decoder;
    xml::PullReader& reader;
    xml::UsualPrefixes prefixes = openDocumentPrefixes();
    // Binds to prefixes and reader, so both are declared before it.
    ods::Attributes attributes{prefixes, reader};
    OdsCellValues values;
    OdsOpenTables tables;
    OdsParagraphText paragraphs;
    // Held by pointer because an open paragraph writes straight into its cell's text, which must
    // not move when a nested cell makes this vector grow.
    std::vector<std::unique_ptr<OdsCell>> cells;  // open cells, the innermost last

    void run() {
        xml::readWhole(reader, [&](Token token) {
            switch (token) {
            case Token::StartElement: startElement(); break;
            case Token::EndElement: endElement(); break;
            case Token::Text: paragraphs.text(reader.text()); break;
            default: break;  // CDATA, comments and processing instructions contribute nothing
            }
        });
    }

    void startElement() {
        const std::size_t depth = reader.depth();
        // Must come before any name or attribute lookup, as this element may itself declare the
        // prefixes it uses.
        prefixes.startElement(reader);
        const std::string_view name = prefixes.name(reader.name());
        // Comes before a paragraph can open below: a paragraph has frames only for elements inside
        // it, and the end tag removes none for the paragraph itself.
        paragraphs.startElement();
        if (name == kStyle) {
            decoder._styles.startStyle(attributes, depth);
        } else if (name == kCellProperties) {
            decoder._styles.cellProperties(attributes);
        } else if (name == kTable) {
            tables.startTable(attributes, depth);
        } else if (name == kRow) {
            tables.startRow(attributes, depth);
        } else if (name == kCell || name == kCoveredCell) {
            // A cell whose parent is not the innermost open row gets no entry in cells.
            if (OdsRow* row = tables.rowOfCellAt(depth)) {
                startCell(*row, depth);
                // Must follow startCell, which reads the attributes before this moves the reader
                // on and supplies the cell that the paragraph is added to.
                plainParagraph(depth + 1);
            }
        } else if (name == kParagraph) {
            startParagraph(depth);
        }
    }

    void startParagraph(std::size_t depth) {
        // Only direct children of the innermost cell count: for a cell at depth 5 a paragraph at
        // depth 6 is read, one at depth 7 inside another element is not.
        if (!cells.empty() && cells.back()->depth + 1 == depth && !cells.back()->typed) {
            OdsCell& cell = *cells.back();
            // Tested by flag and not by text length, so an empty first paragraph keeps its line:
            // "" and "b" give "\nb".
            if (cell.anyParagraph) cell.text.push_back('\n');
            cell.anyParagraph = true;
            paragraphs.startParagraph(cell.text, depth);
        }
    }

    // A cell's usual content, <text:p>TEXT</text:p> as its first child at `depth`, in one step,
    // through what its three tokens would run: the start of an element without attributes, its
    // text, its end.
    void plainParagraph(std::size_t depth) {
        // When the next content has any other shape, nothing is done here and run() handles the
        // tokens one by one.
        const std::optional<std::string_view> text = reader.textElement(kParagraph);
        if (!text) return;
        prefixes.startElementWithoutAttributes(depth);
        // The literal prefix may be bound to another namespace in this document, so the name is
        // resolved again before it counts as a paragraph. The text is passed on either way, for
        // paragraphs further out that are still open.
        const std::string_view name = prefixes.name(kParagraph);
        paragraphs.startElement();
        if (name == kParagraph) startParagraph(depth);
        paragraphs.text(*text);
        prefixes.endElement(depth);
        paragraphs.endElement(depth);
    }

    void endElement() {
        // The reader has already stepped out: a cell that started at depth 5 ends with the reader
        // at 4, and adding one gives the depth it was stored under.
        const std::size_t depth = reader.depth() + 1;  // of the element that ends
        prefixes.endElement(depth);
        const std::string_view name = prefixes.name(reader.name());
        paragraphs.endElement(depth);
        if (name == kStyle) {
            decoder._styles.endStyle(depth);
        } else if (name == kCell || name == kCoveredCell) {
            // Without the depth test, the end of a skipped cell nested in an open one would close
            // the outer cell too early.
            if (!cells.empty() && cells.back()->depth == depth) endCell();
        } else if (name == kRow) {
            tables.endRow(depth);
        } else if (name == kTable) {
            if (auto finished = tables.endTable(depth)) storeTable(*finished);
        }
    }

    void startCell(OdsRow& row, std::size_t depth) {
        auto cell = std::make_unique<OdsCell>();
        cell->depth = depth;
        // A plain pointer is enough: the row stays open, and so alive, until after its cells have
        // ended.
        cell->row = &row;
        cell->repeat = attributes.copy("table:number-columns-repeated");
        const auto styleName = attributes.find("table:style-name");
        cell->style = styleName ? decoder._styles.slot(*styleName) : &CellStyle::defaultStyle();
        // Decided before any paragraph is seen, because startParagraph ignores the text of a cell
        // that has a typed value.
        cell->typed = values.typedValue(attributes);
        cells.push_back(std::move(cell));
    }

    void endCell() {
        // Taken off the stack first, so the enclosing cell is innermost again, yet kept alive here
        // until its row has taken the value.
        const std::unique_ptr<OdsCell> cell = std::move(cells.back());
        cells.pop_back();
        tables.endCell(*cell->row, values.value(*cell), cell->repeat, cell->style);
    }

    void storeTable(OdsOpenTables::Finished& finished) {
        decoder._endTable(finished.table, finished.extent, finished.countedCells, "sheet \"" + finished.name + "\"");
        // These tables were nested in this one, so they ended and were stored earlier; only now is
        // it known that their host rows are left out.
        for (const std::string& name : finished.unlisted) decoder._rows.drop(name);
    }
};

OdsDecoder::OdsDecoder(std::unique_ptr<ZipArchive> archive, TableRows& rows, const Limits& limits)
    : SpreadsheetDecoder(std::move(archive), rows, limits) {
    // Cells refer to styles by pointer into these slots, so the rows are given the slots before
    // any cell is read.
    _rows.keepStyles(_styles.slots());
    const auto reader = _streamPart("content.xml");
    if (!reader) throw core::FormatError(std::string(messages::kNoRootElement));
    Reading reading(*this, *reader);
    reading.run();
}

OdsDecoder::~OdsDecoder() = default;

}  // namespace spreadsheet
