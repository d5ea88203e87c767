// Whole-process measurements for ODS decoding, run under /usr/bin/time -v by ods_timing.sh.
//
//   bench_ods_lower_bound dom FILE     the bare lower bound: inflate "content.xml" and parse it
//                                      into a pugixml DOM
//   bench_ods_lower_bound decode FILE  the library's decoder alone (bytes to finished tables)
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include <pugixml.hpp>

#include "decoder/spreadsheet_decoder.hpp"
#include "zip/zip_archive.hpp"

namespace {

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The options of the library's XML layer, without the fragment mode it uses for shape checks.
constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata | pugi::parse_comments |
                              pugi::parse_pi | pugi::parse_declaration | pugi::parse_doctype;

int dom(const char* path) {
    spreadsheet::ZipArchive archive(readFile(path));
    std::string content = archive.read("content.xml").value_or("");
    pugi::xml_document document;
    if (!document.load_buffer_inplace(content.data(), content.size(), kOptions, pugi::encoding_utf8)) {
        std::cerr << "parse failed\n";
        return 1;
    }
    std::printf("content.xml %zu bytes\n", content.size());
    return 0;
}

int decode(const char* path) {
    const auto decoder = spreadsheet::SpreadsheetDecoder::decodeBytes(readFile(path));
    std::size_t cells = 0;
    for (const auto& [name, table] : decoder->tables()) cells += static_cast<std::size_t>(table->maxRows * table->maxCols);
    std::printf("%zu tables, %zu cells\n", decoder->tables().size(), cells);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench_ods_lower_bound dom|decode FILE\n";
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string mode = argv[1];
    const int rc = mode == "dom" ? dom(argv[2]) : decode(argv[2]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%s: %.3f s\n", mode.c_str(), took.count());
    return rc;
}
