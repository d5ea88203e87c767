// The floor of any streaming converter: inflating the entries a workbook's decoder reads, in
// 256 KiB pieces on one thread, with nothing done with the bytes. Run as a whole process beside
// `briefing make` (bench/yardstick.sh), with either inflater:
//
//   bench_inflate_floor zlib FILE   zlib's inflate
//   bench_inflate_floor isal FILE   ISA-L's streaming inflate (when the build has it)
//
// The entries: every worksheet and the shared strings of an XLSX, "content.xml" of an ODS
// (told apart by the file's extension). It talks to libzip, zlib and ISA-L directly, so that the
// yardstick does not move with the library's own reading.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <zip.h>
#include <zlib.h>
#if BRIEFING_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace {

constexpr std::size_t kPiece = 256 * 1024;

std::string readFile(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Takes an entry's compressed bytes in pieces and inflates them into one reused piece.
struct Inflater {
    virtual ~Inflater() = default;
    // Inflates the whole entry; returns the bytes made.
    virtual std::uint64_t run(zip_file_t* file) = 0;
};

std::size_t take(zip_file_t* file, std::vector<unsigned char>& raw) {
    const zip_int64_t got = zip_fread(file, raw.data(), raw.size());
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

struct ZlibInflater : Inflater {
    std::uint64_t run(zip_file_t* file) override {
        std::vector<unsigned char> raw(kPiece), out(kPiece);
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return 0;
        std::uint64_t made = 0;
        for (int result = Z_OK; result == Z_OK || result == Z_BUF_ERROR;) {
            if (stream.avail_in == 0) {
                const std::size_t got = take(file, raw);
                if (got == 0) break;
                stream.next_in = raw.data();
                stream.avail_in = static_cast<uInt>(got);
            }
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            result = inflate(&stream, Z_NO_FLUSH);
            made += out.size() - stream.avail_out;
        }
        inflateEnd(&stream);
        return made;
    }
};

#if BRIEFING_HAVE_ISAL
struct IsalInflater : Inflater {
    std::uint64_t run(zip_file_t* file) override {
        std::vector<unsigned char> raw(kPiece), out(kPiece);
        inflate_state state;
        isal_inflate_init(&state);
        state.crc_flag = 0;  // raw deflate, no checksum
        std::uint64_t made = 0;
        while (state.block_state != ISAL_BLOCK_FINISH) {
            if (state.avail_in == 0) {
                const std::size_t got = take(file, raw);
                if (got == 0) break;
                state.next_in = raw.data();
                state.avail_in = static_cast<std::uint32_t>(got);
            }
            state.next_out = out.data();
            state.avail_out = static_cast<std::uint32_t>(out.size());
            if (isal_inflate(&state) != ISAL_DECOMP_OK) break;
            made += out.size() - state.avail_out;
        }
        return made;
    }
};
#endif

bool isDecodersEntry(std::string_view name, bool ods) {
    if (ods) return name == "content.xml";
    return name == "xl/sharedStrings.xml" || (name.starts_with("xl/worksheets/") && name.ends_with(".xml"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: bench_inflate_floor zlib|isal FILE\n";
        return 2;
    }
    const std::string_view mode = argv[1];
    std::unique_ptr<Inflater> inflater;
    if (mode == "zlib") inflater = std::make_unique<ZlibInflater>();
#if BRIEFING_HAVE_ISAL
    if (mode == "isal") inflater = std::make_unique<IsalInflater>();
#endif
    if (!inflater) {
        std::cerr << "no inflater '" << mode << "' in this build\n";
        return 2;
    }
    const std::string path = argv[2];
    const bool ods = path.ends_with(".ods");
    const std::string bytes = readFile(argv[2]);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    zip_t* archive = source != nullptr ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (archive == nullptr) {
        std::cerr << "not an archive: " << path << '\n';
        return 1;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (name == nullptr || !isDecodersEntry(name, ods)) continue;
        zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), ZIP_FL_COMPRESSED);
        if (file == nullptr) continue;
        std::printf("%s %llu bytes\n", name, static_cast<unsigned long long>(inflater->run(file)));
        zip_fclose(file);
    }
    zip_discard(archive);
    return 0;
}
