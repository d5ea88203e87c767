// Throughput of the package layers on worksheet-like text: inflating one large entry (declared
// size right, declared size wrong) and parsing it into a DOM. Sizes in MiB are the argument.
#include <string>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include "support/xml_dom.hpp"
#include "support/zip_reading.hpp"
#include "zip/zip_archive.hpp"

namespace {

// Rows are added until the text reaches `bytes`, so the result overshoots by at most one row and
// the closing tags; the 256 spare bytes cover both without a reallocation.
std::string worksheetText(std::size_t bytes) {
    std::string text = "<worksheet><sheetData>";
    text.reserve(bytes + 256);
    for (std::size_t row = 1; text.size() < bytes; ++row) {
        const std::string r = std::to_string(row);
        // Column A cycles through 0..976 (row 977 gives 0, row 978 gives 1); column B always has
        // six decimals, so row 2 holds 6.500000.
        text += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(row % 977) +
                "</v></c><c r=\"B" + r + "\"><v>" + std::to_string(row * 3.25) + "</v></c></row>";
    }
    text += "</sheetData></worksheet>";
    return text;
}

// Appends the low `bytes` bytes of the value, least significant first, as ZIP fields are stored:
// 0x04034b50 in 4 bytes becomes 50 4B 03 04.
void put(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A one-entry deflated package whose headers declare `declaredSize` as the inflated size.
std::string oneEntryZip(const std::string& path, const std::string& content, std::uint32_t declaredSize) {
    z_stream zs{};
    // Negative window bits give a raw deflate stream without zlib header or trailer, the form a
    // ZIP entry holds.
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets the single Z_FINISH call below write the whole stream;
    // `total_out` then trims the buffer.
    std::string data(deflateBound(&zs, content.size()), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
    zs.avail_in = static_cast<uInt>(content.size());
    zs.next_out = reinterpret_cast<Bytef*>(data.data());
    zs.avail_out = static_cast<uInt>(data.size());
    deflate(&zs, Z_FINISH);
    data.resize(zs.total_out);
    deflateEnd(&zs);
    // Taken over the uncompressed text, so the checksum is right even when `declaredSize` is not.
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(content.data()), static_cast<uInt>(content.size())));
    std::string zip;
    put(zip, 0x04034b50, 4); put(zip, 20, 2); put(zip, 0, 2); put(zip, 8, 2); put(zip, 0, 4);
    put(zip, crc, 4); put(zip, static_cast<std::uint32_t>(data.size()), 4); put(zip, declaredSize, 4);
    put(zip, static_cast<std::uint32_t>(path.size()), 2); put(zip, 0, 2);
    zip += path;
    zip += data;
    // The end record needs the directory's offset and length, so the offset is noted before its
    // first byte is appended.
    const auto central = static_cast<std::uint32_t>(zip.size());
    put(zip, 0x02014b50, 4); put(zip, 20, 2); put(zip, 20, 2); put(zip, 0, 2); put(zip, 8, 2); put(zip, 0, 4);
    put(zip, crc, 4); put(zip, static_cast<std::uint32_t>(data.size()), 4); put(zip, declaredSize, 4);
    put(zip, static_cast<std::uint32_t>(path.size()), 2); put(zip, 0, 2); put(zip, 0, 2); put(zip, 0, 2);
    // The last zero is the local header's offset: the only entry starts the file.
    put(zip, 0, 2); put(zip, 0, 4); put(zip, 0, 4);
    zip += path;
    const auto centralSize = static_cast<std::uint32_t>(zip.size()) - central;
    put(zip, 0x06054b50, 4); put(zip, 0, 2); put(zip, 0, 2); put(zip, 1, 2); put(zip, 1, 2);
    put(zip, centralSize, 4); put(zip, central, 4); put(zip, 0, 2);
    return zip;
}

void BM_ReadDeflatedEntry(benchmark::State& state, bool declaredRight) {
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    const std::string text = worksheetText(bytes);
    // Building the package and the archive stays outside the timed loop.
    const spreadsheet::ZipArchive archive(oneEntryZip(
        "xl/worksheets/sheet1.xml", text, declaredRight ? static_cast<std::uint32_t>(text.size()) : 1000));
    for (auto _ : state) {
        auto content = testsupport::readWhole(archive, "xl/worksheets/sheet1.xml");
        benchmark::DoNotOptimize(content->data());
    }
    // Counts the inflated text actually built, not the declared 1000, so both variants compare
    // directly.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_ParseWorksheet(benchmark::State& state) {
    const std::string text = worksheetText(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        // The parser is handed the string by move, so each iteration needs a fresh copy, made off
        // the clock. Destroying the document at the end of the body is timed.
        state.PauseTiming();
        std::string copy = text;
        state.ResumeTiming();
        auto document = spreadsheet::xml::parse(std::move(copy));
        benchmark::DoNotOptimize(document->root());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

}  // namespace

BENCHMARK_CAPTURE(BM_ReadDeflatedEntry, declared_size_right, true)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadDeflatedEntry, declared_size_wrong, false)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseWorksheet)->Arg(16)->Arg(128)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
