#pragma once
// A tolerant, read-only ZIP archive opened from bytes in memory: no password, no checksum
// check, damage never raises (bytes that are not an archive give no entries, an entry that
// cannot be decompressed reads as empty), the later entry wins when a path occurs twice.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet {

class ZipArchive {
public:
    // Takes the bytes over; never throws for damaged input.
    explicit ZipArchive(std::string bytes);
    // As above with another cap on the inflated bytes per entry (tests lower it).
    ZipArchive(std::string bytes, std::uint64_t maxEntryBytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Exact, case-sensitive path.
    bool has(std::string_view path) const;
    // The entry's decompressed bytes; empty optional when there is no such entry, an empty
    // text when it cannot be decompressed. Throws GeneralException when the entry inflates
    // beyond limits::kMaxEntryBytes.
    std::optional<std::string> read(std::string_view path) const;
    // Entry paths in archive order (duplicates included).
    std::vector<std::string> names() const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace spreadsheet
