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
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string package = testsupport::buildZip({
        {"mimetype", std::string(spreadsheet::kOdsMediaType), false},
        {"content.xml", std::string(content), true},
    });
    FUZZ_ACCEPT_LIBRARY_ERRORS({
        // Every entry inflated on a second thread, as large ones are: small inputs reach that path too.
        auto archive = std::make_unique<spreadsheet::ZipArchive>(package);
        archive->setReadAheadFrom(0);
        auto decoder = spreadsheet::SpreadsheetDecoder::decodeArchive(std::move(archive));
        fuzzsupport::checkTables(*decoder);
    })
    return 0;
}
