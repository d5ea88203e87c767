/*
 * Reads named streams out of a compound file held in memory. The constructor works through the
 * header, allocation table, directory, root children and mini stream in that order, since each
 * step relies on the ones before it. A later lookup finds an entry among the root's children,
 * follows its chain of sectors and copies them into one string. Numbers taken from the file are
 * checked before they serve as an index, and contradictions end in CompoundFileDamaged.
 */
#include "encrypted/compound_file_reader.hpp"

#include <algorithm>
#include <cstring>

namespace spreadsheet {
namespace {

constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFreeSector = 0xFFFFFFFF;
constexpr std::uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::uint64_t kHeaderBytes = 512;
constexpr std::uint64_t kEntryBytes = 128;
constexpr std::uint64_t kMiniSectorSize = 64;
constexpr std::string_view kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Puts the value together from single bytes, low one first, so neither alignment nor the machine's
// byte order matters. The unsigned casts keep a byte such as 0xFF from being sign-extended over
// the upper bits. The caller makes sure that the bytes exist.
std::uint16_t u16(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}
std::uint32_t u32(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint32_t>(u16(bytes, at)) | static_cast<std::uint32_t>(u16(bytes, at + 2)) << 16;
}
std::uint64_t u64(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint64_t>(u32(bytes, at)) | static_cast<std::uint64_t>(u32(bytes, at + 4)) << 32;
}

[[noreturn]] void damaged(const std::string& what) { throw CompoundFileDamaged(what); }

// Folds ASCII letters only; other characters have to match exactly.
char16_t upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool sameName(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) {
               return upper(x) == upper(y);
           });
}

}  // namespace

