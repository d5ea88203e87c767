/*
 * Serialises a list of entries into the bytes of a ZIP archive in one pass. Each entry's header
 * and data go straight to the output while its directory record collects in a second string, which
 * is appended after the last entry and followed by the end record. Little-endian writers emit the
 * header fields, and a zlib helper compresses the entries that ask for it.
 */
#include "support/zip_builder.hpp"

#include <cstdint>
#include <cstring>
#include <stdexcept>

#include <zlib.h>

namespace testsupport {
namespace {

void put16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, std::uint32_t v) {
    // Low byte first whatever the host's order: 0x04034b50 comes out as 50 4B 03 04, the "PK"
    // signature.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string rawDeflate(const std::string& data) {
    z_stream zs{};
    // Negative window bits give a raw deflate stream without zlib's header and trailer, as ZIP
    // method 8 requires.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // Sized for the worst case, so that a single Z_FINISH call can finish the stream.
    std::string out(deflateBound(&zs, data.size()) + 16, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

}  // namespace

// Written by hand rather than with libzip so that duplicate paths can be produced.
std::string buildZip(const std::vector<ZipEntry>& entries) {
    std::string out;
    std::string central;
    for (const ZipEntry& e : entries) {
        // ZIP's checksum covers the uncompressed content, so it is taken before deflating.
        const std::uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(e.content.data()),
                                        static_cast<uInt>(e.content.size()));
        const std::string data = e.deflate ? rawDeflate(e.content) : e.content;
        const std::uint16_t method = e.deflate ? 8 : 0;
        // Taken before the local header is written, because the directory record must point at
        // that header's first byte.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
        put32(out, 0x04034b50);
        put16(out, 20); put16(out, 0); put16(out, method); put16(out, 0); put16(out, 0x21);
        put32(out, crc); put32(out, static_cast<std::uint32_t>(data.size()));
        put32(out, static_cast<std::uint32_t>(e.content.size()));
        put16(out, static_cast<std::uint16_t>(e.path.size())); put16(out, 0);
        out += e.path;
        out += data;
        put32(central, 0x02014b50);
        put16(central, 20); put16(central, 20); put16(central, 0); put16(central, method);
        put16(central, 0); put16(central, 0x21);
        put32(central, crc); put32(central, static_cast<std::uint32_t>(data.size()));
        put32(central, static_cast<std::uint32_t>(e.content.size()));
        put16(central, static_cast<std::uint16_t>(e.path.size()));
        put16(central, 0); put16(central, 0); put16(central, 0); put16(central, 0);
        put32(central, 0); put32(central, offset);
        central += e.path;
    }
    const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0); put16(out, 0);
    put16(out, static_cast<std::uint16_t>(entries.size())); put16(out, static_cast<std::uint16_t>(entries.size()));
    put32(out, static_cast<std::uint32_t>(central.size())); put32(out, centralOffset);
    put16(out, 0);
    return out;
}

}  // namespace testsupport
