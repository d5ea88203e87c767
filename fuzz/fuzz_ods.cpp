// ODS: the input is content.xml, packaged after a stored "mimetype" entry.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string package = testsupport::buildZip({
        {"mimetype", std::string(spreadsheet::kOdsMediaType), false},
        {"content.xml", std::string(content), true},
    });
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
