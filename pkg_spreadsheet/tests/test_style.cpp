/*
 * Checks the default text form of Style and CellStyle, and that Style compares by its values, so
 * equal colours give equal styles.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "cells/cell_style.hpp"
#include "pkg_spreadsheet/style.hpp"

using spreadsheet::CellStyle;
using spreadsheet::Style;

TEST(Style, DefaultTextFormAndEquality) {
    EXPECT_EQ(Style::defaultStyle().toString(),
              "Style(align=left, fontColor=FF000000, backgroundColor=FFFFFFFF, bold=false, italic=false)");
    EXPECT_EQ(Style::defaultStyle(), Style::fromColors("FF000000", "FFFFFFFF"));
    EXPECT_NE(Style::defaultStyle(), Style::fromColors("FF000000", "FFFF0000"));
    // The two entries are equal, so one remains only if their hashes agree as well.
    std::unordered_set<Style> set{Style::fromColors("FF000000", "FFFFFFFF"), Style::defaultStyle()};
    EXPECT_EQ(set.size(), 1u);
}

TEST(CellStyle, DefaultTextForm) {
    EXPECT_EQ(CellStyle::defaultStyle().toString(), "CellStyle(foreground: FF000000, background: FFFFFFFF)");
}
