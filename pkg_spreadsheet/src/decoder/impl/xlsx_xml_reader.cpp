/*
 * Turns one XML text into a stream of tokens, one per next() call, accepting and rejecting markup
 * by pugixml's rules. It works inside the caller's string: a cursor moves forward over it, and
 * references are decoded in place, so the string must outlive the reader and stay unmodified by
 * others. A stack of open element names pairs start and end tags and also tells whether the cursor
 * is at the top level. Syntax errors throw at once, while faults in the document's overall shape
 * are recorded and thrown when the end is reached, so callers must read through to the End token
 * to learn of them.
 */
#include "decoder/impl/xlsx_xml_reader.hpp"

#include <cstdint>
#include <cstring>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/messages.hpp"

namespace spreadsheet {
namespace {

// pugixml's character classes: names start with a letter, "_", ":" or any byte above 127 and
// continue with those, digits, "-" and "."; white space is tab, LF, CR and space only.
constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The cast matters where char is signed: the byte 0xC3 would otherwise compare as -61 and fail the
// test for 128 and above.
constexpr bool isStartSymbol(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 128 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':';
}
constexpr bool isSymbol(char c) {
    return isStartSymbol(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Needs no end pointer, because the string's terminating zero is not white space and stops the
// loop.
char* skipSpace(char* s) {
    while (isSpace(*s)) ++s;
    return s;
}

// pugixml's UTF-8 writer: no check for surrogates or values above U+10FFFF.
char* writeCodePoint(char* out, std::uint32_t ch) {
    // U+20AC takes the three-byte branch: 0xE0 | 2, 0x80 | 2 and 0x80 | 0x2C give E2 82 AC.
    if (ch < 0x80) {
        *out++ = static_cast<char>(ch);
    } else if (ch < 0x800) {
        *out++ = static_cast<char>(0xC0 | (ch >> 6));
        *out++ = static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (ch >> 12));
        *out++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (ch >> 18));
        *out++ = static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (ch & 0x3F));
    }
    return out;
}

// A mismatch stops the comparison, and the terminating zero matches no character of a word, so a
// word cut off by the end of the text simply fails.
bool matches(const char* s, const char* word) {
    for (; *word != '\0'; ++s, ++word)
        if (*s != *word) return false;
    return true;
}

// The first occurrence of `what` at or after s before the end, or null.
char* find(char* s, char* end, std::string_view what) {
    // Without this test, a start beyond the end would make the subtraction negative and turn into
    // a huge length.
    if (s >= end) return nullptr;
    const std::string_view hay(s, static_cast<std::size_t>(end - s));
    const std::size_t at = hay.find(what);
    return at == std::string_view::npos ? nullptr : s + at;
}

constexpr const char* kBadPi = "Error parsing document declaration/processing instruction";
constexpr const char* kBadComment = "Error parsing comment";
constexpr const char* kBadCdata = "Error parsing CDATA section";
constexpr const char* kBadDoctype = "Error parsing document type declaration";
constexpr const char* kBadStartElement = "Error parsing start element tag";
constexpr const char* kBadAttribute = "Error parsing element attribute";
constexpr const char* kBadEndElement = "Error parsing end element tag";
constexpr const char* kMismatch = "Start-end tags mismatch";
constexpr const char* kUnrecognizedTag = "Unrecognized tag";

}  // namespace

XlsxXmlReader::XlsxXmlReader(std::string& text)
    : _begin(text.data()), _p(text.data()), _end(text.data() + text.size()) {
    // With embedded zeros ruled out, a zero byte can only be the terminator at _end. The scanning
    // loops below rely on this to stop without checking bounds.
    if (const void* nul = std::memchr(_begin, '\0', text.size()); nul != nullptr)
        _fail("Invalid character U+0000", static_cast<const char*>(nul));
    if (text.empty()) throw core::FormatError(std::string(messages::kNoRootElement));
    // Only the cursor skips the byte order mark; _begin stays put, so reported offsets include its
    // three bytes.
    if (matches(_p, "\xEF\xBB\xBF")) _p += 3;
    _stack.reserve(16);
    _attributes.reserve(8);
}

// Always throws, and callers count on that: several continue with pointers that are valid only if
// the check passed. Decoding in place does not move later markup, so offsets fit the text as it
// was passed in.
void XlsxXmlReader::_fail(const char* reason, const char* at) const {
    throw core::FormatError(std::string(reason) + " at offset " + std::to_string(at - _begin));
}

