// The streaming reader of worksheets and shared strings must accept and reject exactly what
// xml::parse does, and give the same elements, attributes and texts. Compared on hand-picked
// texts and on many generated ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "support/token_text.hpp"
#include "xml/pull_reader.hpp"
#include "pkg_core/errors.hpp"
#include "support/xml_dom.hpp"

using spreadsheet::xml::PullReader;

namespace {

// The nodes inside the root element, in document order, as one text; "error" when parsing fails.
std::string viaDom(const std::string& text) {
    std::unique_ptr<spreadsheet::xml::Document> document;
    try {
        document = spreadsheet::xml::parse(text);
    } catch (const core::FormatError&) {
        return "error";
    }
    std::string out;
    // Iterative pre-order walk with explicit closing.
    pugi::xml_node node = document->root();
    const pugi::xml_node root = node;
    while (node) {
        switch (node.type()) {
        case pugi::node_element:
            out += "<";
            out += node.name();
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                out += std::string(" ") + a.name() + "=[" + a.value() + "]";
            out += ">";
            break;
        case pugi::node_pcdata: out += std::string("T[") + node.value() + "]"; break;
        case pugi::node_cdata: out += std::string("C[") + node.value() + "]"; break;
        default: out += "O"; break;
        }
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        for (;;) {
            if (node.type() == pugi::node_element) out += std::string("</") + node.name() + ">";
            if (node == root) {
                node = pugi::xml_node();
                break;
            }
            if (node.next_sibling()) {
                node = node.next_sibling();
                break;
            }
            node = node.parent();
        }
    }
    return out;
}

std::string viaReader(std::string text) {
    try {
        PullReader reader(text);
        return testsupport::tokenText(reader);
    } catch (const core::FormatError&) {
        return "error";
    }
}

class SameAsDom : public testing::TestWithParam<std::string> {};

TEST_P(SameAsDom, HandPicked) {
    const std::string& text = GetParam();
    EXPECT_EQ(viaReader(text), viaDom(text)) << "text: " << text;
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SameAsDom,
    testing::Values(
        "", " ", "<a/>", "<a></a>", "<a>x</a>", "\xEF\xBB\xBF<a/>", "<?xml version=\"1.0\"?><a/>", " <?xml version=\"1.0\"?><a/>",
        "<!--c--><?xml version=\"1.0\"?><a/>", "<?xml version=\"1.0\" standalone='yes' ?>\n<a/>\n", "<?xml?><a/>",
        "<?xml version=1?><a/>", "<a><?xml version=\"1.0\"?></a>", "<a><?pi?><?pi x y?><!--c--></a>", "<a><?pi\"x\"?></a>",
        "<a><?1pi?></a>", "<a/><!--end-->", "<a/><?pi?>", "<a/>x", "<a/>xy", "<a/> \n", "x<a/>", "<a/><b/>", "<a><b></a></b>",
        "<a></a >", "<a></a x>", "<a></ a>", "<a></aa>", "<aa></a>", "<a b='1'c='2'/>", "<a b='1' c='2'/>", "<a b = \"1\"/>",
        "<a b=1/>", "<a b/>", "<a b=\"<&amp;>\"/>", "<a b=\"x\ny\r\nz\tw\"/>", "<a b='\"'/>", "<a b=\"'\"/>", "<a/ >", "<a / >",
        "<a b='1'/ >", "<a>&lt;&gt;&amp;&apos;&quot;</a>", "<a>&#65;&#x41;&#x4a;&#X41;&#;&#x;&#12a;&bogus;&am;&amp</a>",
        "<a>&#0;after</a>", "<a b='x&#0;y'/>", "<a>&#x110000;&#xD800;&#4294967361;</a>", "<a>&&amp;&#&#x</a>", "<a>]]></a>",
        "<a><![CDATA[x<y]]></a>", "<a><![CDATA[]]></a>", "<a><![CDATA[x]]</a>", "<a><![cdata[x]]></a>", "<![CDATA[x]]><a/>",
        "<a><!-- a -- b --></a>", "<a><!---></a>", "<a><!----></a>", "<a><!-x--></a>", "<a><!DOCTYPE a></a>",
        "<!DOCTYPE a><a/>", "<!DOCTYPE a [<!ELEMENT a ANY>]><a/>", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
        "<a/><!DOCTYPE a>", "<!DOCTYPE a><!DOCTYPE a><a/>", "<!DOCTYPE a \"q><a/>", "<!DOCTYPE a [<!-- > -->]><a/>",
        "<!DOCTYPE a [<![IGNORE[ <![ x ]]> ]]>]><a/>", "<!DOCTYPE a [<?p >?>]><a/>", "<!DOCTYPE a [<x>]><a/>", "<!DOCTYPEa><a/>",
        "<a><!x></a>", "<a><1/></a>", "<a>< b/></a>", "<a><-/></a>", "<_:-.1/>", "<a:b xmlns:a='u'><a:c/></a:b>", "<\xc3\xa9/>",
        "<a>x<", "<a>x</", "<a", "<a ", "<a b", "<a b=", "<a b='", "<a b='1'", "<a/", "</a>", "<a>text\r\n more </a>", "<a>\t</a>",
        "<a> <b/> </a>", "<a>&#32;</a>", "&#32;<a/>", "&amp;<a/>", "<a/>&#32;", "<a/>&#0;x", "<a>\xc2\xa0</a>", "<?xml version=\"1.0\"?>",
        "<!-- only -->", "<a b='1' b='2'/>", "<a\tb='1'\n\rc='2'\r\n/>", "<a b='1'\n>", "<a\n></a>"),
    [](const testing::TestParamInfo<std::string>& info) { return "Case" + std::to_string(info.index); });

// pugixml takes the last byte of an in-place buffer as its end marker; a single stray character
// after the root element must not slip through that way, in either reader.
TEST(SameAsDom, TrailingCharacterIsRejected) {
    EXPECT_THROW(spreadsheet::xml::parse("<a/>x"), core::FormatError);
    EXPECT_THROW(spreadsheet::xml::parse("<a/>xy"), core::FormatError);
    EXPECT_EQ(viaReader("<a/>x"), "error");
    EXPECT_EQ(viaReader("<a/>xy"), "error");
}

// Random texts from pieces of XML syntax, most of them wrapped in a root element.
TEST(SameAsDomGenerated, RandomTexts) {
    const std::vector<std::string> pieces = {
        "<a>", "</a>", "<b>", "</b>", "<a/>", "<b x='1'>", "<c y=\"&amp;\"/>", " z='2'", "<c", ">", "/>", "/", "=", "\"", "'",
        "&amp;", "&lt;", "&#x41;", "&#65;", "&#;", "&#x;", "&bogus;", "&", "&#0;", "&#x1F600;", "<!--", "-->", "--", "<![CDATA[",
        "]]>", "]", "<?pi", "<?xml", "?>", "?", "<!DOCTYPE r>", "<!", " ", "\n", "\r\n", "\t", "text", "x", "<", "-", "[",
        "\xc3\xa9", "<row r=\"1\">", "</row>", "<c r=\"A1\"><v>1</v></c>", "<v>", "</v>", "<t>", "</t>", "</a >", "</aa>",
        "<c r=\"A1\" s='2'/>", "<c r=\"A1\"s=\"2\">", "<c r = \"A1\">", "<c r=\"&#65;\">"};
    std::mt19937 random(1234);
    int failures = 0;
    int accepted = 0;
    for (int i = 0; i < 30000 && failures < 10; ++i) {
        std::string text;
        const int count = 1 + static_cast<int>(random() % 10);
        for (int k = 0; k < count; ++k) text += pieces[random() % pieces.size()];
        if (random() % 4 != 0) text = "<r>" + text + "</r>";
        if (random() % 8 == 0) text = "<?xml version=\"1.0\"?>" + text;
        const std::string expected = viaDom(text);
        const std::string actual = viaReader(text);
        if (expected != "error") ++accepted;
        if (actual != expected) {
            ++failures;
            ADD_FAILURE() << "text: " << testing::PrintToString(text) << "\n dom:    " << expected << "\n reader: " << actual;
        }
    }
    EXPECT_GT(accepted, 3000);
}

// Tokens as tokenText gives them, taking every "v" child that textElement takes in one step.
std::string tokenTextTakingTextElements(PullReader& reader) {
    std::string out;
    for (;;) {
        const PullReader::Token token = reader.next();
        if (token != PullReader::Token::StartElement) {
            if (token == PullReader::Token::End) return out;
            if (token == PullReader::Token::EndElement) out += "</" + std::string(reader.name()) + ">";
            else if (token == PullReader::Token::Text) out += "T[" + std::string(reader.text()) + "]";
            else if (token == PullReader::Token::Cdata) out += "C[" + std::string(reader.text()) + "]";
            else out += "O";
            continue;
        }
        out += "<" + std::string(reader.name());
        for (const auto& [name, value] : reader.attributes()) out += " " + std::string(name) + "=[" + std::string(value) + "]";
        out += ">";
        const std::size_t depth = reader.depth();
        if (const auto text = reader.textElement("v")) {
            out += "<v>T[" + std::string(*text) + "]</v>";
            if (reader.depth() != depth) out += "(depth changed)";
        }
    }
}

// The same text read in pieces of `piece` bytes: tokens, or the error's message.
std::string viaReaderInPieces(const std::string& text, std::size_t piece, bool takeTextElements = false) {
    try {
        PullReader reader(
            [&text, piece, pos = std::size_t{0}](char* out, std::size_t capacity) mutable {
                const std::size_t take = std::min({capacity, text.size() - pos, piece});
                text.copy(out, take, pos);
                pos += take;
                return take;
            },
            "part");
        return takeTextElements ? tokenTextTakingTextElements(reader) : testsupport::tokenText(reader);
    } catch (const core::FormatError& error) {
        return "error: " + error.message();
    }
}

}  // namespace

