/*
 * Walks both tables in step over the part they share and stops at the first difference. Cells of a
 * row are compared before its length, and the number of rows comes last, so the message points at
 * the earliest row that differs.
 */
#pragma once
// Compares two tables (a list of rows, each a list of cells) and names the first cell where they
// differ, counted from 0, instead of printing both tables whole:
//   EXPECT_TABLE_EQ(sheet.data(), (std::vector<Row>{{"a", "b"}, {"c", "d"}}));
#include <gtest/gtest.h>

#include <cstddef>

namespace testsupport {

template <class Actual, class Expected>
testing::AssertionResult tablesEqual(const char* actualText, const char* expectedText, const Actual& actual,
                                     const Expected& expected) {
    for (std::size_t row = 0; row < actual.size() && row < expected.size(); ++row) {
        const auto& cells = actual[row];
        const auto& expectedCells = expected[row];
        for (std::size_t column = 0; column < cells.size() && column < expectedCells.size(); ++column) {
            if (cells[column] == expectedCells[column]) continue;
            return testing::AssertionFailure()
                   << actualText << " differs from " << expectedText << " first at (row " << row << ", column "
                   << column << "):\n  actual:   " << testing::PrintToString(cells[column])
                   << "\n  expected: " << testing::PrintToString(expectedCells[column]);
        }
        // Reached only when the shared cells are equal. {"a", "b"} against {"a", "b", "c"} is
        // reported here as 2 cells against 3.
        if (cells.size() != expectedCells.size())
            return testing::AssertionFailure()
                   << actualText << " row " << row << " has " << cells.size() << " cells, " << expectedText
                   << " has " << expectedCells.size();
    }
    // The shared rows match, so one table merely has extra rows at its end.
    if (actual.size() != expected.size())
        return testing::AssertionFailure()
               << actualText << " has " << actual.size() << " rows, " << expectedText << " has " << expected.size();
    return testing::AssertionSuccess();
}

}  // namespace testsupport

// Records a failure and lets the test go on. A braced value needs its own parentheses, because the
// preprocessor splits arguments at bare commas.
#define EXPECT_TABLE_EQ(actual, expected) EXPECT_PRED_FORMAT2(::testsupport::tablesEqual, actual, expected)
// Returns from the current function on failure, for when later lines rely on equal tables.
#define ASSERT_TABLE_EQ(actual, expected) ASSERT_PRED_FORMAT2(::testsupport::tablesEqual, actual, expected)
