#pragma once
// A pull reader over a workbook part as it is inflated (worksheets, shared strings, ODS
// content, workbook, relationships): the text arrives in pieces from a source and only the
// current token is held, so memory does not grow with the part. It reads well-formed XML 1.0
// with one root element and hands out texts as the document means them: entities and character
// references decoded, white-space text kept; a document that is not well formed, or has text or
// a CDATA section outside the root, is a format error naming the part and the line. As XML 1.0
// says, CR LF and a lone CR are read as LF (a "&#13;" reference still gives a CR), and a
// character reference to a code point XML does not allow is a format error. The
// text must be UTF-8; invalid bytes are a format error.
//
// Views handed out (names, attributes, texts) stay valid until the next call of next().
// Nesting, attributes per element and the size of one token are bounded (limits.hpp).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pkg_spreadsheet/limits.hpp"
#include "pkg_core/errors.hpp"

namespace spreadsheet::xml {

class PullReader {
public:
    enum class Token {
        StartElement,  // name(), attribute(); an empty element gives StartElement then EndElement
        EndElement,    // name()
        Text,          // text(); white space included; never for text outside the root
        Cdata,         // text()
        Other,         // a comment or a processing instruction inside the root element
        End,           // the whole text was read and is a well-formed document with one root
    };

    // Fills `out` with up to `capacity` bytes of the text; 0 only at its end.
    using Source = std::function<std::size_t(char* out, std::size_t capacity)>;

    // FormatError at once for an empty text. `part` names the text in errors, which give the
    // line where the text stops being XML.
    explicit PullReader(Source source, std::string part = {});
    // A whole text in memory (tests, benchmarks).
    explicit PullReader(const std::string& text);

    // The longest tag, text or comment allowed: limits::kMaxXmlTokenBytes unless lowered (tests).
    void limitTokens(Limit bytes) { _maxTokenBytes = bytes; }

    // The next node; FormatError when the text is not well formed or has no single root.
    Token next();

    std::string_view name() const { return _name; }
    std::string_view text() const { return _text; }
    // Every attribute of the current start element, in document order.
    const std::vector<std::pair<std::string_view, std::string_view>>& attributes() const { return _attributes; }
    // Open elements around the current token: after StartElement it counts the new element,
    // after EndElement it no longer counts the closed one; for text it counts the parent chain.
    std::size_t depth() const { return _stack.size(); }
    // Right after a StartElement (not one that closes itself): when the element's first child is
    // written exactly `<name>TEXT</name>`, no attributes, TEXT not empty and free of references
    // and markup, whole in the text read so far, reads that child and returns TEXT. What the
    // caller sees is what next() would have given: StartElement `name`, Text TEXT, EndElement
    // `name`, after which the reader stands as after that EndElement. Nothing, and nothing
    // read, for any other shape. The view lasts until the next call of next().
    std::optional<std::string_view> textElement(std::string_view name);
    // The first attribute of the current start element with this exact name.
    std::optional<std::string_view> attribute(std::string_view name) const {
        for (const auto& [attrName, value] : _attributes)
            if (attrName == name) return value;
        return std::nullopt;
    }

private:
    [[noreturn]] void _fail(std::string_view reason, const char* at) const;
    std::string _error(std::string_view reason, const char* at) const;
    // The line of the text at `at`, from 1.
    std::uint64_t _line(const char* at) const;
    // LimitExceeded when a token from `start` to `end` is longer than the limit.
    void _checkTokenSize(const char* start, const char* end) const;
    // Reads more of the text, keeping [_p, _end); false when the text has ended.
    bool _refill();
    // The steps of next().
    void _forgetEndedName();
    Token _endOfSelfClosed();
    std::optional<Token> _textUpToMarkup();
    std::optional<Token> _markup();
    void _accept(char* from, std::size_t count);
    char* _markupEnd(char* s);
    std::string_view _decode(char* begin, char* end);
    char* _parseAttributes(char* s, bool declaration, bool& selfClosing);
    char* _plainStartTag(char* s);
    Token _startElement(char* s);
    Token _openElement(char* name, char* next);
    bool _plainEndTag(char* s);
    Token _endElement(char* s);
    bool _processingInstruction(char* s);  // true when a node for the caller was made
    bool _exclamation(char* s, Token& token);
    char* _doctypeGroup(char* s);
    void _shapeError(std::string_view reason, const char* at);
    void _finish();

    Source _source;
    std::string _part;
    Limit _maxTokenBytes = limits::kMaxXmlTokenBytes;
    std::unique_ptr<char[]> _buffer;  // the current piece of the text (not zero-filled); *_end is '\0'
    std::size_t _capacity = 0;        // bytes of text _buffer holds at most (plus the '\0')
    char* _p = nullptr;         // the next token
    char* _end = nullptr;       // the end of the text read and checked so far
    std::uint64_t _base = 0;         // offset in the text of _buffer[0]
    std::uint64_t _linesBefore = 0;  // line feeds in the text before _buffer[0]
    bool _exhausted = false;    // the source has ended
    std::string _held;          // bytes of an incomplete UTF-8 sequence at the end of a piece
    bool _afterCr = false;      // the last byte read was a CR (made LF): a LF right after it goes
    std::string _scratch;       // decoded texts of the current token
    std::size_t _scratchUsed = 0;
    const char* _declarationEnd = nullptr;  // "?>" of the XML declaration being read

    std::string _openNames;                  // names of the open elements, one after another
    std::vector<std::size_t> _stack;         // where each open element's name starts
    std::size_t _namesKeep = std::string::npos;  // _openNames is cut here on the next call
    std::vector<std::pair<std::string_view, std::string_view>> _attributes;
    std::string_view _name;
    std::string_view _text;
    bool _pendingEnd = false;
    bool _seenRoot = false;
    bool _seenDoctype = false;
    std::size_t _topNodes = 0;
    std::string _shape;  // the first fault of the document's shape, reported at the end
    std::uint64_t _shapeLine = 0;  // its line, 0 for a second root element
};

// Reads the whole text, handing every token but the last to onToken. A decoder's rules run on
// a stream, but a malformed part must fail as malformed whichever rule it meets first: the first
// error a rule throws is kept, the rules rest, and it is thrown once the rest of the text has
// proved well formed. A spent workbook budget (GeneralException) and running out of memory end
// the reading at once.
template <class OnToken>
void readWhole(PullReader& reader, OnToken&& onToken) {
    std::exception_ptr ruleError;
    for (;;) {
        const PullReader::Token token = reader.next();
        if (token == PullReader::Token::End) break;
        if (ruleError) continue;
        try {
            onToken(token);
        } catch (const core::GeneralException&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (...) {
            ruleError = std::current_exception();
        }
    }
    if (ruleError) std::rethrow_exception(ruleError);
}

}  // namespace spreadsheet::xml