// Decodes the five entities and character references in place, leaving anything else that
// starts with "&" as written; the text ends at a decoded U+0000.
std::string_view XlsxXmlReader::_decode(char* begin, char* end) {
    // Text without "&" is returned as it stands, with nothing written.
    char* amp = static_cast<char*>(std::memchr(begin, '&', static_cast<std::size_t>(end - begin)));
    if (amp == nullptr) return {begin, static_cast<std::size_t>(end - begin)};
    // The write position w trails the read position r, since each reference is longer than the
    // bytes it yields: "&#x80;" is six characters for two bytes. Output therefore cannot overwrite
    // unread input.
    char* w = amp;
    char* r = amp;
    while (r < end) {
        if (*r != '&') {
            *w++ = *r++;
            continue;
        }
        // Lookahead from here cannot run past the end: the byte there is a quote, "<" or the
        // terminator, and none of these occurs in a reference.
        char* q = r + 1;
        if (*q == '#') {
            std::uint32_t code = 0;
            bool ok = false;
            // Only a lowercase "x" marks hexadecimal; "&#X41;" enters the decimal branch, stops at
            // "X" and stays as written.
            if (q[1] == 'x') {
                q += 2;
                // "&#x;" has no digits, so ok stays false and the characters are copied literally.
                if (*q != ';') {
                    for (;; ++q) {
                        const char c = *q;
                        // For "&#x41;" the code goes from 4 to 16 * 4 + 1 = 65, the letter A.
                        // OR-ing with a space folds A-F onto a-f.
                        if (c >= '0' && c <= '9') code = 16 * code + static_cast<std::uint32_t>(c - '0');
                        else if (((c | ' ') >= 'a') && ((c | ' ') <= 'f'))
                            code = 16 * code + static_cast<std::uint32_t>((c | ' ') - 'a' + 10);
                        else if (c == ';') { ok = true; break; }
                        else break;
                    }
                }
            } else {
                ++q;
                if (*q != ';') {
                    for (;; ++q) {
                        const char c = *q;
                        if (c >= '0' && c <= '9') code = 10 * code + static_cast<std::uint32_t>(c - '0');
                        else if (c == ';') { ok = true; break; }
                        else break;
                    }
                }
            }
            if (ok) {
                if (code == 0) return {begin, static_cast<std::size_t>(w - begin)};
                w = writeCodePoint(w, code);
                r = q + 1;
                continue;
            }
        } else {
            const char* replacement = nullptr;
            std::size_t length = 0;
            // The lengths count the leading "&" as well, so "&amp;" advances r by 5.
            if (matches(q, "amp;")) replacement = "&", length = 5;
            else if (matches(q, "apos;")) replacement = "'", length = 6;
            else if (matches(q, "gt;")) replacement = ">", length = 4;
            else if (matches(q, "lt;")) replacement = "<", length = 4;
            else if (matches(q, "quot;")) replacement = "\"", length = 6;
            if (replacement != nullptr) {
                *w++ = *replacement;
                r += length;
                continue;
            }
            // Not an entity: pugixml re-reads from the first character that broke the pattern,
            // which is never a "&" that began the attempt; copying the "&" and going on is the same.
        }
        // A cancelled reference stays as written; scanning goes on after the "&".
        *w++ = *r++;
    }
    return {begin, static_cast<std::size_t>(w - begin)};
}

XlsxXmlReader::Token XlsxXmlReader::next() {
    // A self-closing tag yields two tokens: the start was returned by the previous call, and its
    // end is produced here without moving the cursor.
    if (_pendingEnd) {
        _pendingEnd = false;
        _name = _stack.back();
        _stack.pop_back();
        return Token::EndElement;
    }
    // Loops only past top-level items that give no token, such as comments, white space and the
    // DOCTYPE.
    for (;;) {
        if (_p >= _end) {
            _finish();
            return Token::End;
        }
        if (*_p != '<') {
            char* start = _p;
            char* lt = static_cast<char*>(std::memchr(_p, '<', static_cast<std::size_t>(_end - _p)));
            if (lt == nullptr) lt = _end;
            _p = lt;
            _text = _decode(start, lt);
            if (!_stack.empty()) return Token::Text;
            for (char c : _text)
                if (!isSpace(c)) {
                    _shapeError("Text outside the root element", start);
                    break;
                }
            // Blank text counts too, so a newline before "<?xml" makes that declaration misplaced.
            ++_topNodes;
            continue;
        }
        char* s = _p + 1;
        const char c = *s;
        if (isStartSymbol(c)) return _startElement(s);
        if (c == '/') return _endElement(s + 1);
        if (c == '?') {
            if (_processingInstruction(s)) return Token::Other;
            continue;
        }
        if (c == '!') {
            Token token;
            if (_exclamation(s, token)) return token;
            continue;
        }
        _fail(kUnrecognizedTag, s);
    }
}

