// The row parser over arbitrary bytes split into lines, in each of its three configurations.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_support.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/csv.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto lines = fuzzsupport::splitLines(input);
    for (const spreadsheet::CSV* csv :
         {&spreadsheet::CSV::comma(), &spreadsheet::CSV::semicolon(), &spreadsheet::CSV::tab()}) {
        FUZZ_ACCEPT_LIBRARY_ERRORS({
            const auto rows = csv->parseLines(std::span<const std::string_view>(lines));
            // Cells come out of the lines: never more text than went in, separators excepted.
            std::size_t cellBytes = 0;
            for (const auto& row : rows)
                for (const auto& cell : row) cellBytes += cell.size();
            if (cellBytes > size + lines.size()) __builtin_trap();
        })
    }
    return 0;
}
