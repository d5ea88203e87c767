// Whole-process measurements for ODS decoding, run under /usr/bin/time -v by ods_timing.sh.
//
//   bench_ods_lower_bound dom FILE     the bare lower bound: inflate "content.xml" and parse it
//                                      into a pugixml DOM
//   bench_ods_lower_bound decode FILE  the library's decoder alone (bytes to finished tables)
//   bench_ods_lower_bound inflate FILE inflating "content.xml" alone, in pieces
#include <cstdio>
#include <iostream>
#include <string>

#include <pugixml.hpp>

#include "probe_common.hpp"
#include "support/zip_reading.hpp"
#include "zip/zip_archive.hpp"

namespace {

int dom(const char* path) {
    const spreadsheet::ZipArchive archive = probe::uncappedArchive(path);
    std::string content = testsupport::readWhole(archive, "content.xml").value_or("");
    pugi::xml_document document;
    if (!document.load_buffer_inplace(content.data(), content.size(), probe::kDomOptions, pugi::encoding_utf8)) {
        std::cerr << "parse failed\n";
        return 1;
    }
    std::printf("content.xml %zu bytes\n", content.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    return probe::timedMain(argc, argv, "bench_ods_lower_bound dom|decode|inflate FILE",
                            {{"dom", dom},
                             {"decode", probe::decode},
                             {"inflate", [](const char* path) { return probe::inflateEntries(path, {"content.xml"}); }}});
}
