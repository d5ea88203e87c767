// Delimited-text loading: the bytes as a .csv and as a .tsv file, read through Spreadsheet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"
#include "support/test_files.hpp"

// libFuzzer calls this once before the first input, so HOME is in place before any path is
// checked.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::prepareHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"/input.csv", "/input.tsv"}) {
        // The paths are the same for every input, so a long run does not pile up file names. Only
        // the extension differs between the two passes.
        const std::string path = fuzzsupport::scratchFolder() + name;
        testsupport::writeFile(path, std::string(bytes));
        FUZZ_ACCEPT_LIBRARY_ERRORS({
            spreadsheet::Spreadsheet sheets(path);
            sheets.readSync();
            for (const auto& [sheetName, sheet] : sheets.sheets()) {
                // A normalised sheet is rectangular, with a style per cell.
                const std::size_t width = sheet.getColumnCount();
                // Equal row counts are checked first, because the loop below indexes both with the
                // same r. A trap is no exception, so the surrounding macro cannot swallow it.
                if (sheet.style().size() != sheet.data().size()) __builtin_trap();
                for (std::size_t r = 0; r < sheet.data().size(); ++r)
                    if (sheet.data()[r].size() != width || sheet.style()[r].size() != width) __builtin_trap();
                (void)sheet.toString();
            }
        })
    }
    return 0;
}
