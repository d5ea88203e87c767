#include "decoder/ods/ods_paragraph_text.hpp"

#include <cstring>

namespace spreadsheet {
namespace {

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

struct OdsParagraphText::Paragraph {
    std::size_t depth;
    TextBuilder builder;
    std::vector<std::size_t> frames;  // where the text of each open element inside it starts
};

OdsParagraphText::OdsParagraphText() = default;
OdsParagraphText::~OdsParagraphText() = default;

void OdsParagraphText::startParagraph(std::string& out, std::size_t depth) {
    _open.push_back(std::make_unique<Paragraph>(Paragraph{depth, TextBuilder(out), {}}));
}

void OdsParagraphText::_frameEveryParagraph() {
    for (const auto& paragraph : _open) paragraph->frames.push_back(paragraph->builder.size());
}

void OdsParagraphText::_appendToEveryParagraph(std::string_view piece) {
    for (const auto& paragraph : _open) paragraph->builder.appendContribution(piece);
}

void OdsParagraphText::_endInParagraphs(std::size_t depth) {
    // Each element inside a paragraph normalises its own text once more; the paragraph itself
    // does not.
    for (const auto& open : _open) {
        if (open->depth < depth) {
            open->builder.normalizeFrom(open->frames.back());
            open->frames.pop_back();
        }
    }
    if (_open.back()->depth == depth) {
        _open.back()->builder.finish();
        _open.pop_back();
    }
}

}  // namespace spreadsheet
