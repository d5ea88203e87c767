// Structure-aware XLSX: the input holds the XML parts of a package, separated by
// fuzzsupport::kPartSeparator, in this order: workbook, workbook relationships, styles, first
// worksheet, shared strings, second worksheet. Missing parts are left out of the package.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "decoder/spreadsheet_decoder.hpp"
#include "fuzz_support.hpp"
#include "support/zip_builder.hpp"

namespace fuzzsupport {
// Decodes a package (every entry inflated on a second thread) and checks its tables, then
// compares the sheets of converting the first one while it is read with converting afterwards.
void checkPackage(const std::string& package);
}

namespace {

constexpr const char* kPartPaths[] = {
    "xl/workbook.xml",           "xl/_rels/workbook.xml.rels", "xl/styles.xml",
    "xl/worksheets/sheet1.xml",  "xl/sharedStrings.xml",       "xl/worksheets/sheet2.xml",
};
constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types "
    "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto parts = fuzzsupport::splitParts(input, std::size(kPartPaths));
    std::vector<testsupport::ZipEntry> entries{{"[Content_Types].xml", std::string(kContentTypes), true}};
    for (std::size_t i = 0; i < parts.size(); ++i) entries.push_back({kPartPaths[i], std::string(parts[i]), true});
    const std::string package = testsupport::buildZip(entries);
    fuzzsupport::checkPackage(package);
    return 0;
}
