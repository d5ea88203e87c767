/*
 * Checks the XML layer on small literal documents: which shapes xml::parse accepts and how it
 * words a refusal, how text, entities and node kinds come out, and how elements, attributes and
 * namespaces are looked up. Each test parses its own document and works from root(), so the tests
 * share no state and can run in any order. Nodes are pugixml handles into the parsed document,
 * which has to stay alive while they are used. Refusals arrive as core::FormatError.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "support/xml_dom.hpp"

namespace xml = spreadsheet::xml;

namespace {

// A refusal gives its message and success gives the marker "(parsed)". An exception of another
// type is not caught here and fails the test.
std::string errorOf(const std::string& text) {
    try {
        xml::parse(text);
    } catch (const core::FormatError& e) {
        return e.message();
    }
    return "(parsed)";
}

// Gathers id attributes, not element names, in the order the walk visits them. An element without
// an id adds an empty string, since pugixml gives "" for the value of a missing attribute.
std::vector<std::string> namesOf(pugi::xml_node from, const char* name) {
    std::vector<std::string> out;
    xml::forEachDescendant(from, name, [&](pugi::xml_node n) { out.push_back(n.attribute("id").value()); });
    return out;
}

}  // namespace

TEST(XmlParse, BadDocumentShapeIsRejected) {
    const std::string single(spreadsheet::messages::kNoRootElement);
    struct Case {
        const char* name;
        std::string text;
        std::string expected;  // whole message, or "~" + a part of it
    };
    // The NUL case passes its length, 4 + 1 + 4 = 9 bytes, because a string built from the bare
    // literal would stop at the NUL. That byte follows the four of "<a/>", hence offset 4. Two
    // roots get the same message as no root at all.
    const std::vector<Case> cases = {
        {"empty", "", single},
        {"white space only", " \n\t", single},
        {"declaration only", "<?xml version=\"1.0\"?>", single},
        {"comment only", "<!-- c -->", single},
        {"two roots", "<a/><b/>", single},
        {"two roots with space", "<a></a>\n<a></a>", single},
        {"text after the root", "<a/>junk", "~Text outside the root element"},
        {"text before the root", "junk<a/>", "~Text outside the root element"},
        {"CDATA after the root", "<a/><![CDATA[x]]>", "~CDATA section outside"},
        {"declaration after a comment", "<!-- c --><?xml version=\"1.0\"?><a/>", "~XML declaration not at the start"},
        {"doctype after the root", "<a/><!DOCTYPE a>", "~Misplaced document type"},
        {"bad nesting", "<a><b></a></b>", "~Start-end tags mismatch"},
        {"unclosed", "<a><b></b>", "~Start-end tags mismatch"},
        {"stray end tag", "<a/></b>", "~"},
        {"bad attribute", "<a x=1/>", "~"},
        {"NUL inside", std::string("<a/>\0<b/>", 9), "~Invalid character U+0000 at offset 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = errorOf(c.text);
        if (c.expected.starts_with("~")) {
            // For a bare "~" the searched part is empty and find returns 0 whatever the message,
            // so this check alone shows that the text was refused.
            EXPECT_NE(message, "(parsed)");
            EXPECT_NE(message.find(c.expected.substr(1)), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, c.expected);
        }
    }
}

TEST(XmlParse, AcceptedDocumentShapes) {
    // A UTF-8 byte order mark may stand before the root or before the declaration. The last text
    // may open with a comment because no XML declaration follows it.
    for (const char* text : {"<a/>", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<a/>\r\n",
                             "\xEF\xBB\xBF<a/>", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>", "<!-- c --><?pi x?><!DOCTYPE a><a/><!-- after -->\n"}) {
        SCOPED_TRACE(text);
        EXPECT_STREQ(xml::parse(text)->root().name(), "a");
    }
    const auto doc = xml::parse("<a>x</a>");
    EXPECT_EQ(doc->root().first_child().type(), pugi::node_pcdata);
}

TEST(XmlParse, TextKeepsWhiteSpaceLineEndsBecomeLineFeeds) {
    // CR LF and a lone CR each become one LF, but the CR written as &#13; survives, so the second
    // text ends in "\n\r". White space is kept with or without xml:space.
    const auto doc = xml::parse("<r><t>  </t><t>a\r\nb\rc\n&#13;</t><t xml:space=\"preserve\"> x </t>\n</r>");
    std::vector<std::string> texts;
    // The line feed before the closing tag is a child of the root too, and the type check keeps it
    // out of the list.
    for (pugi::xml_node t = doc->root().first_child(); t; t = t.next_sibling())
        if (t.type() == pugi::node_element) texts.emplace_back(t.first_child().value());
    EXPECT_EQ(texts, (std::vector<std::string>{"  ", "a\nb\nc\n\r", " x "}));
    // The white space between elements is a text node as well.
    EXPECT_EQ(doc->root().last_child().type(), pugi::node_pcdata);
    EXPECT_STREQ(doc->root().last_child().value(), "\n");
}

TEST(XmlParse, EntitiesAndCharacterReferencesResolvedCdataAndNodeKinds) {
    const auto doc = xml::parse(
        "<r a=\"&lt;&amp;&#65;\">&lt;&gt;&amp;&apos;&quot;&#233;&#x20AC;&custom;"
        "<![CDATA[<raw>&amp;]]><!--note--><?target data?></r>");
    const pugi::xml_node r = doc->root();
    EXPECT_EQ(xml::attribute(r, "a"), "<&A");
    pugi::xml_node n = r.first_child();
    // The resolved references join the surrounding characters in a single text node. &#233;
    // becomes the UTF-8 bytes C3 A9 and &#x20AC; becomes E2 82 AC.
    EXPECT_EQ(n.type(), pugi::node_pcdata);
    // No DTD entities: an unknown entity stays as written.
    EXPECT_STREQ(n.value(), "<>&'\"\xC3\xA9\xE2\x82\xAC&custom;");
    n = n.next_sibling();
    EXPECT_EQ(n.type(), pugi::node_cdata);
    // References inside a CDATA section are plain characters, so &amp; stays five characters long.
    EXPECT_STREQ(n.value(), "<raw>&amp;");
    EXPECT_EQ(n.next_sibling().type(), pugi::node_comment);
    EXPECT_EQ(n.next_sibling().next_sibling().type(), pugi::node_pi);
}

TEST(XmlParse, EntityDeclarationsAreNotExpanded) {
    // An internal subset is accepted, yet a reference to an entity declared in it is left as
    // written, just like an undeclared one.
    const auto doc = xml::parse("<!DOCTYPE r [<!ENTITY e \"EXPANDED\">]><r>&e;</r>");
    EXPECT_STREQ(doc->root().first_child().value(), "&e;");
}

TEST(XmlLookup, PlainNamesCompareTheQualifiedNameAsWritten) {
    // Both prefixes are bound to the same URI, yet lookups keep table:table and t:table apart
    // because only the written name counts. Case counts as well, so Table is not found as table.
    const auto doc = xml::parse(
        "<root xmlns:table=\"urn:t\" xmlns:t=\"urn:t\">"
        "<table:table id=\"1\"><t:table id=\"2\"/><table id=\"3\"/><Table id=\"4\"/></table:table>"
        "<table:table id=\"5\" name=\"first\" name=\"second\"/></root>");
    const pugi::xml_node root = doc->root();
    EXPECT_EQ(namesOf(root, "table:table"), (std::vector<std::string>{"1", "5"}));
    EXPECT_EQ(namesOf(root, "table"), (std::vector<std::string>{"3"}));
    EXPECT_EQ(namesOf(root, "t:table"), (std::vector<std::string>{"2"}));
    EXPECT_STREQ(xml::firstDescendant(root, "table").attribute("id").value(), "3");
    EXPECT_FALSE(xml::firstDescendant(root, "root"));  // the start is excluded
    EXPECT_FALSE(xml::firstChild(root, "table"));      // children only
    EXPECT_STREQ(xml::firstChild(root, "table:table").attribute("id").value(), "1");
    // A repeated attribute does not make the parse fail, and the first value is the one found. A
    // missing attribute gives nullopt, which differs from one that is present but empty.
    const pugi::xml_node last = root.last_child();
    EXPECT_EQ(xml::attribute(last, "name"), "first");
    EXPECT_EQ(xml::attribute(last, "missing"), std::nullopt);
}

TEST(XmlLookup, WalkIsDepthFirstInDocumentOrderAndSeesRemovals) {
    const auto doc = xml::parse(
        "<r><e id=\"1\"><e id=\"2\"><e id=\"3\"/></e><e id=\"4\"/></e><x><e id=\"5\"/></x><e id=\"6\"/></r>");
    EXPECT_EQ(namesOf(doc->root(), "e"), (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
    // Children not yet reached may be removed by the callback.
    std::vector<std::string> seen;
    // Removing element 2 while the callback is at 1 takes 3 away with it, and the walk goes on to
    // 4. This holds only if the walk looks up the next node after the callback returns.
    xml::forEachDescendant(doc->root(), "e", [&](pugi::xml_node n) {
        seen.push_back(n.attribute("id").value());
        if (seen.back() == "1") xml::removeChild(n, n.first_child());
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"1", "4", "5", "6"}));
    // The walk stays below its start.
    EXPECT_EQ(namesOf(xml::firstChild(doc->root(), "x"), "e"), (std::vector<std::string>{"5"}));
}

TEST(XmlNamespaces, PrefixesAndDefaultNamespaceResolveFromTheDeclarationsInScope) {
    const auto doc = xml::parse(
        "<r xmlns=\"urn:default\" xmlns:a=\"urn:a\">"
        "<a:e id=\"1\" a:v=\"prefixed\" v=\"plain\">"
        "<inner xmlns:a=\"urn:other\" xmlns=\"\" a:v=\"shadowed\" v=\"none\"/></a:e>"
        "<e :odd=\"colon first\"/></r>");
    const pugi::xml_node r = doc->root();
    // e declares nothing and inherits both bindings from r, while inner rebinds the prefix a and
    // cancels the default namespace.
    const pugi::xml_node e = r.first_child();
    const pugi::xml_node inner = e.first_child();
    EXPECT_EQ(xml::namespaceUri(r, ""), "urn:default");
    EXPECT_EQ(xml::namespaceUri(e, "a"), "urn:a");
    EXPECT_EQ(xml::namespaceUri(inner, "a"), "urn:other");  // own declaration is nearest
    EXPECT_EQ(xml::namespaceUri(inner, ""), "");            // an empty declaration means none
    // An undeclared prefix gives the same empty string as no namespace, so a caller cannot tell
    // the two apart.
    EXPECT_EQ(xml::namespaceUri(e, "b"), "");
    EXPECT_EQ(xml::namespaceUri(e, "xml"), "http://www.w3.org/XML/1998/namespace");

    EXPECT_EQ(xml::attributeNs(e, "v", "urn:a"), "prefixed");
    EXPECT_EQ(xml::attributeNs(e, "v", "urn:default"), "plain");  // unprefixed takes the default
    EXPECT_EQ(xml::attributeNs(e, "v", "urn:other"), std::nullopt);
    EXPECT_EQ(xml::attributeNs(inner, "v", "urn:other"), "shadowed");
    EXPECT_EQ(xml::attributeNs(inner, "v", ""), "none");
    EXPECT_EQ(xml::attributeNs(inner, "v", "urn:a"), std::nullopt);
    // A colon in first position is part of the local name.
    EXPECT_EQ(xml::attributeNs(e.next_sibling(), ":odd", "urn:default"), "colon first");
}

TEST(XmlDeepNesting, MillionLevelsParseWalkAndFreeWithoutRecursion) {
    constexpr int kDepth = 1'000'000;
    std::string text;
    // Each level takes 3 + 4 = 7 bytes and "<b/>" another 4, so the 16 spare bytes are enough to
    // build the text without reallocating.
    text.reserve(kDepth * 7 + 16);
    for (int i = 0; i < kDepth; ++i) text += "<a>";
    text += "<b/>";
    for (int i = 0; i < kDepth; ++i) text += "</a>";
    auto doc = xml::parse(text);
    EXPECT_TRUE(xml::firstDescendant(doc->root(), "b"));
    int count = 0;
    xml::forEachDescendant(doc->root(), "a", [&](pugi::xml_node) { ++count; });
    // The outermost a is the root, where the walk starts, and the start is not counted: 999,999
    // remain.
    EXPECT_EQ(count, kDepth - 1);
    // This one call drops a chain of 999,999 nested elements, so a removal that recursed per level
    // could exhaust the stack.
    xml::removeChild(doc->root(), doc->root().first_child());
    EXPECT_FALSE(doc->root().first_child());
    doc.reset();

    // Unclosed at depth fails cleanly too.
    EXPECT_THROW(xml::parse(text.substr(0, text.size() - 4)), core::FormatError);
}