// Reads from after the tag name up to and including the closing ">" and returns the position
// behind it. In declaration mode values are checked for syntax but not stored, and only "/>" may
// end the list.
char* XlsxXmlReader::_parseAttributes(char* s, bool declaration, bool& selfClosing) {
    selfClosing = false;
    for (;;) {
        s = skipSpace(s);
        if (isStartSymbol(*s)) {
            char* name = s;
            while (isSymbol(*s)) ++s;
            char* nameEnd = s;
            char ch = *s;
            if (ch == '\0') _fail(kBadAttribute, s);
            ++s;
            if (isSpace(ch)) {
                s = skipSpace(s);
                ch = *s;
                if (ch == '\0') _fail(kBadAttribute, s);
                ++s;
            }
            if (ch != '=') _fail(kBadAttribute, s);
            s = skipSpace(s);
            if (*s != '"' && *s != '\'') _fail(kBadAttribute, s);
            const char quote = *s++;
            // The value runs to the next quote of the same kind, so it may hold the other quote,
            // "<" or ">".
            char* close = static_cast<char*>(std::memchr(s, quote, static_cast<std::size_t>(_end - s)));
            if (close == nullptr) _fail(kBadAttribute, s);
            const std::string_view value = _decode(s, close);
            if (!declaration)
                _attributes.emplace_back(std::string_view(name, static_cast<std::size_t>(nameEnd - name)), value);
            s = close + 1;
            // Attributes need something between them: a="1"b="2" is rejected here.
            if (isStartSymbol(*s)) _fail(kBadAttribute, s);
        } else if (*s == '/') {
            ++s;
            if (*s != '>') _fail(kBadStartElement, s);
            selfClosing = true;
            return s + 1;
        } else if (*s == '>' && !declaration) {
            return s + 1;
        } else {
            _fail(kBadStartElement, s);
        }
    }
}

XlsxXmlReader::Token XlsxXmlReader::_startElement(char* s) {
    char* name = s;
    while (isSymbol(*s)) ++s;
    _name = std::string_view(name, static_cast<std::size_t>(s - name));
    // The list is reused, so one element's attributes last only until the next start tag is read.
    _attributes.clear();
    bool selfClosing = false;
    const char ch = *s;
    if (ch == '>') {
        ++s;
    } else if (isSpace(ch)) {
        s = _parseAttributes(s, false, selfClosing);
    } else if (ch == '/') {
        if (s[1] != '>') _fail(kBadStartElement, s + 1);
        s += 2;
        selfClosing = true;
    } else {
        _fail(kBadStartElement, s);
    }
    _p = s;
    if (_stack.empty()) {
        // A second top-level element is a shape fault, recorded only if no earlier one was.
        if (_seenRoot && _shape.empty()) _shape = messages::kNoRootElement;
        _seenRoot = true;
        ++_topNodes;
    }
    // Self-closing elements are pushed as well, because next() pops the name when it delivers the
    // pending end.
    _stack.push_back(_name);
    _pendingEnd = selfClosing;
    return Token::StartElement;
}

XlsxXmlReader::Token XlsxXmlReader::_endElement(char* s) {
    char* name = s;
    while (isSymbol(*s)) ++s;
    const std::string_view closing(name, static_cast<std::size_t>(s - name));
    // Names must match the innermost open element byte for byte, including case and prefix.
    if (_stack.empty() || closing != _stack.back()) _fail(kMismatch, name);
    s = skipSpace(s);
    if (*s != '>') _fail(kBadEndElement, s);
    _p = s + 1;
    _name = _stack.back();
    _stack.pop_back();
    return Token::EndElement;
}

bool XlsxXmlReader::_processingInstruction(char* s) {
    ++s;
    char* target = s;
    if (!isStartSymbol(*s)) _fail(kBadPi, s);
    while (isSymbol(*s)) ++s;
    if (*s == '\0') _fail(kBadPi, s);
    // Exactly three letters in any case count, so "<?XML" is a declaration but "<?xml-stylesheet"
    // is not.
    const bool declaration = s - target == 3 && (target[0] | ' ') == 'x' && (target[1] | ' ') == 'm' &&
                             (target[2] | ' ') == 'l';
    if (declaration) {
        if (!_stack.empty()) _fail(kBadPi, s);
        if (_topNodes != 0) _shapeError("XML declaration not at the start of the document", target - 2);
    }
    const char ch = *s++;
    if (ch == '?') {
        if (*s != '>') _fail(kBadPi, s);
        ++s;
    } else if (isSpace(ch)) {
        s = skipSpace(s);
        char* close = find(s, _end, "?>");
        if (close == nullptr) _fail(kBadPi, _end);
        if (declaration) {
            // The declaration's pseudo-attributes follow the attribute syntax; "?>" ends it as "/>".
            *close = '/';
            bool selfClosing = false;
            s = _parseAttributes(s, true, selfClosing);
        } else {
            s = close + 2;
        }
    } else {
        _fail(kBadPi, s - 1);
    }
    _p = s;
    // At the top level the instruction is counted but skipped; inside an element the caller gets
    // Token::Other.
    if (_stack.empty()) {
        ++_topNodes;
        return false;
    }
    return true;
}

