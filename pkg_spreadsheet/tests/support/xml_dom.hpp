#pragma once
// The decoders' XML rules over pugixml's document tree, for the tests and benchmarks: an
// independent reading that the streaming reader (xml/pull_reader.hpp) must agree with. Names
// compared exactly as written (prefix included), text nodes keep all white space, line ends are
// LF (XML 1.0), the five entities and character references resolved, no DTD entities expanded. Walks are iterative, never recursive.
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace spreadsheet::xml {

// A parsed document together with the text it was parsed from (parsed in place, so the
// text's bytes are the nodes' storage and must live as long as the document).
struct Document {
    std::string text;
    pugi::xml_document doc;
    pugi::xml_node root() const { return doc.document_element(); }
};

// Parses text (which must be valid UTF-8; callers check). An empty text, no root element or
// more than one root element fail with FormatError("Expected a single root element"); any other
// malformation fails with FormatError naming the parser's reason and the offset.
std::unique_ptr<Document> parse(std::string text);

// The attribute's value when the element has it (first match in document order).
std::optional<std::string_view> attribute(pugi::xml_node element, const char* name);

// The first element named `name` below `from` in document order (from excluded), or null.
pugi::xml_node firstDescendant(pugi::xml_node from, const char* name);

// The first direct child element named `name`, or null.
pugi::xml_node firstChild(pugi::xml_node parent, const char* name);

// Removes `child` and everything below it from `parent` without recursion (pugixml frees
// a removed subtree recursively, which deep nesting would turn into a stack overflow).
void removeChild(pugi::xml_node parent, pugi::xml_node child);

// Calls fn(element) for every element named `name` below `from` in document order, depth
// first, lazily: an element's children are taken as they stand when the walk reaches it, so
// fn may remove elements that the walk has not reached yet.
template <class Fn>
void forEachDescendant(pugi::xml_node from, const char* name, Fn&& fn) {
    pugi::xml_node node = from.first_child();
    while (node && node != from) {
        pugi::xml_node next;
        if (node.type() == pugi::node_element && std::string_view(node.name()) == name) fn(node);
        // Find the next node after fn ran, so that changes below this node are seen.
        if (node.first_child()) {
            next = node.first_child();
        } else {
            pugi::xml_node up = node;
            while (up && up != from && !up.next_sibling()) up = up.parent();
            next = (up && up != from) ? up.next_sibling() : pugi::xml_node();
        }
        node = next;
    }
}

// Renames every element below `from` whose prefix is bound to one of `uris` to its local
// name, so that the unprefixed look-ups above find it. Unprefixed names stay as they are.
void foldPrefixes(pugi::xml_node from, std::initializer_list<std::string_view> uris);

// The namespace URI bound to `prefix` (empty prefix: the default namespace) in scope at
// `element`, the element's own declarations included; empty when unbound.
std::string_view namespaceUri(pugi::xml_node element, std::string_view prefix);

// The first attribute of `element` whose local name is `localName` and whose namespace is
// `uri` (unprefixed attributes take the default namespace), or empty.
std::optional<std::string_view> attributeNs(pugi::xml_node element, std::string_view localName,
                                            std::string_view uri);

}  // namespace spreadsheet::xml
