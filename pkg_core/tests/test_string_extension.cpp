/*
 * Checks three text helpers with tables of cases, each row run under SCOPED_TRACE so that a
 * failure names its row. getRange takes positions in code points with an exclusive end; an end
 * past the text is clamped, while a start past it is an error. equalsIgnoreCase compares by
 * lower-casing, and isInteger accepts an optional sign followed by ASCII digits and nothing else.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "pkg_core/errors.hpp"
#include "pkg_core/korr_regexes.hpp"
#include "pkg_core/string_extension.hpp"

namespace {

using core::StringExtension::equalsIgnoreCase;
using core::StringExtension::getRange;
using core::StringExtension::isInteger;

// In the multi-byte row, positions 1 to 3 select the second and third characters, which are bytes
// 2 to 5 because the first character takes two bytes.
TEST(GetRange, PartsCountCodePoints) {
    // Some literals are split after a hex escape, since a following letter such as "a" would
    // otherwise be read as part of the escape.
    struct Case {
        const char* name;
        std::string text;
        std::size_t start;
        std::optional<std::size_t> end;
        std::string part;
    } cases[] = {
        {"whole", "abcdef", 0, std::nullopt, "abcdef"},
        {"to the end", "abcdef", 2, std::nullopt, "cdef"},
        {"middle", "abcdef", 1, 3, "bc"},
        {"end clamped", "abcdef", 4, 100, "ef"},
        {"empty at start", "abc", 0, 0, ""},
        {"empty at end", "abc", 3, std::nullopt, ""},
        {"start at length with end beyond", "abc", 3, 10, ""},
        {"empty text", "", 0, std::nullopt, ""},
        {"multi-byte", "\xC3\xA9t\xC3\xA9\xE2\x82\xAC", 1, 3, "t\xC3\xA9"},
        {"four-byte counts once", "\xF0\x9F\x98\x80" "ab", 1, std::nullopt, "ab"},
        {"soft hyphen first", "\xC2\xAD" "abc", 1, std::nullopt, "abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(getRange(c.text, c.start, c.end), c.part);
    }
}

// A start equal to the length is valid and gives an empty part, one more throws: for "abc", 3
// works and 4 does not. With start 4 and end 10 the clamped end, 3, also lies before the start,
// yet the message must name the start.
TEST(GetRange, StartIsNotAdjusted) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t start;
        std::optional<std::size_t> end;
        std::string message;
    } cases[] = {
        {"start beyond the end", "abc", 4, std::nullopt,
         "getRange: start 4 is beyond the end of a text of 3 characters"},
        {"start beyond the end with end", "abc", 5, 10,
         "getRange: start 5 is beyond the end of a text of 3 characters"},
        {"end below start", "abcdef", 3, 2, "getRange: end 2 is before start 3"},
        {"end clamped below start", "abc", 4, 10, "getRange: start 4 is beyond the end of a text of 3 characters"},
        {"start beyond empty text", "", 1, std::nullopt,
         "getRange: start 1 is beyond the end of a text of 0 characters"},
        {"start counts code points, not bytes", "\xC3\xA9\xC3\xA9", 3, std::nullopt,
         "getRange: start 3 is beyond the end of a text of 2 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            getRange(c.text, c.start, c.end);
            ADD_FAILURE() << "no error";
        } catch (const core::RangeError& e) {
            EXPECT_EQ(e.message(), c.message);
        }
    }
}

TEST(EqualsIgnoreCase, ComparesLowerCasedTexts) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    } cases[] = {
        {"CSV", "csv", true},
        {"XlSm", "xlsm", true},
        {"", "", true},
        {"csv", "csv ", false},
        {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9", true},
        // Lower-casing, not upper-casing: sharp s stays apart from "ss".
        {"STRASSE", "stra\xC3\x9F" "e", false},
        {"\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", true},
        {"\xE2\x84\xAA", "k", true},
        {"tsv", "csv", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(equalsIgnoreCase(c.a, c.b), c.equal);
        // The comparison must not depend on the order of its arguments.
        EXPECT_EQ(equalsIgnoreCase(c.b, c.a), c.equal);
    }
}

TEST(IsInteger, WholeTextMatchesThePattern) {
    EXPECT_EQ(core::reInteger, "^[+-]?\\d+$");
    // The rows with line ends matter because "$" matches before a final newline in some regex
    // engines, and the foreign digits because "\d" can cover them in some. The last row passes a
    // length, as the string would otherwise end at its zero byte.
    struct Case {
        std::string text;
        bool integer;
    } cases[] = {
        {"0", true},        {"123", true},       {"+1", true},        {"-007", true},
        {"99999999999999999999999", true},       {"", false},         {"+", false},
        {"-", false},       {"+-1", false},      {"1.0", false},      {"1e3", false},
        {" 1", false},      {"1 ", false},       {"1\n", false},      {"\n1", false},
        {"0x1F", false},    {"1_0", false},      {"\xD9\xA1", false},  // Arabic-Indic one
        {"\xEF\xBC\x91", false},                 // full-width one
        {std::string("1\0", 2), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(isInteger(c.text), c.integer);
    }
}

}  // namespace
