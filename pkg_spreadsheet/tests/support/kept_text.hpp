#pragma once
// Tables built by hand in tests need cell texts that outlive them, as a decoder's texts do.
#include <string_view>

#include "workbook/raw_tables.hpp"

namespace testsupport {

// A text that stays valid until the test program ends.
inline spreadsheet::KeptText keptText(std::string_view text) {
    static spreadsheet::TextStore store;
    return store.keep(text);
}

}  // namespace testsupport
