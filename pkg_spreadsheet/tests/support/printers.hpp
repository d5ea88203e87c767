#pragma once
// How failure messages show the library's values: a decoded text as its characters, a style in
// its text form.
#include <gtest/gtest.h>

#include <ostream>

#include "workbook/raw_tables.hpp"
#include "pkg_spreadsheet/style.hpp"

namespace spreadsheet {

inline void PrintTo(const KeptText& text, std::ostream* out) { *out << testing::PrintToString(text.str()); }
inline void PrintTo(const Style& style, std::ostream* out) { *out << style.toString(); }

}  // namespace spreadsheet
