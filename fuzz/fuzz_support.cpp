/*
 * Cuts fuzz inputs into parts or lines and sets up the temporary folders that targets write to.
 * The pieces are views into the input, so they are valid only while its bytes live. The folders
 * are made on first use and kept in function statics, and asking for the scratch folder prepares
 * HOME first.
 */
#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>

#include "support/test_files.hpp"

namespace fuzzsupport {

std::vector<std::string_view> splitParts(std::string_view input, std::size_t maxParts) {
    std::vector<std::string_view> parts;
    // One slot stays reserved for the rest: with maxParts 3 at most two cuts are made, and later
    // separators remain in the last part.
    while (parts.size() + 1 < maxParts) {
        const std::size_t at = input.find(kPartSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + kPartSeparator.size());
    }
    parts.push_back(input);
    return parts;
}

std::vector<std::string_view> splitLines(std::string_view input) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < input.size()) {
        std::size_t end = input.find('\n', start);
        if (end == std::string_view::npos) end = input.size();
        lines.push_back(input.substr(start, end - start));
        // Skips the LF, so "a\n\nb\n" gives "a", "" and "b", with no empty line after the final
        // LF.
        start = end + 1;
    }
    return lines;
}

const std::string& prepareHome() {
    static const bool prepared = [] {
        testsupport::tempHome();
        // Best effort: a crash leaves the folder behind, a normal end removes it.
        std::atexit(testsupport::removeTempHome);
        return true;
    }();
    (void)prepared;
    return testsupport::tempHome();
}

const std::string& scratchFolder() {
    static const std::string folder = [] {
        prepareHome();
        return testsupport::makeTempFolder("files");
    }();
    return folder;
}

}  // namespace fuzzsupport
