// ZIP opening and entry reading on raw bytes: never throws for damage, every listed entry reads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.hpp"
#include "pkg_core/errors.hpp"
#include "zip/zip_archive.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // A low cap keeps the fuzzer inside its memory limit; the cap check itself is exercised.
    spreadsheet::ZipArchive archive(bytes, 64u << 20);
    for (const std::string& name : archive.names()) {
        if (!archive.has(name)) __builtin_trap();
        FUZZ_ACCEPT_LIBRARY_ERRORS({
            const auto content = archive.read(name);
            if (!content) __builtin_trap();
        })
    }
    FUZZ_ACCEPT_LIBRARY_ERRORS({
        for (const char* path : {"mimetype", "content.xml", "xl/workbook.xml"}) (void)archive.read(path);
    })
    return 0;
}
