#pragma once
// A pull reader over the inflated text of a large workbook part (worksheets, shared strings).
// A DOM of a worksheet costs about five times its text, so these parts are read token by token
// instead. The reader accepts and rejects exactly what xml::parse does (the same pugixml options
// and the same document-shape checks), and gives the same node texts: entities and character
// references decoded, white-space text kept, line ends as written, a node's text ending at a
// decoded U+0000 as pugixml's texts do. Entities are decoded in place, so the reader needs the
// text as a mutable buffer that outlives every view it hands out.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace spreadsheet {

class XlsxXmlReader {
public:
    enum class Token {
        StartElement,  // name(), attribute(); an empty element gives StartElement then EndElement
        EndElement,    // name()
        Text,          // text(); white space included; never for text outside the root
        Cdata,         // text()
        Other,         // a comment or a processing instruction inside the root element
        End,           // the whole text was read and is a well-formed document with one root
    };

    // FormatError at once for an empty text or a U+0000 anywhere, like xml::parse.
    explicit XlsxXmlReader(std::string& text);

    // The next node; FormatError when the text is not well formed or has no single root.
    Token next();

    std::string_view name() const { return _name; }
    std::string_view text() const { return _text; }
    // Every attribute of the current start element, in document order.
    const std::vector<std::pair<std::string_view, std::string_view>>& attributes() const { return _attributes; }
    // Open elements around the current token: after StartElement it counts the new element,
    // after EndElement it no longer counts the closed one; for text it counts the parent chain.
    std::size_t depth() const { return _stack.size(); }
    // The first attribute of the current start element with this exact name.
    std::optional<std::string_view> attribute(std::string_view name) const {
        for (const auto& [attrName, value] : _attributes)
            if (attrName == name) return value;
        return std::nullopt;
    }

private:
    [[noreturn]] void _fail(const char* reason, const char* at) const;
    std::string_view _decode(char* begin, char* end);
    char* _parseAttributes(char* s, bool declaration, bool& selfClosing);
    Token _startElement(char* s);
    Token _endElement(char* s);
    bool _processingInstruction(char* s);  // true when a node for the caller was made
    bool _exclamation(char* s, Token& token);
    char* _doctypeGroup(char* s);
    void _shapeError(const char* reason, const char* at);
    void _finish();

    char* _begin;
    char* _p;
    char* _end;  // *_end is always '\0'
    std::vector<std::string_view> _stack;
    std::vector<std::pair<std::string_view, std::string_view>> _attributes;
    std::string_view _name;
    std::string_view _text;
    bool _pendingEnd = false;
    bool _seenRoot = false;
    bool _seenDoctype = false;
    std::size_t _topNodes = 0;
    std::string _shape;  // the first fault of the document's shape, reported at the end
};

}  // namespace spreadsheet
