// The table comparison that the other suites use: it must fail on every difference and name the
// first differing cell, or the tests built on it could not fail.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/table_eq.hpp"

namespace {

using Table = std::vector<std::vector<std::string>>;

TEST(TableEq, NamesTheFirstDifference) {
    struct Case {
        const char* name;
        Table actual;
        Table expected;
        std::string message;  // "" when equal
    } cases[] = {
        {"equal", {{"a", "b"}, {"c"}}, {{"a", "b"}, {"c"}}, ""},
        {"both empty", {}, {}, ""},
        {"first of two differences", {{"a", "b"}, {"x", "y"}}, {{"a", "b"}, {"c", "d"}},
         "actual differs from expected first at (row 1, column 0):\n  actual:   \"x\"\n  expected: \"c\""},
        {"cell differs in a longer row", {{"a", "b", "z"}}, {{"a", "c"}},
         "actual differs from expected first at (row 0, column 1):\n  actual:   \"b\"\n  expected: \"c\""},
        {"row longer", {{"a", "b"}}, {{"a"}}, "actual row 0 has 2 cells, expected has 1"},
        {"row shorter", {{"a"}, {}}, {{"a"}, {""}}, "actual row 1 has 0 cells, expected has 1"},
        {"row missing", {{"a"}}, {{"a"}, {"b"}}, "actual has 1 rows, expected has 2"},
        {"row extra", {{"a"}, {}}, {{"a"}}, "actual has 2 rows, expected has 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const testing::AssertionResult result = testsupport::tablesEqual("actual", "expected", c.actual, c.expected);
        EXPECT_EQ(static_cast<bool>(result), c.message.empty());
        EXPECT_EQ(std::string(result.message()), c.message);
    }
}

}  // namespace