// However the text arrives, a tag cut anywhere reads as it does whole, and a malformed one fails
// with the same message and line: workbook-shaped tags, their near misses and the pieces above;
// likewise when the "v" children are taken in one step where they can be.
TEST(SameAsWhole, TextsInPiecesOfEverySize) {
    const std::vector<std::string> pieces = {
        "<c r=\"A1\" s=\"2\" t=\"s\">", "<v>", "12", "</v>", "</c>", "</c >", "</cc>", "</c\n>", "<c/>", "<c r='B2'/>",
        "<d a=\"x\"b=\"y\">", "<d a = \"x\">", "<d a=\"&amp;\" b='&#65;'>", "<d a=\"&#0;\">", "<d a=\"<\">",
        "<row r=\"1\" spans=\"1:14\">", "</row>", "<x:c x:r=\"A1\">", "</x:c>", "<e\n\tf='1'\r\n/>", "<e f=\"1\"/ >",
        "<e f=1>", "<e f=\"1>", "<e/", "\xc3\xa9", "\xFF", "&lt;", "<!-- c -->", "<![CDATA[<c>]]>", "<?pi x?>", " ", "\n",
        "<v>12</v>", "<v></v>", "<v>&amp;</v>", "<v>a<b/></v>", "<v a='1'>x</v>", "<v>x</v >", "<vv>x</vv>", "<v>x</w>",
        "<v>\r\n</v>", "<v>x</v>y", "<v/>"};
    std::mt19937 random(99);
    int failures = 0;
    for (int i = 0; i < 3000 && failures < 10; ++i) {
        std::string text;
        const int count = 1 + static_cast<int>(random() % 12);
        for (int k = 0; k < count; ++k) text += pieces[random() % pieces.size()];
        text = "<r>" + text + "</r>";
        const std::string whole = viaReaderInPieces(text, text.size());
        for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{7}, text.size()}) {
            // Elements taken by textElement read as the tokens they stand for.
            const std::string cut = viaReaderInPieces(text, piece, piece != 2);
            if (cut != whole) {
                ++failures;
                ADD_FAILURE() << "text: " << testing::PrintToString(text) << " in pieces of " << piece
                              << "\n whole: " << whole << "\n cut:   " << cut;
            }
        }
    }
}

