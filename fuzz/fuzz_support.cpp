#include "fuzz_support.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fuzzsupport {

std::vector<std::string_view> splitParts(std::string_view input, std::size_t maxParts) {
    std::vector<std::string_view> parts;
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
        start = end + 1;
    }
    return lines;
}

const std::string& prepareHome() {
    // Never destroyed, so that the clean-up at exit can still read it.
    static const std::string* const home = [] {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "fuzz-home-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        fs::create_directory(pattern + "/Documents");
        fs::create_directory(pattern + "/Downloads");
        fs::create_directory(pattern + "/files");
        ::setenv("HOME", pattern.c_str(), 1);
        // Best effort: a crash leaves the folder behind, a normal end removes it.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*home, ec);
        });
        return new std::string(pattern);
    }();
    return *home;
}

const std::string& scratchFolder() {
    static const std::string* const folder = new std::string(prepareHome() + "/files");
    return *folder;
}

void writeFile(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        std::abort();
    }
}

}  // namespace fuzzsupport
