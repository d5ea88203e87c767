#pragma once
// Shared pieces of the fuzz targets: the promise they check, a HOME with the standard folders,
// and the split of one input into several parts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzsupport {

// Separates the parts of a structure-aware input (XML parts of a package).
inline constexpr std::string_view kPartSeparator = "\n=====\n";

// Splits at kPartSeparator; at most maxParts parts, the last one keeps the rest.
std::vector<std::string_view> splitParts(std::string_view input, std::size_t maxParts);

// Splits at LF, as the line reader hands lines to the row parser (no terminator kept).
std::vector<std::string_view> splitLines(std::string_view input);

// Points HOME at the tests' temporary folder holding Documents and Downloads, once per process,
// so that the standard folders resolve when a file name is checked; it is removed at exit.
// Returns that folder.
const std::string& prepareHome();

// A scratch folder below that HOME for files a target writes.
const std::string& scratchFolder();

}  // namespace fuzzsupport

// Runs a target body: any error of the library is a valid outcome; every other exception escapes
// to libFuzzer (or to the replay driver) and is reported as a finding.
#define FUZZ_ACCEPT_LIBRARY_ERRORS(body) \
    try {                                \
        body;                            \
    } catch (const core::Error&) {       \
    }
