#pragma once
// The text of "text:p" paragraphs as the document streams by. A paragraph's text is what its text
// nodes contribute, at any depth, each with "\r\n" made "\n"; the text of every element inside
// it is normalised that way once more when the element ends, so text nested n levels deep passes
// n times. Paragraphs may be open inside paragraphs (through a table nested in a cell); text then
// counts for each of them.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet {

class OdsParagraphText {
public:
    OdsParagraphText();
    ~OdsParagraphText();
    OdsParagraphText(const OdsParagraphText&) = delete;
    OdsParagraphText& operator=(const OdsParagraphText&) = delete;

    // A paragraph begins at `depth`; its text is appended to `out`, which must outlive it.
    void startParagraph(std::string& out, std::size_t depth);

    // Call on every start element (before a paragraph it may begin), every text node, and every
    // end element with the depth of the element that ends.
    void startElement() {
        if (!_open.empty()) _frameEveryParagraph();
    }
    void text(std::string_view piece) {
        if (!_open.empty()) _appendToEveryParagraph(piece);
    }
    void endElement(std::size_t depth) {
        if (!_open.empty()) _endInParagraphs(depth);
    }

private:
    struct Paragraph;

    void _frameEveryParagraph();
    void _appendToEveryParagraph(std::string_view piece);
    void _endInParagraphs(std::size_t depth);

    std::vector<std::unique_ptr<Paragraph>> _open;
};

}  // namespace spreadsheet
