/*
 * Builds a ZIP package in memory from a list of parts, each deflated or stored as it asks. One
 * pass over the parts writes local headers and data to the output while it gathers the matching
 * directory records in a second string. That string is appended after the last part, followed by
 * the end record that gives its size and position. A zlib failure aborts the process, so no
 * half-compressed package is returned.
 */
#include "zip_writer.hpp"

#include <cstdint>
#include <cstdlib>

#include <zlib.h>

namespace fuzzsupport {
namespace {

void put16(std::string& out, std::uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// Low half first, so the number comes out little-endian: 0x04034b50 becomes the bytes 50 4b 03 04.
void put32(std::string& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

std::string rawDeflate(std::string_view data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Anything but Z_STREAM_END would mean the stream was cut short. The buffer has the size from
    // deflateBound, so one call is enough.
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) std::abort();
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

}  // namespace

std::string zipParts(const std::vector<ZipPart>& parts) {
    std::string out;
    std::string central;
    for (const ZipPart& part : parts) {
        const std::uint32_t crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(part.content.data()), static_cast<uInt>(part.content.size())));
        const std::string stored = part.deflate ? rawDeflate(part.content) : std::string(part.content);
        const std::uint32_t method = part.deflate ? 8 : 0;
        // Taken before the local header is appended, as the directory record must point at that
        // header. The first part gets 0.
        const std::uint32_t offset = static_cast<std::uint32_t>(out.size());

        put32(out, 0x04034b50);
        put16(out, 20);  // version needed
        put16(out, 0);   // flags
        put16(out, method);
        put16(out, 0);       // time
        // The day takes the low 5 bits, the month the next 4 and the years since 1980 the rest: 1
        // << 5 | 1 is 0x21.
        put16(out, 0x21);    // date: 1980-01-01
        put32(out, crc);
        // Compressed size first, then the uncompressed one; for a stored part the two are equal.
        put32(out, static_cast<std::uint32_t>(stored.size()));
        put32(out, static_cast<std::uint32_t>(part.content.size()));
        put16(out, static_cast<std::uint32_t>(part.path.size()));
        put16(out, 0);  // extra
        out += part.path;
        out += stored;

        put32(central, 0x02014b50);
        put16(central, 20);  // made by
        put16(central, 20);  // needed
        put16(central, 0);
        put16(central, method);
        put16(central, 0);
        put16(central, 0x21);
        put32(central, crc);
        put32(central, static_cast<std::uint32_t>(stored.size()));
        put32(central, static_cast<std::uint32_t>(part.content.size()));
        put16(central, static_cast<std::uint32_t>(part.path.size()));
        put16(central, 0);  // extra
        put16(central, 0);  // comment
        put16(central, 0);  // disk
        put16(central, 0);  // internal attributes
        put32(central, 0);  // external attributes
        put32(central, offset);
        central += part.path;
    }
    // Where the directory will start, so it must be read before the append.
    const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    // The count is written twice, for this disk and for the whole archive, which are the same in a
    // single-file package.
    put16(out, static_cast<std::uint32_t>(parts.size()));
    put16(out, static_cast<std::uint32_t>(parts.size()));
    put32(out, static_cast<std::uint32_t>(central.size()));
    put32(out, centralOffset);
    put16(out, 0);
    return out;
}

}  // namespace fuzzsupport
