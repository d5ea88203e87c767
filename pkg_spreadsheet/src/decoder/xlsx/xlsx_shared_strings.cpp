/*
 * Turns the token stream of a shared strings part into a list of kept texts, one for each string
 * element. Start tags push open elements on two stacks and reserve places for their results, text
 * tokens fill the innermost open "t", and end tags move the finished text into its reserved place.
 * Elements are matched by depth alone, so each end must be reported with the depth its start had.
 */
#include "decoder/xlsx/xlsx_shared_strings.hpp"

#include <span>
#include <string_view>

#include "decoder/xlsx/xlsx_common.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/limit_error.hpp"
#include "xml/prefix_folding.hpp"

namespace spreadsheet {
namespace {

using Token = xml::PullReader::Token;
using xlsx::ValueText;

// One shared string of several runs: their texts joined without a separator.
std::string joined(std::span<const std::string_view> runs) {
    std::size_t size = 0;
    for (std::string_view run : runs) size += run.size();
    std::string text;
    text.reserve(size);
    for (std::string_view run : runs) text += run;
    return text;
}

// The stacks refer to `runs` and `entries` by index, not by pointer, because both vectors can grow
// while an element is still open.
struct SharedStringsReading {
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

    TextStore& texts;
    WorkbookBudget& budget;
    const std::string& path;
    std::vector<OpenSi> openSi;
    std::vector<OpenT> openT;
    std::vector<std::string> runs;  // one per "t" of the outermost open "si", in start-tag order
    std::vector<KeptText> entries;
    // Depth of the open phonetic run or its properties, 0 when none: a reading aid above the
    // text (furigana), no part of it.
    std::size_t phoneticDepth = 0;

    void start(const xml::PullReader& reader, std::string_view name) {
        // Everything inside a phonetic element is ignored until its own end resets the depth, so a
        // "t" in there opens no run.
        if (phoneticDepth != 0) return;
        if ((name == "rPh" || name == "phoneticPr") && !openSi.empty()) {
            phoneticDepth = reader.depth();
            return;
        }
        if (name == "si") {
            if (openSi.size() >= static_cast<std::size_t>(limits::kMaxSharedStringNesting.value))
                throw limitError(messages::limitExceeded(messages::kSharedStringNesting,
                                                         limits::kMaxSharedStringNesting.value, "levels in " + path),
                                 limits::kMaxSharedStringNesting,
                                 static_cast<std::int64_t>(openSi.size()) + 1, path);
            budget.addSharedString(path);
            // The entry's place is taken at the start tag, so an outer string keeps its position
            // before a nested one that ends earlier.
            openSi.push_back({reader.depth(), entries.size(), runs.size()});
            entries.emplace_back();
        } else if (name == "t" && !openSi.empty()) {
            openT.push_back({reader.depth(), runs.size(), {}});
            runs.emplace_back();
        }
    }

    void text(const xml::PullReader& reader) {
        // Equal depth means the text lies directly in the "t". Text of an element inside it is
        // deeper and dropped, which also covers phonetic text.
        if (!openT.empty() && openT.back().depth == reader.depth()) openT.back().value.add(reader.text());
    }

    // The end of an element at `depth`: a "t" keeps its text, an "si" becomes its entry.
    void end(std::size_t depth) {
        if (phoneticDepth != 0) {
            if (depth == phoneticDepth) phoneticDepth = 0;
            return;
        }
        if (!openT.empty() && openT.back().depth == depth) {
            runs[openT.back().run] = openT.back().value.take();
            openT.pop_back();
        }
        if (!openSi.empty() && openSi.back().depth == depth) {
            const OpenSi si = openSi.back();
            openSi.pop_back();
            // Runs from `firstRun` to the end include those of nested strings. If an "si" holds
            // the run "a" and then a nested "si" with "b", the inner entry starts at run 1 and is
            // "b", the outer starts at run 0 and is "ab".
            const std::span<std::string> own = std::span(runs).subspan(si.firstRun);
            std::size_t size = 0;
            for (const std::string& run : own) size += run.size();
            // Charged before the joined text is built, so the budget can refuse it before that
            // memory is taken.
            budget.addSharedStringBytes(static_cast<std::int64_t>(size), path);
            entries[si.entry] = own.size() == 1 ? texts.keepListed(own.front())
                                                : texts.keepListed(joined(
                                                      std::vector<std::string_view>(own.begin(), own.end())));
            // Cleared only with the outermost string, since enclosing ones still need the earlier
            // runs.
            if (openSi.empty()) runs.clear();
        }
    }
};

}  // namespace

std::vector<KeptText> readXlsxSharedStrings(xml::PullReader& reader, const std::string& path, TextStore& texts,
                                        WorkbookBudget& budget) {
    SharedStringsReading reading{texts, budget, path, {}, {}, {}, {}};
    xml::PrefixFolding names = xlsx::spreadsheetNames();
    for (Token token = reader.next(); token != Token::End; token = reader.next()) {
        // At an end tag the reader's depth is already the parent's, hence the added one.
        if (token == Token::StartElement) reading.start(reader, names.startElement(reader));
        else if (token == Token::Text) reading.text(reader);
        else if (token == Token::EndElement) reading.end(reader.depth() + 1);
    }
    return std::move(reading.entries);
}

}  // namespace spreadsheet
