// Whole-process measurements for XLSX decoding, run under /usr/bin/time -v by xlsx_timing.sh.
//
//   bench_xlsx_lower_bound dom FILE     the bare lower bound: inflate the worksheet and the shared
//                                       strings and parse both into pugixml DOMs, kept alive together
//   bench_xlsx_lower_bound decode FILE  the library's decoder alone (bytes to finished tables)
//   bench_xlsx_lower_bound inflate FILE inflating the two entries alone, in pieces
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
    std::string sheet = testsupport::readWhole(archive, "xl/worksheets/sheet1.xml").value_or("");
    std::string strings = testsupport::readWhole(archive, "xl/sharedStrings.xml").value_or("");
    pugi::xml_document sheetDoc;
    pugi::xml_document stringsDoc;
    if (!stringsDoc.load_buffer_inplace(strings.data(), strings.size(), probe::kDomOptions, pugi::encoding_utf8) ||
        !sheetDoc.load_buffer_inplace(sheet.data(), sheet.size(), probe::kDomOptions, pugi::encoding_utf8)) {
        std::cerr << "parse failed\n";
        return 1;
    }
    std::printf("sheet %zu bytes, shared strings %zu bytes\n", sheet.size(), strings.size());
    return 0;
}

// Inflating alone, in pieces as the decoder does: the share of the lower bound that is not parsing.
int inflate(const char* path) {
    return probe::inflateEntries(path, {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"});
}

}  // namespace

int main(int argc, char** argv) {
    return probe::timedMain(argc, argv, "bench_xlsx_lower_bound dom|decode|inflate FILE",
                            {{"dom", dom}, {"inflate", inflate}, {"decode", probe::decode}});
}
