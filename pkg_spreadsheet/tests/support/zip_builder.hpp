#pragma once
// Builds ZIP packages in memory for tests: a list of (path, content) entries, deflated or
// stored, in the given order (duplicates allowed).
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ZipEntry {
    std::string path;
    std::string content;
    bool deflate = true;
};

std::string buildZip(const std::vector<ZipEntry>& entries);

}  // namespace testsupport