// An error names the part and the line where the text stops being XML, after CR LF and a lone CR
// became line feeds, and carries them beside the message; also when the reader has let the
// earlier text go, and for a fault of the document's shape, which is reported at the end.
TEST(PullReaderErrors, NameThePartAndTheLine) {
    const std::string longText(300'000, 'x');
    const struct {
        const char* name;
        std::string text;
        std::int64_t line;
        std::string reason;
    } cases[] = {
        {"mismatch", "<a>\n<b>\n</a>", 3, "the end tag does not match the open element"},
        {"line ends of every kind", "<a>\r\n\r<b>\n\r\n<c d=1/>", 5, "malformed attribute"},
        {"after text let go", "<a>" + longText + "\n" + longText + "\n<b></a>", 3,
         "the end tag does not match the open element"},
        {"text after the root", "<a>\n\n</a>x", 3, "text outside the root element"},
        {"bytes that are not UTF-8", "<a>\n\xFF</a>", 2, "bytes that are not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // Small pieces, so that the reader lets the text it has passed go.
            PullReader::Source source = [text = c.text, pos = std::size_t{0}](char* out, std::size_t capacity) mutable {
                const std::size_t take = std::min<std::size_t>({capacity, text.size() - pos, 4096});
                text.copy(out, take, pos);
                pos += take;
                return take;
            };
            PullReader reader(std::move(source), "xl/worksheets/sheet1.xml");
            while (reader.next() != PullReader::Token::End) {
            }
            ADD_FAILURE() << "read as XML";
        } catch (const core::FormatError& error) {
            EXPECT_EQ(error.message(), "XML error in 'xl/worksheets/sheet1.xml' on line " + std::to_string(c.line) +
                                           ": " + c.reason);
            EXPECT_EQ(error.reason(), core::Reason::MalformedPart);
            EXPECT_EQ(error.line(), c.line);
            EXPECT_EQ(error.part(), "xl/worksheets/sheet1.xml");
        }
    }
}
