// ODS: the input is content.xml, packaged after a stored "mimetype" entry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "decoder/spreadsheet_decoder.hpp"
#include "fuzz_support.hpp"
#include "support/zip_builder.hpp"

namespace fuzzsupport {
// Decodes a package (every entry inflated on a second thread) and checks its tables, then
// compares the sheets of converting the first one while it is read with converting afterwards.
void checkPackage(const std::string& package);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view content(reinterpret_cast<const char*>(data), size);
    const std::string package = testsupport::buildZip({
        {"mimetype", std::string(spreadsheet::kOdsMediaType), false},
        {"content.xml", std::string(content), true},
    });
    fuzzsupport::checkPackage(package);
    return 0;
}
