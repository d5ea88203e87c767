/*
 * Builds the style tables of a workbook in two stages: one pass over the part copies the needed
 * attributes as raw text, then the tables are computed from those copies. The second stage has a
 * fixed order because later tables look into earlier ones: fill backgrounds need the palette, and
 * cell styles need both. Elements may come in a different order in the part, which is why nothing
 * is resolved during the pass.
 */
#include "decoder/xlsx/xlsx_styles.hpp"

#include <optional>
#include <string_view>

#include "decoder/xlsx/xlsx_common.hpp"
#include "decoder/xlsx/xlsx_decoder.hpp"
#include "pkg_core/numbers.hpp"
#include "pkg_core/string_extension.hpp"
#include "pkg_core/text.hpp"
#include "xml/prefix_folding.hpp"

namespace spreadsheet {
namespace {

using Token = xml::PullReader::Token;
using xlsx::copied;
using xlsx::kBlack;
using xlsx::kNull;
using xlsx::kWhite;

// The elements of the part that the tables are built from, as written, collected in one pass.
struct StyleElements {
    // An absent attribute stays distinct from an empty one: without numFmtId the format is 0,
    // while a text that is present gets parsed.
    struct Xf {
        std::optional<std::string> numFmtId;
        std::optional<std::string> fillId;
    };
    struct NumFmt {
        std::optional<std::string> id;
        std::optional<std::string> formatCode;
    };
    struct BgColor {
        std::optional<std::string> rgb;
        std::optional<std::string> indexed;
    };
    struct PatternFill {
        // Decides how the fill is read later: without child nodes its patternType stands as the
        // background, otherwise its bgColor children supply it.
        bool hasChildNode = false;
        std::optional<std::string> patternType;
        std::vector<BgColor> bgColors;
    };

    bool hasCellStyleXfs = false;
    std::vector<Xf> xfs;
    std::vector<NumFmt> numFmts;
    std::vector<std::string> customColors;
    std::vector<PatternFill> fills;
};

// The first element of a name in document order, whose direct children of one name are taken.
struct FirstElement {
    std::string_view name;
    std::string_view childName;
    std::size_t depth = 0;  // while it is open
    bool seen = false;

