#pragma once
// A bounded reader of Microsoft's compound file format (the container of an encrypted
// workbook): the header, the sector allocation table with its extension sectors, the mini
// stream for small streams and the directory, enough to take out a stream at the root whole.
// Every chain is checked against the file: a sector beyond its end, a chain that loops or ends
// before its stream does, a directory tree that loops, are all CompoundFileDamaged. The work is
// bounded by the file's size: no chain is longer than the file has sectors.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet {

// The bytes are no readable compound file; what() says what is wrong.
class CompoundFileDamaged : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class CompoundFileReader {
public:
    // Reads the structure of `bytes`, which must outlive the reader.
    explicit CompoundFileReader(std::string_view bytes);

    // The stated size of the stream of that name among the root storage's children (names
    // compared without regard to ASCII case, as the format does); empty when there is none.
    std::optional<std::uint64_t> rootStreamSize(std::u16string_view name) const;
    // That stream whole; empty when there is none.
    std::optional<std::string> rootStream(std::u16string_view name) const;

private:
    struct Entry {
        std::u16string name;
        std::uint8_t type = 0;
        std::uint32_t left = 0, right = 0, child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    std::vector<std::uint32_t> _chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                      std::uint64_t maxLength, std::uint64_t needed, const char* what) const;
    void _readSector(std::uint32_t sector, std::size_t offset, char* out, std::size_t count) const;
    const Entry* _rootChild(std::u16string_view name) const;

    std::string_view _bytes;
    std::uint32_t _sectorShift = 9;
    std::uint64_t _sectorSize = 512;
    std::uint64_t _sectors = 0;  // sectors after the header, a last partial one included
    std::uint32_t _miniCutoff = 4096;
    bool _version4 = false;
    std::vector<std::uint32_t> _fat;
    std::vector<std::uint32_t> _miniFat;
    std::vector<Entry> _entries;
    std::vector<std::uint32_t> _rootChain;  // sectors of the mini stream
    std::vector<std::size_t> _rootChildren;  // positions in _entries of the root's children
};

}  // namespace spreadsheet