CompoundFileReader::CompoundFileReader(std::string_view bytes) : _bytes(bytes) {
    // The size check covers the fixed header offsets read below, the last being the 109th
    // allocation sector number at bytes 508 to 511.
    if (bytes.size() < kHeaderBytes || !bytes.starts_with(kSignature)) damaged("the file has no compound file header");
    if (u16(bytes, 0x1C) != 0xFFFE) damaged("the compound file header has no byte order mark");
    const std::uint16_t major = u16(bytes, 0x1A);
    _sectorShift = u16(bytes, 0x1E);
    if (!((major == 3 && _sectorShift == 9) || (major == 4 && _sectorShift == 12)))
        damaged("the compound file header states version " + std::to_string(major) + " with sectors of 2^" +
                std::to_string(_sectorShift) + " bytes");
    _version4 = major == 4;
    if (u16(bytes, 0x20) != 6) damaged("the compound file header states mini sectors other than 64 bytes");
    _miniCutoff = u32(bytes, 0x38);
    if (_miniCutoff != 4096) damaged("the compound file header states a mini stream cutoff other than 4096 bytes");
    // The header takes up one whole sector, so sector 0 starts at _sectorSize. With 512-byte
    // sectors, a file of 1500 bytes has (988 + 511) / 512 = 2 sectors, the second cut short.
    _sectorSize = std::uint64_t{1} << _sectorShift;
    // A last sector cut short reads as if it were filled with zeros.
    _sectors = bytes.size() <= _sectorSize ? 0 : (bytes.size() - _sectorSize + _sectorSize - 1) / _sectorSize;
    const std::uint64_t perSector = _sectorSize / 4;

    // The allocation table's sectors: 109 in the header, the rest in a chain of extension
    // sectors, each ending in the next one's number.
    const std::uint32_t fatSectors = u32(bytes, 0x2C);
    // Checked before the reserve, so that a false count cannot ask for memory out of proportion to
    // the file.
    if (fatSectors > _sectors) damaged("the compound file states more allocation sectors than it has sectors");
    std::vector<std::uint32_t> fatSectorList;
    fatSectorList.reserve(fatSectors);
    for (std::uint32_t i = 0; i < 109 && fatSectorList.size() < fatSectors; ++i)
        fatSectorList.push_back(u32(bytes, 0x4C + 4 * i));
    std::uint32_t extension = u32(bytes, 0x44);
    std::string sector(_sectorSize, '\0');
    // With 512-byte sectors an extension holds 127 numbers and the link: of 200 allocation
    // sectors, 109 come from the header and 91 from one extension. Taking more steps than there
    // are sectors means that the links loop.
    for (std::uint64_t steps = 0; fatSectorList.size() < fatSectors; ++steps) {
        if (extension >= _sectors || steps >= _sectors)
            damaged("the compound file's chain of allocation table extensions ends early or loops");
        _readSector(extension, 0, sector.data(), _sectorSize);
        for (std::uint64_t i = 0; i + 1 < perSector && fatSectorList.size() < fatSectors; ++i)
            fatSectorList.push_back(u32(sector, 4 * i));
        extension = u32(sector, 4 * (perSector - 1));
    }
    // Indexed by sector number, each value being the next sector of the chain. With 128 numbers a
    // sector, the entry of sector 300 is number 44 in the third allocation sector.
    _fat.resize(fatSectorList.size() * perSector);
    for (std::size_t i = 0; i < fatSectorList.size(); ++i) {
        if (fatSectorList[i] >= _sectors) damaged("an allocation table sector of the compound file lies beyond its end");
        _readSector(fatSectorList[i], 0, sector.data(), _sectorSize);
        for (std::uint64_t j = 0; j < perSector; ++j) _fat[i * perSector + j] = u32(sector, 4 * j);
    }

    // The directory: 128-byte entries in the chain that the header starts.
    const std::vector<std::uint32_t> directory = _chain(_fat, u32(bytes, 0x30), _sectors, 0, "directory");
    const std::uint64_t perDirectorySector = _sectorSize / kEntryBytes;
    _entries.reserve(directory.size() * perDirectorySector);
    for (const std::uint32_t s : directory) {
        _readSector(s, 0, sector.data(), _sectorSize);
        for (std::uint64_t i = 0; i < perDirectorySector; ++i) {
            const std::string_view raw = std::string_view(sector).substr(i * kEntryBytes, kEntryBytes);
            Entry entry;
            // The stated length is in bytes and is capped at the 64-byte name field. It may count
            // the closing zero, which is dropped below: 6 bytes for "Ab" give three characters,
            // then two.
            const std::uint16_t nameBytes = std::min<std::uint16_t>(u16(raw, 0x40), 64);
            for (std::size_t c = 0; c + 2 <= nameBytes; c += 2) entry.name += static_cast<char16_t>(u16(raw, c));
            while (!entry.name.empty() && entry.name.back() == u'\0') entry.name.pop_back();
            entry.type = static_cast<std::uint8_t>(raw[0x42]);
            entry.left = u32(raw, 0x44);
            entry.right = u32(raw, 0x48);
            entry.child = u32(raw, 0x4C);
            entry.start = u32(raw, 0x74);
            // Version 3 files may hold anything in the size's upper half.
            entry.size = _version4 ? u64(raw, 0x78) : u32(raw, 0x78);
            // Unused entries are kept as well, because the tree links are positions in this list.
            _entries.push_back(std::move(entry));
        }
    }
    if (_entries.empty() || _entries[0].type != 5) damaged("the compound file's directory has no root entry");

    // The root's children: a tree through the left and right links, walked without recursion;
    // an entry met twice means the links loop.
    std::vector<bool> seen(_entries.size(), false);
    // Only the root's own child link is followed, so entries inside nested storages are not
    // reached.
    std::vector<std::uint32_t> open{_entries[0].child};
    while (!open.empty()) {
        const std::uint32_t at = open.back();
        open.pop_back();
        // Has to come before the range check, which would take the mark for a link to a missing
        // entry.
        if (at == kNoStream) continue;
        if (at >= _entries.size() || seen[at]) damaged("the compound file's directory tree links a missing entry or loops");
        seen[at] = true;
        _rootChildren.push_back(at);
        open.push_back(_entries[at].left);
        open.push_back(_entries[at].right);
    }

    // Small streams live in the mini stream, which is the root entry's stream, in 64-byte
    // sectors allocated by the mini table.
    const std::uint32_t miniFatSectors = u32(bytes, 0x40);
    // Without a mini table both _miniFat and _rootChain stay empty, and reading a small stream
    // that is not empty then fails in _chain.
    if (miniFatSectors > 0 && _entries[0].start != kEndOfChain) {
        const std::vector<std::uint32_t> miniFatChain = _chain(_fat, u32(bytes, 0x3C), miniFatSectors, 0, "mini table");
        _miniFat.resize(miniFatChain.size() * perSector);
        for (std::size_t i = 0; i < miniFatChain.size(); ++i) {
            _readSector(miniFatChain[i], 0, sector.data(), _sectorSize);
            for (std::uint64_t j = 0; j < perSector; ++j) _miniFat[i * perSector + j] = u32(sector, 4 * j);
        }
        const std::uint64_t rootSectors = (_entries[0].size + _sectorSize - 1) / _sectorSize;
        // Listed once here, so that a mini sector's place in the file is found by an index instead
        // of a walk along the chain.
        _rootChain = _chain(_fat, _entries[0].start, _sectors, rootSectors, "mini stream");
    }
}

