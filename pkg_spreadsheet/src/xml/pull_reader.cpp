#include "xml/pull_reader.hpp"

#include <algorithm>
#include <cstring>
#include <optional>

#include "pkg_core/errors.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/byte_scan.hpp"
#include "util/limit_error.hpp"

namespace spreadsheet::xml {
namespace {

// The buffer starts small, since most parts are; it doubles while a large part has filled it a
// few times (up to kSteadyBuffer), and whenever one token needs more than half of it.
constexpr std::size_t kInitialBuffer = 16 * 1024;
constexpr std::size_t kSteadyBuffer = 256 * 1024;

// Names start with a letter, "_", ":" or any byte above 127 and continue with those, digits,
// "-" and "."; white space is tab, LF, CR and space only. Bytes above 127 are not told apart,
// so a name in any script reads without decoding it.
constexpr bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
constexpr bool isStartSymbol(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 128 || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':';
}
constexpr bool isSymbol(char c) {
    return isStartSymbol(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// XML 1.0's Char production.
constexpr bool isXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

char* skipSpace(char* s) {
    while (isSpace(*s)) ++s;
    return s;
}

bool matches(const char* s, const char* word) {
    for (; *word != '\0'; ++s, ++word)
        if (*s != *word) return false;
    return true;
}

// The first occurrence of `what` at or after s before the end, or null.
char* find(char* s, char* end, std::string_view what) {
    if (s >= end) return nullptr;
    const std::string_view hay(s, static_cast<std::size_t>(end - s));
    const std::size_t at = hay.find(what);
    return at == std::string_view::npos ? nullptr : s + at;
}


}  // namespace

PullReader::PullReader(const std::string& text)
    : PullReader(Source([data = text.data(), size = text.size(), pos = std::size_t{0}](
                               char* out, std::size_t capacity) mutable {
          const std::size_t take = std::min(capacity, size - pos);
          std::memcpy(out, data + pos, take);
          pos += take;
          return take;
      })) {}

PullReader::PullReader(Source source, std::string part) : _source(std::move(source)), _part(std::move(part)) {
    _capacity = kInitialBuffer;
    _buffer.reset(new char[_capacity + 1]);
    _p = _end = _buffer.get();
    *_end = '\0';
    while (_end - _p < 3 && _refill()) {
    }
    if (_p == _end) throw core::FormatError(std::string(messages::kNoRootElement));
    if (matches(_p, "\xEF\xBB\xBF")) _p += 3;
    _stack.reserve(16);
    _attributes.reserve(8);
}

std::uint64_t PullReader::_line(const char* at) const {
    return _linesBefore + bytescan::countLineFeeds({_buffer.get(), static_cast<std::size_t>(at - _buffer.get())}) + 1;
}

std::string PullReader::_error(std::string_view reason, const char* at) const {
    return messages::xmlError(_part, _line(at), reason);
}

void PullReader::_fail(std::string_view reason, const char* at) const {
    throw core::FormatError(_error(reason, at),
                            {core::Reason::MalformedPart, static_cast<std::int64_t>(_line(at)), _part});
}

void PullReader::_checkTokenSize(const char* start, const char* end) const {
    if (static_cast<std::size_t>(end - start) > static_cast<std::size_t>(_maxTokenBytes.value))
        throw limitError(messages::limitExceeded(messages::kXmlTokenBytes, _maxTokenBytes.value,
                                                 "bytes, on line " + std::to_string(_line(start)) +
                                                     (_part.empty() ? "" : " of '" + _part + "'")),
                         _maxTokenBytes, end - start, _part,
                         static_cast<std::int64_t>(_line(start)));
}

bool PullReader::_refill() {
    if (_exhausted) return false;
    const auto keep = static_cast<std::size_t>(_end - _p);
    _checkTokenSize(_p, _end);
    _base += static_cast<std::uint64_t>(_p - _buffer.get());
    _linesBefore += bytescan::countLineFeeds({_buffer.get(), static_cast<std::size_t>(_p - _buffer.get())});
    if (keep * 2 > _capacity || (_capacity < kSteadyBuffer && _base >= 4 * _capacity)) {
        // Double: a long token then costs linear time, a long part few refills. Never beyond
        // the longest token and one piece: a longer one fails when it ends or at the next refill.
        constexpr std::size_t kMostNeeded = static_cast<std::size_t>(limits::kMaxXmlTokenBytes.value) + kSteadyBuffer;
        const std::size_t grown = std::max(std::min(2 * _capacity, kMostNeeded), keep + kSteadyBuffer);
        std::unique_ptr<char[]> larger(new char[grown + 1]);
        std::memcpy(larger.get(), _p, keep);
        _buffer = std::move(larger);
        _capacity = grown;
    } else {
        std::memmove(_buffer.get(), _p, keep);
    }
    const std::size_t capacity = _capacity;
    _p = _buffer.get();
    _end = _p + keep;
    for (;;) {
        char* region = _end;
        std::memcpy(region, _held.data(), _held.size());
        std::size_t filled = _held.size();
        _held.clear();
        // Fill the free room, so that small pieces from the source cost no more than large ones.
        const std::size_t room = capacity - keep;
        while (filled < room) {
            const std::size_t got = _source(region + filled, room - filled);
            if (got == 0) {
                _exhausted = true;
                break;
            }
            filled += got;
        }
        _accept(region, filled);
        if (_end > region) return true;
        if (_exhausted) return false;
    }
}

// Checks and normalises newly read bytes at `from` (which is _end) and makes them visible.
void PullReader::_accept(char* from, std::size_t count) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(from);
    std::size_t pos = 0;
    while (pos < count) {
        while (pos + 8 <= count) {
            std::uint64_t word;
            std::memcpy(&word, bytes + pos, 8);
            if (word & 0x8080808080808080ULL) break;
            pos += 8;
        }
        if (pos >= count) break;
        const std::size_t n = core::utf8SequenceLength(bytes, pos, count);
        if (n == core::kIncompleteUtf8 && !_exhausted) {
            _held.assign(from + pos, count - pos);
            count = pos;
            break;
        }
        if (n == 0 || n == core::kIncompleteUtf8)
            _fail(messages::kXmlInvalidUtf8, from + pos);
        pos += n;
    }
    if (const void* nul = std::memchr(from, '\0', count); nul != nullptr)
        _fail(messages::kXmlNul, static_cast<const char*>(nul));
    // XML 1.0 end-of-line handling: CR LF and a lone CR become LF, also across pieces.
    const bool endsWithCr = count > 0 && from[count - 1] == '\r';
    std::size_t read = 0;
    if (_afterCr && count > 0 && from[0] == '\n') read = 1;
    char* cr = static_cast<char*>(std::memchr(from + read, '\r', count - read));
    std::size_t write = 0;
    if (cr == nullptr) {
        if (read > 0) std::memmove(from, from + read, count - read);
        write = count - read;
    } else {
        for (; read < count; ++read) {
            const char c = from[read];
            if (c == '\r') {
                from[write++] = '\n';
                if (read + 1 < count && from[read + 1] == '\n') ++read;
            } else {
                from[write++] = c;
            }
        }
    }
    if (count > 0) _afterCr = endsWithCr;
    _end = from + write;
    *_end = '\0';
}

namespace {

// A character reference, read from its "#": the code point and where the text goes on after its
// ";", or nothing when the characters do not make one. Values beyond U+10FFFF stick there, so
// that no digit count can wrap them round.
struct CharacterReference {
    std::uint32_t code;
    char* next;
};
std::optional<CharacterReference> characterReference(char* q) {
    const bool hex = q[1] == 'x';
    q += hex ? 2 : 1;
    if (*q == ';') return std::nullopt;
    std::uint32_t code = 0;
    for (;; ++q) {
        const char c = *q;
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && (c | ' ') >= 'a' && (c | ' ') <= 'f') digit = static_cast<std::uint32_t>((c | ' ') - 'a' + 10);
        else if (c == ';') return CharacterReference{code, q + 1};
        else return std::nullopt;
        code = std::min<std::uint32_t>((hex ? 16 : 10) * code + digit, 0x110000);
    }
}

// The character one of the five predefined entities stands for and the length of the whole
// reference ("&" included), read from after its "&"; length 0 when there is none.
struct Entity {
    char character;
    std::size_t length;
};
Entity predefinedEntity(const char* q) {
    if (matches(q, "amp;")) return {'&', 5};
    if (matches(q, "apos;")) return {'\'', 6};
    if (matches(q, "gt;")) return {'>', 4};
    if (matches(q, "lt;")) return {'<', 4};
    if (matches(q, "quot;")) return {'"', 6};
    return {'\0', 0};
}

}  // namespace

// Decodes the five entities and character references, leaving anything else that starts
// with "&" as written. Decoded texts go to the scratch buffer, never over the text itself.
std::string_view PullReader::_decode(char* begin, char* end) {
    char* amp = static_cast<char*>(std::memchr(begin, '&', static_cast<std::size_t>(end - begin)));
    if (amp == nullptr) return {begin, static_cast<std::size_t>(end - begin)};
    char* const out = _scratch.data() + _scratchUsed;
    std::memcpy(out, begin, static_cast<std::size_t>(amp - begin));
    char* w = out + (amp - begin);
    char* r = amp;
    while (r < end) {
        if (*r != '&') {
            *w++ = *r++;
            continue;
        }
        if (r[1] == '#') {
            if (const auto reference = characterReference(r + 1)) {
                if (!isXmlChar(reference->code)) _fail(messages::kBadCharacterReference, r);
                w = core::writeUtf8(w, reference->code);
                r = reference->next;
                continue;
            }
        } else if (const Entity entity = predefinedEntity(r + 1); entity.length != 0) {
            *w++ = entity.character;
            r += entity.length;
            continue;
        }
        // Not a reference: the "&" stays as written and scanning goes on right after it, so
        // that a "&" among the characters looked at still starts a reference of its own.
        *w++ = *r++;
    }
    const auto length = static_cast<std::size_t>(w - out);
    _scratchUsed += length;
    return {out, length};
}

// Where the markup at s (a "<") ends (its last character), or null when the text read so far
// stops inside it. Exact for every construct the parser accepts, so an accepted token is always
// whole; a malformed one fails either way.
char* PullReader::_markupEnd(char* s) {
    const char c = s[1];
    if (c == '\0') return nullptr;
    if (c == '?') {
        char* close = find(s + 2, _end, "?>");
        return close != nullptr ? close + 1 : nullptr;
    }
    if (c == '/') return static_cast<char*>(std::memchr(s + 2, '>', static_cast<std::size_t>(_end - (s + 2))));
    if (c == '!') {
        for (int i = 2; i < 9; ++i)
            if (s[i] == '\0') return nullptr;  // too short to tell which kind yet
        if (s[2] == '-' && s[3] == '-') {
            char* close = find(s + 4, _end, "-->");
            return close != nullptr ? close + 2 : nullptr;
        }
        if (matches(s + 2, "[CDATA[")) {
            char* close = find(s + 9, _end, "]]>");
            return close != nullptr ? close + 2 : nullptr;
        }
        if (matches(s + 2, "DOCTYPE")) {
            // The internal subset's syntax decides where it ends: try it on what is there.
            try {
                return _doctypeGroup(s);
            } catch (const core::FormatError&) {
                if (!_exhausted) return nullptr;
                throw;
            }
        }
        return s;
    }
    if (!isStartSymbol(c)) return s;
    // A start tag ends at the first ">" outside quotes: skip to the next ">" or quote eight bytes
    // at a time, and over a quoted value to its closing quote.
    const auto size = static_cast<std::size_t>(_end - s);
    for (std::size_t at = 1;;) {
        at = bytescan::findAny3(s, at, size, '>', '"', '\'');
        if (at == size) return nullptr;
        if (s[at] == '>') return s + at;
        at = bytescan::findByte(s, at + 1, size, static_cast<unsigned char>(s[at]));
        if (at == size) return nullptr;
        ++at;
    }
}

PullReader::Token PullReader::next() {
    _forgetEndedName();
    if (_pendingEnd) return _endOfSelfClosed();
    for (;;) {
        if (_p >= _end) {
            if (_refill()) continue;
            _finish();
            return Token::End;
        }
        _scratchUsed = 0;
        const std::optional<Token> token = *_p == '<' ? _markup() : _textUpToMarkup();
        if (token) return *token;
    }
}

// The name of the element that ended last is dropped from the open names once it was seen.
void PullReader::_forgetEndedName() {
    if (_namesKeep == std::string::npos) return;
    _openNames.resize(_namesKeep);
    _namesKeep = std::string::npos;
}

// The end of an element written as "<name/>", told right after its start.
PullReader::Token PullReader::_endOfSelfClosed() {
    _pendingEnd = false;
    const std::size_t start = _stack.back();
    _name = std::string_view(_openNames.data() + start, _openNames.size() - start);
    _namesKeep = start;
    _stack.pop_back();
    return Token::EndElement;
}

// Text up to the next "<" (or the end): a Text token inside the root; outside it only white
// space, which is skipped. Nothing when more text must be read first.
std::optional<PullReader::Token> PullReader::_textUpToMarkup() {
    char* lt = static_cast<char*>(std::memchr(_p, '<', static_cast<std::size_t>(_end - _p)));
    if (lt == nullptr) {
        if (_refill()) return std::nullopt;
        lt = _end;
    }
    char* start = _p;
    _checkTokenSize(start, lt);
    if (_scratch.size() < static_cast<std::size_t>(lt - start)) _scratch.resize(static_cast<std::size_t>(lt - start));
    _p = lt;
    _text = _decode(start, lt);
    if (!_stack.empty()) return Token::Text;
    for (char c : _text)
        if (!isSpace(c)) {
            _shapeError(messages::kXmlTextOutsideRoot, start);
            break;
        }
    ++_topNodes;
    return std::nullopt;
}

// The markup at "<": an element's start or end, a processing instruction, a comment, CDATA or a
// document type declaration. Nothing when more text must be read first, or for markup that
// gives no token.
std::optional<PullReader::Token> PullReader::_markup() {
    // Decoded texts never outgrow what they were decoded from, all of which lies in the text
    // read so far (the XML declaration's values are looked for up to its end, even past "?>").
    if (const auto length = static_cast<std::size_t>(_end - _p); _scratch.size() < length) _scratch.resize(length);
    if (isStartSymbol(_p[1])) {
        if (char* tagEnd = _plainStartTag(_p + 1)) return _openElement(_p + 1, tagEnd + 1);
    } else if (_p[1] == '/' && _plainEndTag(_p + 2)) {
        return Token::EndElement;
    }
    char* tokenEnd = _markupEnd(_p);
    if (tokenEnd == nullptr && _refill()) return std::nullopt;
    if (tokenEnd != nullptr) _checkTokenSize(_p, tokenEnd);
    char* s = _p + 1;
    const char c = *s;
    if (isStartSymbol(c)) return _startElement(s);
    if (c == '/') return _endElement(s + 1);
    if (c == '?') {
        if (_processingInstruction(s)) return Token::Other;
        return std::nullopt;
    }
    if (c == '!') {
        Token token;
        if (_exclamation(s, token)) return token;
        return std::nullopt;
    }
    _fail(messages::kXmlUnrecognizedTag, s);
}

char* PullReader::_parseAttributes(char* s, bool declaration, bool& selfClosing) {
    selfClosing = false;
    for (;;) {
        s = skipSpace(s);
        if (isStartSymbol(*s)) {
            char* name = s;
            while (isSymbol(*s)) ++s;
            char* nameEnd = s;
            char ch = *s;
            if (ch == '\0') _fail(messages::kXmlBadAttribute, s);
            ++s;
            if (isSpace(ch)) {
                s = skipSpace(s);
                ch = *s;
                if (ch == '\0') _fail(messages::kXmlBadAttribute, s);
                ++s;
            }
            if (ch != '=') _fail(messages::kXmlBadAttribute, s);
            s = skipSpace(s);
            if (*s != '"' && *s != '\'') _fail(messages::kXmlBadAttribute, s);
            const char quote = *s++;
            char* close = static_cast<char*>(std::memchr(s, quote, static_cast<std::size_t>(_end - s)));
            if (close == nullptr) _fail(messages::kXmlBadAttribute, s);
            const std::string_view value = _decode(s, close);
            if (!declaration) {
                if (_attributes.size() >= static_cast<std::size_t>(limits::kMaxXmlAttributes.value))
                    throw limitError(messages::limitExceeded(messages::kXmlAttributes, limits::kMaxXmlAttributes.value,
                                                             "on line " + std::to_string(_line(name)) +
                                                                 (_part.empty() ? "" : " of '" + _part + "'")),
                                     limits::kMaxXmlAttributes,
                                     static_cast<std::int64_t>(_attributes.size()) + 1, _part,
                                     static_cast<std::int64_t>(_line(name)));
                _attributes.emplace_back(std::string_view(name, static_cast<std::size_t>(nameEnd - name)), value);
            }
            s = close + 1;
            if (isStartSymbol(*s)) _fail(messages::kXmlBadAttribute, s);
        } else if (*s == '/' || s == _declarationEnd) {
            // The declaration's "?>" ends it as "/>" ends an empty element.
            ++s;
            if (*s != '>') _fail(messages::kXmlBadStartElement, s);
            selfClosing = true;
            return s + 1;
        } else if (*s == '>' && !declaration) {
            return s + 1;
        } else {
            _fail(messages::kXmlBadStartElement, s);
        }
    }
}

// The start tag at `s` (its name) read in one pass when it has the plain shape nearly every tag
// of a workbook has: a name, attributes written `name="value"` (or with single quotes) without
// references, apart by white space, then ">" or "/>", all in the text read so far, within every
// limit. Sets the name, the attributes and whether it closes itself, and returns its ">"; null
// for anything else, which the general path then reads (and fails) exactly as before: nothing
// is accepted here that it would refuse, and no error is raised here before one it would raise
// first. The text read ends in a '\0' that no name, space or value passes.
char* PullReader::_plainStartTag(char* s) {
    char* const tagStart = s - 1;
    char* name = s;
    while (isSymbol(*s)) ++s;
    _name = std::string_view(name, static_cast<std::size_t>(s - name));
    _attributes.clear();
    _pendingEnd = false;
    for (;;) {
        const char ch = *s;
        if (ch == '>' || (ch == '/' && s[1] == '>')) {
            if (ch == '/') {
                _pendingEnd = true;
                ++s;
            }
            if (static_cast<std::size_t>(s - tagStart) > static_cast<std::size_t>(_maxTokenBytes.value))
                return nullptr;
            return s;
        }
        if (!isSpace(ch)) return nullptr;
        s = skipSpace(s);
        if (!isStartSymbol(*s)) continue;  // ">", "/>" or a fault, told above
        char* attributeName = s;
        while (isSymbol(*s)) ++s;
        char* nameEnd = s;
        if (*s != '=' || (s[1] != '"' && s[1] != '\'') ||
            _attributes.size() >= static_cast<std::size_t>(limits::kMaxXmlAttributes.value))
            return nullptr;
        const char quote = s[1];
        char* value = s + 2;
        const std::size_t close = bytescan::findEither(value, 0, static_cast<std::size_t>(_end - value),
                                                       static_cast<unsigned char>(quote), '&');
        if (value[close] != quote) return nullptr;  // a reference, or the end of the text read
        _attributes.emplace_back(std::string_view(attributeName, static_cast<std::size_t>(nameEnd - attributeName)),
                                 std::string_view(value, close));
        s = value + close + 1;
    }
}

PullReader::Token PullReader::_startElement(char* s) {
    char* name = s;
    while (isSymbol(*s)) ++s;
    _name = std::string_view(name, static_cast<std::size_t>(s - name));
    _attributes.clear();
    bool selfClosing = false;
    const char ch = *s;
    if (ch == '>') {
        ++s;
    } else if (isSpace(ch)) {
        s = _parseAttributes(s, false, selfClosing);
    } else if (ch == '/') {
        if (s[1] != '>') _fail(messages::kXmlBadStartElement, s + 1);
        s += 2;
        selfClosing = true;
    } else {
        _fail(messages::kXmlBadStartElement, s);
    }
    _pendingEnd = selfClosing;
    return _openElement(name, s);
}

// The element whose name starts at `name` (its tag read up to `next`) opens.
PullReader::Token PullReader::_openElement(char* name, char* next) {
    char* s = next;
    if (_stack.size() >= static_cast<std::size_t>(limits::kMaxXmlDepth.value))
        throw limitError(messages::limitExceeded(messages::kXmlDepth, limits::kMaxXmlDepth.value,
                                                 "levels, on line " + std::to_string(_line(name - 1)) +
                                                     (_part.empty() ? "" : " of '" + _part + "'")),
                         limits::kMaxXmlDepth, static_cast<std::int64_t>(_stack.size()) + 1, _part,
                         static_cast<std::int64_t>(_line(name - 1)));
    _p = s;
    if (_stack.empty()) {
        if (_seenRoot && _shape.empty()) _shape = messages::kNoRootElement;
        _seenRoot = true;
        ++_topNodes;
    }
    _stack.push_back(_openNames.size());
    _openNames.append(_name);
    return Token::StartElement;
}

std::optional<std::string_view> PullReader::textElement(std::string_view name) {
    if (_pendingEnd || _stack.empty() || _stack.size() >= static_cast<std::size_t>(limits::kMaxXmlDepth.value)) return std::nullopt;
    char* s = _p;
    const auto left = static_cast<std::size_t>(_end - s);
    // "<" name ">" TEXT "</" name ">": the tags alone take 2 * name + 5 bytes.
    if (left < 2 * name.size() + 6 || s[0] != '<' || std::memcmp(s + 1, name.data(), name.size()) != 0 ||
        s[1 + name.size()] != '>')
        return std::nullopt;
    char* const text = s + name.size() + 2;
    const std::size_t lt = bytescan::findEither(text, 0, static_cast<std::size_t>(_end - text), '<', '&');
    char* const close = text + lt;
    if (lt == 0 || *close != '<' || static_cast<std::size_t>(_end - close) < name.size() + 3 || close[1] != '/' ||
        std::memcmp(close + 2, name.data(), name.size()) != 0 || close[2 + name.size()] != '>' ||
        lt > static_cast<std::size_t>(_maxTokenBytes.value))
        return std::nullopt;
    _p = close + name.size() + 3;
    return std::string_view(text, lt);
}

// The end tag at `s` (its name) when it closes the open element and its ">" lies in the text
// read so far, within the token limit: the element ends. False for anything else, which the
// general path reads (and fails) as before.
bool PullReader::_plainEndTag(char* s) {
    if (_stack.empty()) return false;
    const std::size_t start = _stack.back();
    const std::string_view open(_openNames.data() + start, _openNames.size() - start);
    if (static_cast<std::size_t>(_end - s) <= open.size() || std::memcmp(s, open.data(), open.size()) != 0) return false;
    char* gt = skipSpace(s + open.size());  // a longer name stops at its next letter
    if (*gt != '>' || static_cast<std::size_t>(gt - (s - 2)) > static_cast<std::size_t>(_maxTokenBytes.value))
        return false;
    _p = gt + 1;
    _name = open;
    _namesKeep = start;
    _stack.pop_back();
    return true;
}

PullReader::Token PullReader::_endElement(char* s) {
    char* name = s;
    while (isSymbol(*s)) ++s;
    const std::string_view closing(name, static_cast<std::size_t>(s - name));
    if (_stack.empty()) _fail(messages::kXmlMismatch, name);
    const std::size_t start = _stack.back();
    const std::string_view open(_openNames.data() + start, _openNames.size() - start);
    if (closing != open) _fail(messages::kXmlMismatch, name);
    s = skipSpace(s);
    if (*s != '>') _fail(messages::kXmlBadEndElement, s);
    _p = s + 1;
    _name = open;
    _namesKeep = start;
    _stack.pop_back();
    return Token::EndElement;
}

bool PullReader::_processingInstruction(char* s) {
    ++s;
    char* target = s;
    if (!isStartSymbol(*s)) _fail(messages::kXmlBadPi, s);
    while (isSymbol(*s)) ++s;
    if (*s == '\0') _fail(messages::kXmlBadPi, s);
    const bool declaration = s - target == 3 && (target[0] | ' ') == 'x' && (target[1] | ' ') == 'm' &&
                             (target[2] | ' ') == 'l';
    if (declaration) {
        if (!_stack.empty()) _fail(messages::kXmlBadPi, s);
        if (_topNodes != 0) _shapeError(messages::kXmlLateDeclaration, target - 2);
    }
    const char ch = *s++;
    if (ch == '?') {
        if (*s != '>') _fail(messages::kXmlBadPi, s);
        ++s;
    } else if (isSpace(ch)) {
        s = skipSpace(s);
        char* close = find(s, _end, "?>");
        if (close == nullptr) _fail(messages::kXmlBadPi, _end);
        if (declaration) {
            // The declaration's pseudo-attributes follow the attribute syntax.
            _declarationEnd = close;
            bool selfClosing = false;
            s = _parseAttributes(s, true, selfClosing);
            _declarationEnd = nullptr;
        } else {
            s = close + 2;
        }
    } else {
        _fail(messages::kXmlBadPi, s - 1);
    }
    _p = s;
    if (_stack.empty()) {
        ++_topNodes;
        return false;
    }
    return true;
}

// DOCTYPE internal subsets, skipped whole: nested "<...>" groups, quoted strings, comments and
// processing instructions; s is the "<". Returns the final ">".
char* PullReader::_doctypeGroup(char* s) {
    std::size_t depth = 0;
    s += 2;
    while (*s != '\0') {
        if (s[0] == '<' && s[1] == '!' && s[2] != '-') {
            if (s[2] == '[') {
                std::size_t ignoreDepth = 0;
                s += 3;
                for (;;) {
                    if (*s == '\0') _fail(messages::kXmlBadDoctype, s);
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
            if (s[0] == '"' || s[0] == '\'') {
                const char quote = *s++;
                while (*s != '\0' && *s != quote) ++s;
                if (*s == '\0') _fail(messages::kXmlBadDoctype, s);
                ++s;
            } else if (s[1] == '?') {
                char* close = find(s + 2, _end, "?>");
                if (close == nullptr) _fail(messages::kXmlBadDoctype, _end);
                s = close + 2;
            } else if (s[1] == '!' && s[2] == '-' && s[3] == '-') {
                char* close = find(s + 4, _end, "-->");
                if (close == nullptr) _fail(messages::kXmlBadDoctype, _end);
                s = close + 3;
            } else {
                _fail(messages::kXmlBadDoctype, s);
            }
        } else if (*s == '>') {
            if (depth == 0) return s;
            --depth;
            ++s;
        } else {
            ++s;
        }
    }
    _fail(messages::kXmlBadDoctype, s);
}

bool PullReader::_exclamation(char* s, Token& token) {
    ++s;
    if (*s == '-') {
        if (s[1] != '-') _fail(messages::kXmlBadComment, s + 1);
        char* close = find(s + 2, _end, "-->");
        if (close == nullptr) _fail(messages::kXmlBadComment, _end);
        _p = close + 3;
        if (_stack.empty()) {
            ++_topNodes;
            return false;
        }
        token = Token::Other;
        return true;
    }
    if (*s == '[') {
        if (!matches(s + 1, "CDATA[")) _fail(messages::kXmlBadCdata, s);
        char* start = s + 7;
        char* close = find(start, _end, "]]>");
        if (close == nullptr) _fail(messages::kXmlBadCdata, _end);
        if (_stack.empty()) _shapeError(messages::kXmlCdataOutsideRoot, s - 2);
        _text = std::string_view(start, static_cast<std::size_t>(close - start));
        _p = close + 3;
        token = Token::Cdata;
        return true;
    }
    if (matches(s, "DOCTYPE")) {
        char* open = s - 2;  // the "<"
        if (!_stack.empty()) _fail(messages::kXmlBadDoctype, open);
        char* close = _doctypeGroup(open);
        _p = close + 1;
        if (_seenRoot || _seenDoctype) _shapeError(messages::kXmlMisplacedDoctype, open);
        _seenDoctype = true;
        ++_topNodes;
        return false;
    }
    _fail(messages::kXmlUnrecognizedTag, s);
}

// Shape faults are found by xml::parse only after the whole text parsed, so a later syntax
// error wins over them; they are kept until the end.
void PullReader::_shapeError(std::string_view reason, const char* at) {
    if (!_shape.empty()) return;
    _shape = _error(reason, at);
    _shapeLine = _line(at);
}

void PullReader::_finish() {
    if (!_stack.empty()) _fail(messages::kXmlMismatch, _end);
    if (!_shape.empty()) {
        // A second root element fails with the usual text, without a place.
        if (_shapeLine == 0) throw core::FormatError(_shape);
        throw core::FormatError(_shape, {core::Reason::MalformedPart, static_cast<std::int64_t>(_shapeLine), _part});
    }
    if (!_seenRoot) throw core::FormatError(std::string(messages::kNoRootElement));
}

}  // namespace spreadsheet::xml
