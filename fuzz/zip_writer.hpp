#pragma once
// A small ZIP writer for the structure-aware targets: entries in the given order, stored or
// raw-deflated, with correct sizes and checksums, so that the fuzzed XML reaches the decoders.
#include <string>
#include <string_view>
#include <vector>

namespace fuzzsupport {

struct ZipPart {
    std::string path;
    std::string_view content;
    bool deflate = true;
};

std::string zipParts(const std::vector<ZipPart>& parts);

}  // namespace fuzzsupport