    // Whether the start element at `depth` named `element` is one of its children.
    bool start(std::string_view element, std::size_t at) {
        // `depth` is the container's own depth, so only direct children match. Once the container
        // has closed, `seen` keeps a second one of the same name from opening.
        if (depth != 0 && at == depth + 1 && element == childName) return true;
        if (!seen && element == name) {
            seen = true;
            depth = at;
        }
        return false;
    }
    void end(std::size_t at) {
        if (at == depth) depth = 0;
    }
};

StyleElements collect(xml::PullReader& reader) {
    StyleElements found;
    FirstElement cellXfs{"cellXfs", "xf"};
    FirstElement numFmts{"numFmts", "numFmt"};
    FirstElement indexedColors{"indexedColors", "rgbColor"};
    // Fills can nest, so open ones form a stack. Each is known by its index, as `found.fills` may
    // reallocate while it is open.
    struct OpenFill {
        std::size_t depth;
        std::size_t index;
    };
    std::vector<OpenFill> openFills;
    xml::PrefixFolding names = xlsx::spreadsheetNames();
    for (Token token = reader.next(); token != Token::End; token = reader.next()) {
        if (token == Token::EndElement) {
            const std::size_t depth = reader.depth() + 1;
            cellXfs.end(depth);
            numFmts.end(depth);
            indexedColors.end(depth);
            if (!openFills.empty() && openFills.back().depth == depth) openFills.pop_back();
            continue;
        }
        // Any node directly inside the innermost open fill is a child node of it.
        const std::size_t parentDepth = token == Token::StartElement ? reader.depth() - 1 : reader.depth();
        if (!openFills.empty() && openFills.back().depth == parentDepth)
            found.fills[openFills.back().index].hasChildNode = true;
        if (token != Token::StartElement) continue;

        const std::string_view name = names.startElement(reader);
        const std::size_t depth = reader.depth();
        if (cellXfs.start(name, depth))
            found.xfs.push_back({copied(reader.attribute("numFmtId")), copied(reader.attribute("fillId"))});
        if (numFmts.start(name, depth))
            found.numFmts.push_back({copied(reader.attribute("numFmtId")), copied(reader.attribute("formatCode"))});
        // A colour without rgb still takes a place, so the colours after it keep their index.
        if (indexedColors.start(name, depth))
            found.customColors.emplace_back(reader.attribute("rgb").value_or(kNull));
        if (name == "cellStyleXfs") found.hasCellStyleXfs = true;
        // Only a direct child of the innermost open fill counts, not a bgColor deeper inside it.
        if (name == "bgColor" && !openFills.empty() && openFills.back().depth == depth - 1)
            found.fills[openFills.back().index].bgColors.push_back(
                {copied(reader.attribute("rgb")), copied(reader.attribute("indexed"))});
        if (name == "patternFill") {
            openFills.push_back({depth, found.fills.size()});
            found.fills.push_back({false, copied(reader.attribute("patternType")), {}});
        }
    }
    return found;
}

// An rgb value wins over an index. With the default palette, indexed "2" gives "FFFF0000", while
// "64" lies past its last entry and comes back as the text "64", which the integer check in read
// later turns into white. With neither attribute the result is "null".
std::string bgColor(const StyleElements::BgColor& bg, const std::vector<std::string>& colors) {
    const std::string_view rgb = bg.rgb ? std::string_view(*bg.rgb) : std::string_view(kNull);
    const std::string_view indexed = bg.indexed ? std::string_view(*bg.indexed) : std::string_view(kNull);
    if (rgb != kNull || indexed == kNull) return std::string(rgb);
    const std::int64_t position = core::tryParseInt(indexed).value_or(-1);
    if (position >= 0 && position < static_cast<std::int64_t>(colors.size()))
        return colors[static_cast<std::size_t>(position)];
    return std::string(indexed);
}

}  // namespace

// A missing or unreadable id means fill 0 and the word "true" means 1. A negative number is passed
// on as it is, and the caller has to reject it.
std::int64_t XlsxStyles::fillIndex(const std::optional<std::string>& fillId) {
    if (!fillId) return 0;
    const std::string text = core::trim(*fillId);
    if (const auto value = core::tryParseInt(text)) return *value;
    return core::toLowerCase(text) == "true" ? 1 : 0;
}

XlsxStyles XlsxStyles::read(xml::PullReader* reader) {
    XlsxStyles styles;
    // Without a styles part only the palette is filled; the other tables keep their initial state.
    if (reader == nullptr) {
        styles.colors = defaultPalette();
        return styles;
    }
    const StyleElements found = collect(*reader);

    // The tables in the order that decides which error a damaged part ends in. A part without
    // "cellXfs" has no cell formats: every cell reads with the default ones.
    for (const StyleElements::Xf& xf : found.xfs)
        styles.numFormats.push_back(xf.numFmtId ? core::parseInt(*xf.numFmtId) : 0);

    // A repeated id keeps the last code, and an entry without an id is skipped.
    for (const StyleElements::NumFmt& numFmt : found.numFmts)
        if (numFmt.id) styles.numFormatCodes[core::parseInt(*numFmt.id)] = numFmt.formatCode.value_or(kNull);

    // A list of 64 or more colours replaces the default palette. A shorter one is appended after
    // its 64 entries, so three custom colours get the indexes 64 to 66.
    if (found.customColors.size() >= 64) {
        styles.colors = found.customColors;
    } else {
        styles.colors = defaultPalette();
        styles.colors.insert(styles.colors.end(), found.customColors.begin(), found.customColors.end());
    }

    for (const StyleElements::PatternFill& fill : found.fills) {
        if (!fill.hasChildNode) {
            styles.patternFillBackgrounds.push_back(fill.patternType.value_or(kNull));
            continue;
        }
        for (const StyleElements::BgColor& bg : fill.bgColors)
            styles.patternFillBackgrounds.push_back(bgColor(bg, styles.colors));
    }

    // Only the presence of "cellStyleXfs" matters, not its content. Without it no cell style is
    // added, though the number formats above are already filled.
    if (!found.hasCellStyleXfs) return styles;
    const std::vector<std::string>& fills = styles.patternFillBackgrounds;
    for (const StyleElements::Xf& xf : found.xfs) {
        const std::int64_t i = fillIndex(xf.fillId);
        // Must come before the cast, which would turn a negative index into a huge unsigned one.
        if (i < 0) xlsx::throwIndex("Fill", i, fills.size());
        const auto position = static_cast<std::size_t>(i);
        std::string c;
        // An index past the fills falls back to the palette entry of the same number, then to
        // white. With two fills and the default palette, fillId 5 gives "FFFFFF00".
        if (position < fills.size() || position < styles.colors.size()) {
            c = position < fills.size() ? fills[position] : styles.colors[position];
            if (c == "none" || c.empty()) c = kWhite;
        } else {
            c = kWhite;
        }
        // Catches palette indexes that bgColor could not resolve and returned as text.
        if (core::StringExtension::isInteger(c)) c = kWhite;
        // One style is added per xf in document order, so a style has the same position as its
        // number format in `numFormats`.
        styles.cellStyles->add(CellStyle{kBlack, std::move(c)});
    }
    return styles;
}

// Built on the first call and shared by reference afterwards. The position is the colour index, so
// the order must not change; entries 8 to 15 repeat 0 to 7 and have to stay for the later indexes
// to hold.
const std::vector<std::string>& XlsxStyles::defaultPalette() {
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

}  // namespace spreadsheet
