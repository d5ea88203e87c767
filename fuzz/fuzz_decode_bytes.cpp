// The decoder frame on raw bytes: a workbook of tables or one of the library's errors.
#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>

#include "fuzz_support.hpp"
#include "workbook/raw_tables.hpp"
#include "pkg_core/errors.hpp"

namespace fuzzsupport {
// Walks every decoded table; a table is square after decoding (one style per value).
void checkTables(const spreadsheet::TableMap& tables);
}  // namespace fuzzsupport

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ_ACCEPT_LIBRARY_ERRORS({
        const auto decoded = spreadsheet::DecodedTables::decodeBytes(
            std::string(reinterpret_cast<const char*>(data), size));
        fuzzsupport::checkTables(decoded->tables());
    })
    return 0;
}
