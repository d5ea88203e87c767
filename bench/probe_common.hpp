#pragma once
// What the whole-process probes (bench_*_lower_bound) share: reading the file, the DOM options
// of the lower bound, the library's decoder as a mode, and a timed main over named modes.
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include <pugixml.hpp>

#include "workbook/raw_tables.hpp"
#include "zip/zip_archive.hpp"

namespace probe {

inline std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// The options of the library's XML layer, without the fragment mode it uses for shape checks.
inline constexpr unsigned kDomOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata |
                                        pugi::parse_comments | pugi::parse_pi | pugi::parse_declaration |
                                        pugi::parse_doctype;

// An archive without the library's caps, for the DOM lower bounds that hold whole entries.
inline spreadsheet::ZipArchive uncappedArchive(const char* path) {
    return spreadsheet::ZipArchive(readFile(path), ~std::uint64_t{0});
}

// Inflating alone, piece by piece as the decoders do: the floor of any streaming decoder.
inline int inflateEntries(const char* path, std::initializer_list<const char*> entries) {
    const spreadsheet::ZipArchive archive(readFile(path));
    std::string buffer(1 << 20, '\0');
    for (const char* entry : entries) {
        std::uint64_t total = 0;
        if (auto reader = archive.open(entry))
            while (const std::size_t got = reader->read(buffer.data(), buffer.size())) total += got;
        std::printf("%s %llu bytes\n", entry, static_cast<unsigned long long>(total));
    }
    return 0;
}

// The library's decoder alone: bytes to finished tables.
inline int decode(const char* path) {
    const auto decoded = spreadsheet::DecodedTables::decodeBytes(readFile(path));
    std::size_t cells = 0;
    for (const auto& [name, table] : decoded->tables())
        cells += static_cast<std::size_t>(table->maxRows * table->maxCols);
    std::printf("%zu tables, %zu cells\n", decoded->tables().size(), cells);
    return 0;
}

// Runs the mode named by argv[1] on the file argv[2] and prints its wall time.
inline int timedMain(int argc, char** argv, const char* usage,
                     const std::map<std::string, std::function<int(const char*)>>& modes) {
    const auto mode = argc == 3 ? modes.find(argv[1]) : modes.end();
    if (mode == modes.end()) {
        std::cerr << "usage: " << usage << '\n';
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const int rc = mode->second(argv[2]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%s: %.3f s\n", mode->first.c_str(), took.count());
    return rc;
}

}  // namespace probe
