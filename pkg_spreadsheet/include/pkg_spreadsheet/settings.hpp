#pragma once
// Fixed settings of the reading, kept apart from the code that uses them.
#include <string_view>

namespace spreadsheet::settings {

// The password Excel encrypts a workbook with when the user gave none: it does so when only
// the structure is protected or the file is marked "read-only recommended". It is the file
// format's published, well-known default, not a secret: every office program opens such a
// workbook without asking. Workbooks encrypted with any other password are refused.
inline constexpr std::u16string_view kDefaultWorkbookPassword = u"VelvetSweatshop";

}  // namespace spreadsheet::settings
