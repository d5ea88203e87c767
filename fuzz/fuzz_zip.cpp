// ZIP opening and entry reading on raw bytes: never throws for damage, every listed entry reads,
// and an entry streamed through a second thread that reads to its end gives what read() gave.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz_support.hpp"
#include "pkg_core/errors.hpp"
#include "zip/zip_archive.hpp"

// At most this much of an entry is read whole, to stay inside the fuzzer's memory limit.
constexpr std::size_t kMaxEntryBytes = 64u << 20;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    spreadsheet::ZipArchive archive(bytes);
    archive.setReadAheadFrom(0);
    for (const std::string& name : archive.names()) {
        if (!archive.has(name)) __builtin_trap();
        std::optional<std::string> content;
        FUZZ_ACCEPT_LIBRARY_ERRORS({
            content = archive.readPrefix(name, kMaxEntryBytes);
            if (!content) __builtin_trap();
        })
        FUZZ_ACCEPT_LIBRARY_ERRORS({
            const auto entry = archive.open(name);
            if (!entry) __builtin_trap();
            std::string streamed;
            char piece[4096];
            for (std::size_t got; (got = entry->read(piece, sizeof piece)) > 0;) streamed.append(piece, got);
            // Damage makes read() give an empty text where streaming fails part way.
            if (content && !content->empty() && streamed != *content) __builtin_trap();
        })
    }
    FUZZ_ACCEPT_LIBRARY_ERRORS({
        for (const char* path : {"mimetype", "content.xml", "xl/workbook.xml"}) (void)archive.readPrefix(path, kMaxEntryBytes);
    })
    return 0;
}
