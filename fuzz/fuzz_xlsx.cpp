// Structure-aware XLSX: the input holds the XML parts of a package, separated by
// fuzzsupport::kPartSeparator, in this order: workbook, workbook relationships, styles, first
// worksheet, shared strings, second worksheet. Missing parts are left out of the package.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "decoder/spreadsheet_decoder.hpp"
#include "fuzz_support.hpp"
#include "pkg_core/errors.hpp"
#include "support/zip_builder.hpp"
#include "zip/zip_archive.hpp"

namespace fuzzsupport {
void checkTables(const spreadsheet::SpreadsheetDecoder& decoder);
void checkConvertWhileReading(const std::string& package);
std::int64_t tableCells(const spreadsheet::SpreadsheetDecoder& decoder);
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
    // Converting the sheets both ways is compared on workbooks of ordinary size: the seeds that
    // expand to tens of millions of cells, or fail at a limit after that, would take minutes
    // under the sanitizers.
    bool ordinarySize = false;
    try {
        // Every entry inflated on a second thread, as large ones are: small inputs reach that path too.
        auto archive = std::make_unique<spreadsheet::ZipArchive>(package);
        archive->setReadAheadFrom(0);
        auto decoder = spreadsheet::SpreadsheetDecoder::decodeArchive(std::move(archive));
        fuzzsupport::checkTables(*decoder);
        ordinarySize = fuzzsupport::tableCells(*decoder) <= 1'000'000;
    } catch (const core::Error& error) {
        ordinarySize = error.reason() != core::Reason::LimitExceeded;
    }
    if (ordinarySize) fuzzsupport::checkConvertWhileReading(package);
    return 0;
}
