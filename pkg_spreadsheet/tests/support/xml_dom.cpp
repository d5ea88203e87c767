#include "support/xml_dom.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/messages.hpp"

namespace spreadsheet::xml {
namespace {

// This reading's own wording of its errors, pugixml's where it gives one, with the offset in the
// text: the tests compare what is accepted, not how a failure is worded.
namespace words {
inline constexpr std::string_view kXmlNul = "Invalid character U+0000";
inline constexpr std::string_view kXmlTextOutsideRoot = "Text outside the root element";
inline constexpr std::string_view kXmlCdataOutsideRoot = "CDATA section outside the root element";
inline constexpr std::string_view kXmlLateDeclaration = "XML declaration not at the start of the document";
inline constexpr std::string_view kXmlMisplacedDoctype = "Misplaced document type declaration";
inline constexpr std::string_view kBadCharacterReference = "Character reference to a character XML does not allow";
inline std::string atOffset(std::string_view reason, std::uint64_t offset) {
    return std::string(reason) + " at offset " + std::to_string(offset);
}
}  // namespace words


// Whitespace text, CDATA, comments and PIs are kept; entities resolved; line ends made LF as
// XML 1.0 says (parse_eol); attribute values not normalised otherwise. As a fragment, so that text outside
// the root element becomes visible and can be rejected (pugixml would skip it silently).
constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata |
                                   pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                                   pugi::parse_doctype | pugi::parse_fragment | pugi::parse_eol;

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool isBlank(const char* text) {
    for (; *text != '\0'; ++text)
        if (!isXmlSpace(*text)) return false;
    return true;
}

[[noreturn]] void fail(std::string_view reason, std::ptrdiff_t offset) {
    throw core::FormatError(words::atOffset(reason, static_cast<std::uint64_t>(offset)));
}

// XML 1.0's Char production.
constexpr bool isXmlChar(std::uint32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// pugixml decodes a character reference to any code point (and wraps values beyond 32 bits);
// XML allows references to legal characters only. Read as pugixml reads them, outside
// comments, CDATA sections and processing instructions, where nothing is decoded.
void checkCharacterReferences(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = text.find_first_of("<&", pos);
        if (at == std::string_view::npos) return;
        if (text[at] == '<') {
            std::string_view close;
            if (text.substr(at, 4) == "<!--") close = "-->";
            else if (text.substr(at, 9) == "<![CDATA[") close = "]]>";
            else if (text.substr(at, 2) == "<?") close = "?>";
            if (close.empty()) {
                pos = at + 1;
                continue;
            }
            const std::size_t end = text.find(close, at + 2);
            if (end == std::string_view::npos) return;  // the parser reports it
            pos = end + close.size();
            continue;
        }
        std::size_t q = at + 1;
        pos = q;
        if (q >= text.size() || text[q] != '#') continue;
        const bool hex = q + 1 < text.size() && text[q + 1] == 'x';
        q += hex ? 2 : 1;
        std::uint32_t code = 0;
        bool digits = false;
        for (; q < text.size(); ++q) {
            const char c = text[q];
            std::uint32_t digit;
            if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
            else if (hex && (c | ' ') >= 'a' && (c | ' ') <= 'f') digit = static_cast<std::uint32_t>((c | ' ') - 'a' + 10);
            else break;
            code = std::min<std::uint32_t>(code * (hex ? 16 : 10) + digit, 0x110000);
            digits = true;
        }
        if (digits && q < text.size() && text[q] == ';' && !isXmlChar(code))
            fail(words::kBadCharacterReference, static_cast<std::ptrdiff_t>(at));
    }
}

// The document shape: [declaration] misc* [doctype misc*] element misc*, where misc is a
// comment, a processing instruction or white space.
void checkShape(const pugi::xml_document& doc) {
    bool seenRoot = false;
    bool seenDoctype = false;
    bool first = true;
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling(), first = false) {
        switch (node.type()) {
        case pugi::node_element:
            if (seenRoot) throw core::FormatError(std::string(messages::kNoRootElement));
            seenRoot = true;
            break;
        case pugi::node_pcdata:
            if (!isBlank(node.value())) fail(words::kXmlTextOutsideRoot, node.offset_debug());
            break;
        case pugi::node_cdata:
            fail(words::kXmlCdataOutsideRoot, node.offset_debug());
        case pugi::node_declaration:
            if (!first) fail(words::kXmlLateDeclaration, node.offset_debug());
            break;
        case pugi::node_doctype:
            if (seenRoot || seenDoctype) fail(words::kXmlMisplacedDoctype, node.offset_debug());
            seenDoctype = true;
            break;
        default:  // comments and processing instructions may stand anywhere at the top
            break;
        }
    }
    if (!seenRoot) throw core::FormatError(std::string(messages::kNoRootElement));
}

// Prefix and local name of a qualified name: the prefix is the text before the first ":" when
// that colon is not the first character.
std::pair<std::string_view, std::string_view> splitName(std::string_view name) {
    const std::size_t colon = name.find(':');
    if (colon == std::string_view::npos || colon == 0) return {std::string_view(), name};
    return {name.substr(0, colon), name.substr(colon + 1)};
}

}  // namespace

