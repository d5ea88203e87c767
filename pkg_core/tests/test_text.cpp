/*
 * Tests the UTF-8 text functions: trimming, case mapping, validation, code point access,
 * replacement and list formatting. Trimming and case mapping run as parameterised suites, so each
 * code point or mapping is reported as a test of its own. Inputs are mostly spelled as bytes,
 * which keeps the expected encoding visible and independent of the source file's character set.
 * Many cases sit directly beside a boundary, where a wrong range or a cut character would show.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pkg_core/errors.hpp"
#include "pkg_core/text.hpp"

namespace {

// appendUtf8 adds to the string it is given, so each call starts with an empty one.
std::string utf8(char32_t c) {
    std::string out;
    core::appendUtf8(out, c);
    return out;
}

// Every code point that trimming removes, and some look-alikes that it must keep.
const char32_t kTrimSpaces[] = {0x09,   0x0A,   0x0B,   0x0C,   0x0D,   0x20,   0x85,   0xA0,
                                0x1680, 0x2000, 0x2001, 0x2002, 0x2003, 0x2004, 0x2005, 0x2006,
                                0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F,
                                0x3000, 0xFEFF};
// Several entries are direct neighbours of trimmed ones: 08 and 0E enclose the range 09 to 0D, 84
// and 86 enclose 85. A range that is off by one fails here.
const char32_t kNotTrimmed[] = {0x00, 0x08, 0x0E, 0x1C, 0x1F, 0x7F, 0x84, 0x86, 0x180E,
                                0x200B, 0x200C, 0x200D, 0x2060, 0x00AD, 0xFFFE};

class TrimSpace : public ::testing::TestWithParam<char32_t> {};

TEST_P(TrimSpace, RemovedAtBothEndsKeptInside) {
    const std::string space = utf8(GetParam());
    EXPECT_TRUE(core::isTrimSpace(GetParam()));
    EXPECT_EQ(core::trim(space + "a" + space + "b" + space), "a" + space + "b");
    // With nothing but spaces, trimming from both ends must meet and give an empty text.
    EXPECT_EQ(core::trim(space + space), "");
    EXPECT_EQ(core::trim(space + "\xC3\xA9" + space), "\xC3\xA9");
}

// Test names may hold only letters, digits and underscores and must be unique, so each is built
// from the hexadecimal value, such as U0009. Even eight digits with the U and the terminator fit
// the buffer.
INSTANTIATE_TEST_SUITE_P(EachCodePoint, TrimSpace, ::testing::ValuesIn(kTrimSpaces),
                         [](const auto& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "U%04X", static_cast<unsigned>(info.param));
                             return std::string(name);
                         });

class NotTrimSpace : public ::testing::TestWithParam<char32_t> {};

TEST_P(NotTrimSpace, Kept) {
    const std::string c = utf8(GetParam());
    EXPECT_FALSE(core::isTrimSpace(GetParam()));
    EXPECT_EQ(core::trim(c + "a" + c), c + "a" + c);
}

INSTANTIATE_TEST_SUITE_P(LookAlikes, NotTrimSpace, ::testing::ValuesIn(kNotTrimmed),
                         [](const auto& info) {
                             char name[16];
                             std::snprintf(name, sizeof name, "U%04X", static_cast<unsigned>(info.param));
                             return std::string(name);
                         });

TEST(Trim, MixedRunsAndEmpty) {
    EXPECT_EQ(core::trim(""), "");
    // The runs mix characters of one, two and three bytes, so trimming has to step by whole
    // characters and go on until it meets a letter.
    EXPECT_EQ(core::trim(" \t\r\n\xE3\x80\x80x y\xEF\xBB\xBF \xC2\xA0"), "x y");
    EXPECT_EQ(core::trimView("  keep  inner  "), "keep  inner");
}

TEST(Trim, TrailingMultiByteLetterIsNotMistakenForSpace) {
    // U+2029 is white space, U+2039 (a quotation mark) is not; both start with E2 80.
    EXPECT_EQ(core::trim("a\xE2\x80\xB9"), "a\xE2\x80\xB9");
    EXPECT_EQ(core::trim("a\xE2\x80\xA9"), "a");
}

// The name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
struct CaseCase {
    const char* name;
    std::string input;
    std::string lower;
    std::string upper;
};

class CaseMapping : public ::testing::TestWithParam<CaseCase> {};

TEST_P(CaseMapping, LowerAndUpper) {
    // Both mappings start from the same input and are not inverse to each other: the Kelvin sign
    // lower-cases to k but stays itself when upper-cased.
    EXPECT_EQ(core::toLowerCase(GetParam().input), GetParam().lower);
    EXPECT_EQ(core::toUpperCase(GetParam().input), GetParam().upper);
}

// The sigma rows fix the context rule: the final form needs a letter before the sigma and none
// after it, and apostrophes are skipped in both directions. A sigma followed by an apostrophe and
// another letter therefore keeps the ordinary form, and so does one standing alone.
INSTANTIATE_TEST_SUITE_P(
    Unicode, CaseMapping,
    ::testing::Values(
        CaseCase{"Ascii", "Briefing.CSV 12", "briefing.csv 12", "BRIEFING.CSV 12"},
        CaseCase{"Latin1", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"},
        // Full mappings: one code point may become several.
        CaseCase{"SharpS", "stra\xC3\x9F" "e", "stra\xC3\x9F" "e", "STRASSE"},
        CaseCase{"LigatureFi", "\xEF\xAC\x81", "\xEF\xAC\x81", "FI"},
        // Capital I with dot above lower-cases to i + combining dot, independent of any locale.
        CaseCase{"DottedCapitalI", "\xC4\xB0", "i\xCC\x87", "\xC4\xB0"},
        CaseCase{"DotlessSmallI", "\xC4\xB1", "\xC4\xB1", "I"},
        CaseCase{"Kelvin", "\xE2\x84\xAA", "k", "\xE2\x84\xAA"},
        CaseCase{"Cyrillic", "\xD0\x9C\xD0\xB8\xD1\x80", "\xD0\xBC\xD0\xB8\xD1\x80",
                 "\xD0\x9C\xD0\x98\xD0\xA0"},
        CaseCase{"Deseret", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", "\xF0\x90\x90\x80"},
        CaseCase{"Uncased", "\xE4\xB8\xAD 1-2", "\xE4\xB8\xAD 1-2", "\xE4\xB8\xAD 1-2"},
        // Greek capital sigma: final form at the end of a word, ordinary form elsewhere.
        CaseCase{"SigmaFinal", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82",
                 "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"},
        CaseCase{"SigmaInside", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1", "\xCE\xA3\xCE\x91"},
        CaseCase{"SigmaAlone", "\xCE\xA3", "\xCF\x83", "\xCE\xA3"},
        CaseCase{"SigmaBeforeSpace", "\xCE\x91\xCE\xA3 \xCE\x91", "\xCE\xB1\xCF\x82 \xCE\xB1",
                 "\xCE\x91\xCE\xA3 \xCE\x91"},
        CaseCase{"SigmaAcrossApostrophe", "\xCE\x91'\xCE\xA3'", "\xCE\xB1'\xCF\x82'", "\xCE\x91'\xCE\xA3'"},
        CaseCase{"SigmaFollowedByIgnorableThenLetter", "\xCE\x91\xCE\xA3'\xCE\x91",
                 "\xCE\xB1\xCF\x83'\xCE\xB1", "\xCE\x91\xCE\xA3'\xCE\x91"},
        CaseCase{"Empty", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The rejected rows include well-formed looking sequences: C0 AF is a slash stretched to two
// bytes, ED A0 80 would be the surrogate U+D800, and F4 90 80 80 would be U+110000, one above the
// maximum.
TEST(Utf8, Validation) {
    struct Case {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"ascii", "plain text", true},
        {"two byte", "\xC3\xA9", true},
        {"three byte", "\xE2\x82\xAC", true},
        {"four byte", "\xF0\x9F\x98\x80", true},
        {"max", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation", "\x80", false},
        {"overlong slash", "\xC0\xAF", false},
        {"overlong three", "\xE0\x80\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above max", "\xF4\x90\x80\x80", false},
        {"truncated", "ab\xE2\x82", false},
        {"latin1 e acute", "caf\xE9", false},
        {"nul is valid", std::string("a\0b", 3), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::isValidUtf8(c.bytes), c.valid);
        // The predicate and the throwing check must agree on every row.
        if (c.valid)
            EXPECT_NO_THROW(core::requireUtf8(c.bytes));
        else
            EXPECT_THROW(core::requireUtf8(c.bytes), core::FormatError);
    }
}

TEST(Utf8, InvalidByteFoundPastTheAsciiFastPath) {
    // The bad byte sits at offset 37, an odd number and so inside a block of any even size, with
    // 20 more bytes behind it. The message has to give this offset.
    std::string text(37, 'a');
    text += "\xFF";
    text += std::string(20, 'b');
    EXPECT_FALSE(core::isValidUtf8(text));
    try {
        core::requireUtf8(text);
        FAIL() << "no error";
    } catch (const core::FormatError& e) {
        EXPECT_NE(e.message().find("37"), std::string::npos) << e.message();
    }
}

TEST(Utf8, CodePointsRoundTrip) {
    // Contains the values where the encoded length changes: U+07FF is the last with two bytes and
    // U+0800 the first with three, U+FFFF the last with three and U+10000 the first with four.
    for (char32_t c : {U'\0', U'A', U'\u00E9', U'\u07FF', U'\u0800', U'\u20AC', U'\uFFFF', U'\U00010000',
                       U'\U0010FFFF'}) {
        const std::string s = utf8(c);
        EXPECT_TRUE(core::isValidUtf8(s));
        std::size_t pos = 0;
        EXPECT_EQ(core::nextCodePoint(s, pos), c);
        // nextCodePoint moves pos past what it decoded, so after a single character it must stand
        // at the end.
        EXPECT_EQ(pos, s.size());
    }
}

TEST(Utf8, CountsAndOffsets) {
    const std::string text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
    EXPECT_EQ(core::codePointCount(text), 5u);
    // The characters take 1, 2, 3, 4 and 1 bytes, so index 2 starts at 1 + 2 = 3 and index 4 at
    // 10. An index equal to the count gives the end of the text, and only a larger one gives npos.
    EXPECT_EQ(core::byteOffsetOfCodePoint(text, 0), 0u);
    EXPECT_EQ(core::byteOffsetOfCodePoint(text, 2), 3u);
    EXPECT_EQ(core::byteOffsetOfCodePoint(text, 4), 10u);
    EXPECT_EQ(core::byteOffsetOfCodePoint(text, 5), text.size());
    EXPECT_EQ(core::byteOffsetOfCodePoint(text, 6), std::string::npos);
}

// After a match the search goes on behind it, so "aaa" gives "ba" and not "bb". Inserted text is
// not searched again, or replacing "x" by "xx" would never end. An empty search text leaves the
// input unchanged.
TEST(ReplaceAll, LeftToRightWithoutOverlap) {
    EXPECT_EQ(core::replaceAll("a\nb\n\n", "\n", "[LF]"), "a[LF]b[LF][LF]");
    EXPECT_EQ(core::replaceAll("aaa", "aa", "b"), "ba");
    EXPECT_EQ(core::replaceAll("none", "x", "y"), "none");
    EXPECT_EQ(core::replaceAll("abc", "", "y"), "abc");
    EXPECT_EQ(core::replaceAll("xx", "x", "xx"), "xxxx");
}

// Elements are written as they are, without quotes, and an empty last element still gets its
// separator.
TEST(ListText, BracketsAndCommaSpace) {
    EXPECT_EQ(core::listText({}), "[]");
    EXPECT_EQ(core::listText({"a"}), "[a]");
    EXPECT_EQ(core::listText({"a", "b", ""}), "[a, b, ]");
    EXPECT_EQ(core::listText({"/x/a.csv", "/y/b c.tsv"}), "[/x/a.csv, /y/b c.tsv]");
}

}  // namespace