// Collects the sector numbers from `start` on. If table[3] is 4 and table[4] is the end mark,
// starting at 3 gives 3, 4 for `needed` 0 and just 3 for `needed` 1, while `needed` 3 is damage,
// as the end mark lies beyond the table.
std::vector<std::uint32_t> CompoundFileReader::_chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                                      std::uint64_t maxLength, std::uint64_t needed,
                                                      const char* what) const {
    // `needed` sectors of a stream (0: up to the chain's end); sectors are file sectors for the
    // main table and mini sectors for the mini table, which the caller checks.
    std::vector<std::uint32_t> chain;
    // A chain longer than its table must visit some sector twice, so this limit also stops loops.
    const std::uint64_t limit = std::min<std::uint64_t>(maxLength, table.size());
    std::uint32_t at = start;
    while (needed == 0 ? at != kEndOfChain : chain.size() < needed) {
        // The main table is recognised by its address, so callers must pass _fat itself; a copy
        // would skip the check against the file's end.
        if (at >= table.size() || chain.size() >= limit || (&table == &_fat && at >= _sectors))
            damaged(std::string("the compound file's ") + what + " chain ends early, leaves the file or loops");
        chain.push_back(at);
        at = table[at];
        // A free mark closes a chain of open length just as the end mark does; otherwise the next
        // round would report damage.
        if (needed == 0 && at == kFreeSector) break;
    }
    return chain;
}

// Copies `count` bytes from `offset` within a sector, with zeros for what lies past the file's
// end. The number is widened before the 1 for the header is added, so it cannot wrap; sector 2 of
// 512 bytes starts at 1536.
void CompoundFileReader::_readSector(std::uint32_t sector, std::size_t offset, char* out, std::size_t count) const {
    const std::uint64_t from = (std::uint64_t{sector} + 1) * _sectorSize + offset;
    // Tested first because the subtraction is unsigned and would wrap for a start beyond the end.
    const std::size_t present = from >= _bytes.size() ? 0 : std::min<std::uint64_t>(count, _bytes.size() - from);
    if (present > 0) std::memcpy(out, _bytes.data() + from, present);
    std::memset(out + present, 0, count - present);
}

const CompoundFileReader::Entry* CompoundFileReader::_rootChild(std::u16string_view name) const {
    // Type 2 marks a stream, so a storage of the same name is passed over.
    for (const std::size_t i : _rootChildren)
        if (_entries[i].type == 2 && sameName(_entries[i].name, name)) return &_entries[i];
    return nullptr;
}

std::optional<std::uint64_t> CompoundFileReader::rootStreamSize(std::u16string_view name) const {
    const Entry* entry = _rootChild(name);
    if (!entry) return std::nullopt;
    // This is the size as stated in the directory; only rootStream compares it with the file.
    return entry->size;
}

std::optional<std::string> CompoundFileReader::rootStream(std::u16string_view name) const {
    const Entry* entry = _rootChild(name);
    if (!entry) return std::nullopt;
    // Narrowing the characters like this serves the error messages only; the lookup has used the
    // full name.
    const std::string where = "stream '" + std::string(name.begin(), name.end()) + "'";
    // A stream cannot hold more than the file: a larger stated size is damage, found before
    // any memory is taken for it.
    if (entry->size > _bytes.size()) damaged("the compound file's " + where + " states more bytes than the file has");
    std::string out(entry->size, '\0');
    // Must return before any chain is followed, since 0 `needed` sectors would tell _chain to go
    // on to the chain's end.
    if (entry->size == 0) return out;
    // A stream of 4095 bytes lies in the mini stream, one of 4096 in sectors of its own.
    if (entry->size < _miniCutoff) {
        const std::uint64_t needed = (entry->size + kMiniSectorSize - 1) / kMiniSectorSize;
        const std::vector<std::uint32_t> chain = _chain(_miniFat, entry->start, _miniFat.size(), needed, "mini stream");
        for (std::size_t i = 0; i < chain.size(); ++i) {
            // Two steps lead to the bytes: mini sector 10 starts at 640 in the mini stream, which
            // with 512-byte sectors is offset 128 in the second sector of _rootChain.
            const std::uint64_t offset = std::uint64_t{chain[i]} * kMiniSectorSize;
            const std::uint64_t rootSector = offset / _sectorSize;
            if (offset + kMiniSectorSize > _entries[0].size || rootSector >= _rootChain.size())
                damaged("the compound file's " + where + " lies beyond the mini stream");
            // The last piece may be shorter: 100 bytes take two mini sectors, 64 bytes from the
            // first and 36 from the second.
            const std::size_t count = std::min<std::uint64_t>(kMiniSectorSize, entry->size - i * kMiniSectorSize);
            _readSector(_rootChain[rootSector], offset % _sectorSize, out.data() + i * kMiniSectorSize, count);
        }
        return out;
    }
    // Rounded up to whole sectors: 5000 bytes need 10 sectors of 512, and the last gives 5000 - 9
    // * 512 = 392 bytes.
    const std::uint64_t needed = (entry->size + _sectorSize - 1) / _sectorSize;
    const std::vector<std::uint32_t> chain = _chain(_fat, entry->start, _sectors, needed, where.c_str());
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const std::size_t count = std::min<std::uint64_t>(_sectorSize, entry->size - i * _sectorSize);
        _readSector(chain[i], 0, out.data() + i * _sectorSize, count);
    }
    return out;
}

}  // namespace spreadsheet