std::unique_ptr<Document> parse(std::string text) {
    auto document = std::make_unique<Document>();
    document->text = std::move(text);
    std::string& buffer = document->text;
    // pugixml stops at a NUL byte, which would hide whatever follows it; NUL is never allowed in XML.
    if (const void* nul = std::memchr(buffer.data(), '\0', buffer.size()); nul != nullptr)
        fail(words::kXmlNul, static_cast<const char*>(nul) - buffer.data());
    if (buffer.empty()) throw core::FormatError(std::string(messages::kNoRootElement));
    checkCharacterReferences(buffer);
    // pugixml takes the last byte of an in-place buffer as its end marker, so the string's own
    // terminating NUL goes in too; otherwise a single stray byte after the root would vanish.
    const pugi::xml_parse_result result =
        document->doc.load_buffer_inplace(buffer.data(), buffer.size() + 1, kParseOptions,
                                          pugi::encoding_utf8);
    // Running out of memory says nothing about the text's form.
    if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();
    if (!result) fail(result.description(), result.offset);
    checkShape(document->doc);
    return document;
}

std::optional<std::string_view> attribute(pugi::xml_node element, const char* name) {
    const pugi::xml_attribute found = element.attribute(name);
    if (!found) return std::nullopt;
    return std::string_view(found.value());
}

pugi::xml_node firstDescendant(pugi::xml_node from, const char* name) {
    pugi::xml_node node = from.first_child();
    while (node && node != from) {
        if (node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0) return node;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != from && !node.next_sibling()) node = node.parent();
        node = (node && node != from) ? node.next_sibling() : pugi::xml_node();
    }
    return {};
}

pugi::xml_node firstChild(pugi::xml_node parent, const char* name) {
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element && std::strcmp(child.name(), name) == 0) return child;
    return {};
}

void removeChild(pugi::xml_node parent, pugi::xml_node child) {
    if (!child || child.parent() != parent) return;
    // Take the subtree apart from its leaves upwards, so that each removal frees a single node.
    pugi::xml_node node = child;
    for (;;) {
        while (node.first_child()) node = node.first_child();
        if (node == child) break;
        pugi::xml_node up = node.parent();
        up.remove_child(node);
        node = up;
    }
    parent.remove_child(child);
}

std::string_view namespaceUri(pugi::xml_node element, std::string_view prefix) {
    if (prefix == "xml") return kXmlNamespace;
    if (prefix == "xmlns") return kXmlnsNamespace;
    for (pugi::xml_node node = element; node; node = node.parent()) {
        if (node.type() != pugi::node_element) continue;
        for (pugi::xml_attribute attr = node.first_attribute(); attr; attr = attr.next_attribute()) {
            const std::string_view name = attr.name();
            if (prefix.empty() ? name == "xmlns"
                               : (name.size() == 6 + prefix.size() && name.starts_with("xmlns:") &&
                                  name.substr(6) == prefix))
                return attr.value();
        }
    }
    return {};
}

std::optional<std::string_view> attributeNs(pugi::xml_node element, std::string_view localName,
                                            std::string_view uri) {
    for (pugi::xml_attribute attr = element.first_attribute(); attr; attr = attr.next_attribute()) {
        const auto [prefix, local] = splitName(attr.name());
        if (local != localName) continue;
        if (namespaceUri(element, prefix) == uri) return std::string_view(attr.value());
    }
    return std::nullopt;
}

void foldPrefixes(pugi::xml_node from, std::initializer_list<std::string_view> uris) {
    std::vector<std::pair<pugi::xml_node, std::string>> renamed;
    pugi::xml_node node = from.first_child();
    while (node && node != from) {
        if (node.type() == pugi::node_element) {
            const std::string_view name = node.name();
            const std::size_t colon = name.find(':');
            if (colon != std::string_view::npos && colon != 0) {
                const std::string_view uri = namespaceUri(node, name.substr(0, colon));
                for (std::string_view known : uris)
                    if (uri == known) renamed.emplace_back(node, std::string(name.substr(colon + 1)));
            }
        }
        if (node.first_child()) {
            node = node.first_child();
        } else {
            while (node && node != from && !node.next_sibling()) node = node.parent();
            node = (node && node != from) ? node.next_sibling() : pugi::xml_node();
        }
    }
    // Renamed after the walk: a prefix's declarations are looked up on the way.
    for (auto& [element, local] : renamed) element.set_name(local.c_str());
}

}  // namespace spreadsheet::xml