// DOCTYPE internal subsets, skipped the way pugixml skips them.
char* XlsxXmlReader::_doctypeGroup(char* s) {
    // Counts nested "<!" declarations. In "<!DOCTYPE a [<!ELEMENT a ANY>]>" the inner ">" brings
    // depth from 1 back to 0, and the last one is returned.
    std::size_t depth = 0;
    s += 2;
    while (*s != '\0') {
        if (s[0] == '<' && s[1] == '!' && s[2] != '-') {
            if (s[2] == '[') {
                // Sections opened by "<![" nest separately and end at their own "]]>"; quotes and
                // ">" inside them have no meaning.
                std::size_t ignoreDepth = 0;
                s += 3;
                for (;;) {
                    if (*s == '\0') _fail(kBadDoctype, s);
                    if (s[0] == '<' && s[1] == '!' && s[2] == '[') {
                        s += 3;
                        ++ignoreDepth;
                    } else if (s[0] == ']' && s[1] == ']' && s[2] == '>') {
                        s += 3;
                        if (ignoreDepth == 0) break;
                        --ignoreDepth;
                    } else {
                        ++s;
                    }
                }
            } else {
                s += 2;
                ++depth;
            }
        } else if (s[0] == '<' || s[0] == '"' || s[0] == '\'') {
            // Quoted text is passed over whole, so a ">" in an entity value does not close a
            // declaration.
            if (s[0] == '"' || s[0] == '\'') {
                const char quote = *s++;
                while (*s != '\0' && *s != quote) ++s;
                if (*s == '\0') _fail(kBadDoctype, s);
                ++s;
            } else if (s[1] == '?') {
                char* close = find(s + 2, _end, "?>");
                if (close == nullptr) _fail(kBadDoctype, _end);
                s = close + 2;
            } else if (s[1] == '!' && s[2] == '-' && s[3] == '-') {
                char* close = find(s + 4, _end, "-->");
                if (close == nullptr) _fail(kBadDoctype, _end);
                s = close + 3;
            } else {
                _fail(kBadDoctype, s);
            }
        } else if (*s == '>') {
            if (depth == 0) return s;
            --depth;
            ++s;
        } else {
            ++s;
        }
    }
    _fail(kBadDoctype, s);
}

// Returns true when token was set, and false when a top-level comment or DOCTYPE was skipped.
bool XlsxXmlReader::_exclamation(char* s, Token& token) {
    ++s;
    if (*s == '-') {
        if (s[1] != '-') _fail(kBadComment, s + 1);
        char* close = find(s + 2, _end, "-->");
        if (close == nullptr) _fail(kBadComment, _end);
        _p = close + 3;
        if (_stack.empty()) {
            ++_topNodes;
            return false;
        }
        token = Token::Other;
        return true;
    }
    if (*s == '[') {
        if (!matches(s + 1, "CDATA[")) _fail(kBadCdata, s);
        char* start = s + 7;
        char* close = find(start, _end, "]]>");
        if (close == nullptr) _fail(kBadCdata, _end);
        // The fault is only recorded; the token is still returned and reading goes on. CDATA
        // content is passed on undecoded.
        if (_stack.empty()) _shapeError("CDATA section outside the root element", s - 2);
        _text = std::string_view(start, static_cast<std::size_t>(close - start));
        _p = close + 3;
        token = Token::Cdata;
        return true;
    }
    if (matches(s, "DOCTYPE")) {
        char* open = s - 2;  // the "<"
        // Inside an element this is a syntax error and throws at once; after the root or a first
        // DOCTYPE it is only a shape fault.
        if (!_stack.empty()) _fail(kBadDoctype, open);
        char* close = _doctypeGroup(open);
        _p = close + 1;
        if (_seenRoot || _seenDoctype) _shapeError("Misplaced document type declaration", open);
        _seenDoctype = true;
        ++_topNodes;
        return false;
    }
    _fail(kUnrecognizedTag, s);
}

// Shape faults are found by xml::parse only after the whole text parsed, so a later syntax
// error wins over them; they are kept until the end.
void XlsxXmlReader::_shapeError(const char* reason, const char* at) {
    // Keeps the first fault, which is the one nearest the start of the text.
    if (_shape.empty()) _shape = std::string(reason) + " at offset " + std::to_string(at - _begin);
}

// The order sets which error wins: unclosed elements first, then the recorded shape fault, then a
// missing root.
void XlsxXmlReader::_finish() {
    if (!_stack.empty()) _fail(kMismatch, _end);
    if (!_shape.empty()) throw core::FormatError(_shape);
    if (!_seenRoot) throw core::FormatError(std::string(messages::kNoRootElement));
}

}  // namespace spreadsheet
