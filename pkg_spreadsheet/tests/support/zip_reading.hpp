#pragma once
// An entry read whole, for tests, benchmarks and fuzz targets: the library itself streams
// every part and caps the ones it must hold whole.
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "zip/zip_archive.hpp"

namespace testsupport {

// The entry's bytes; empty optional when there is no such entry, an empty text when it cannot
// be decompressed. The archive's inflate budget still holds.
inline std::optional<std::string> readWhole(const spreadsheet::ZipArchive& archive, std::string_view path) {
    return archive.readPrefix(path, std::numeric_limits<std::size_t>::max());
}

}  // namespace testsupport
