// Whole-process measurements for XLSX decoding, run under /usr/bin/time -v by xlsx_timing.sh.
//
//   bench_xlsx_lower_bound dom FILE     the bare lower bound: inflate the worksheet and the shared
//                                       strings and parse both into pugixml DOMs, kept alive together
//   bench_xlsx_lower_bound decode FILE  the library's decoder alone (bytes to finished tables)
//   bench_xlsx_lower_bound inflate FILE inflating the two entries alone
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include <pugixml.hpp>

#include "decoder/spreadsheet_decoder.hpp"
#include "zip/zip_archive.hpp"

namespace {

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

constexpr unsigned kOptions = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_ws_pcdata | pugi::parse_comments |
                              pugi::parse_pi | pugi::parse_declaration | pugi::parse_doctype;

int dom(const char* path) {
    spreadsheet::ZipArchive archive(readFile(path));
    std::string sheet = archive.read("xl/worksheets/sheet1.xml").value_or("");
    std::string strings = archive.read("xl/sharedStrings.xml").value_or("");
    pugi::xml_document sheetDoc;
    pugi::xml_document stringsDoc;
    if (!stringsDoc.load_buffer_inplace(strings.data(), strings.size(), kOptions, pugi::encoding_utf8) ||
        !sheetDoc.load_buffer_inplace(sheet.data(), sheet.size(), kOptions, pugi::encoding_utf8)) {
        std::cerr << "parse failed\n";
        return 1;
    }
    std::printf("sheet %zu bytes, shared strings %zu bytes\n", sheet.size(), strings.size());
    return 0;
}

// Inflating alone, for the share of the lower bound that is not parsing.
int inflate(const char* path) {
    spreadsheet::ZipArchive archive(readFile(path));
    const std::size_t sheet = archive.read("xl/worksheets/sheet1.xml").value_or("").size();
    const std::size_t strings = archive.read("xl/sharedStrings.xml").value_or("").size();
    std::printf("sheet %zu bytes, shared strings %zu bytes\n", sheet, strings);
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
        std::cerr << "usage: bench_xlsx_lower_bound dom|decode|inflate FILE\n";
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    const std::string mode = argv[1];
    const int rc = mode == "dom" ? dom(argv[2]) : mode == "inflate" ? inflate(argv[2]) : decode(argv[2]);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("%s: %.3f s\n", mode.c_str(), took.count());
    return rc;
}
