#include "zip/zip_archive.hpp"

#include <algorithm>
#include <unordered_map>

#include <libdeflate.h>
#include <zip.h>
#include <zlib.h>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"

namespace spreadsheet {
namespace {

constexpr zip_uint16_t kStored = 0;
constexpr zip_uint16_t kDeflated = 8;
// Deflate cannot expand data by more than about 1032:1, so a declared size above that is a lie
// and must not decide how much memory is reserved.
constexpr std::uint64_t kMaxDeflateRatio = 1033;
constexpr std::uint64_t kMinInflateBuffer = 64 * 1024;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

[[noreturn]] void throwTooLarge(std::string_view path, std::uint64_t cap, std::uint64_t declared) {
    throw core::GeneralException("ZIP entry '" + std::string(path) + "' inflates to more than " +
                                 std::to_string(cap) + " bytes, the limit per entry (declared size " +
                                 std::to_string(declared) + " bytes)");
}

}  // namespace

struct ZipArchive::Impl {
    std::string bytes;
    std::unique_ptr<zip_t, ZipCloser> archive;
    std::vector<std::string> names;
    std::unordered_map<std::string_view, zip_uint64_t> indexByName;  // keys view into names
    std::uint64_t maxEntryBytes = limits::kMaxEntryBytes;

    void open() {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source == nullptr) {
            zip_error_fini(&error);
            return;
        }
        // No ZIP_CHECKCONS: damage is tolerated; entries are checked when they are read.
        zip_t* opened = zip_open_from_source(source, ZIP_RDONLY, &error);
        zip_error_fini(&error);
        if (opened == nullptr) {
            zip_source_free(source);
            return;
        }
        archive.reset(opened);
        const zip_int64_t count = zip_get_num_entries(opened, 0);
        names.reserve(count > 0 ? static_cast<std::size_t>(count) : 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            // Raw names: paths are compared byte for byte, as written.
            const char* name = zip_get_name(opened, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
            names.emplace_back(name != nullptr ? name : "");
        }
        indexByName.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i) indexByName[names[i]] = i;  // later wins
    }

    // The entry's raw (still compressed) data, or nothing when libzip cannot deliver it.
    std::optional<std::string> rawData(zip_uint64_t index, zip_uint64_t compressedSize) const {
        // ZIP_FL_COMPRESSED skips the decompression layer and with it the checksum check.
        std::unique_ptr<zip_file_t, FileCloser> file(zip_fopen_index(archive.get(), index, ZIP_FL_COMPRESSED));
        if (!file) return std::nullopt;
        // The compressed size lies within the archive's bytes, so it bounds the allocation.
        std::string raw(static_cast<std::size_t>(std::min<zip_uint64_t>(compressedSize, bytes.size())), '\0');
        std::size_t filled = 0;
        while (filled < raw.size()) {
            const zip_int64_t got = zip_fread(file.get(), raw.data() + filled, raw.size() - filled);
            if (got < 0) return std::nullopt;
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        raw.resize(filled);
        return raw;
    }

    // The declared size is right in any sound file: one libdeflate pass into a buffer of that size.
    // When it is wrong, a single streaming zlib pass takes over, growing the buffer geometrically.
    std::string inflate(std::string_view path, const std::string& raw, std::uint64_t declaredSize) const {
        const std::uint64_t cap = maxEntryBytes;
        const std::uint64_t plausible = raw.size() * kMaxDeflateRatio + kMinInflateBuffer;
        const std::uint64_t guess = std::min({declaredSize, plausible, cap});
        std::string out;
        if (guess > 0) {
            std::unique_ptr<libdeflate_decompressor, void (*)(libdeflate_decompressor*)> decompressor(
                libdeflate_alloc_decompressor(), libdeflate_free_decompressor);
            if (!decompressor) throw std::bad_alloc();
            out.resize(static_cast<std::size_t>(guess));
            std::size_t produced = 0;
            const libdeflate_result result = libdeflate_deflate_decompress(
                decompressor.get(), raw.data(), raw.size(), out.data(), out.size(), &produced);
            if (result == LIBDEFLATE_SUCCESS) {
                out.resize(produced);
                if (out.capacity() > 2 * out.size() + kMinInflateBuffer) out.shrink_to_fit();
                return out;
            }
            if (result != LIBDEFLATE_INSUFFICIENT_SPACE) return {};  // damaged data reads as empty
            if (guess >= cap) throwTooLarge(path, cap, declaredSize);
        }
        return inflateStreaming(path, raw, declaredSize, std::move(out));
    }

    std::string inflateStreaming(std::string_view path, const std::string& raw, std::uint64_t declaredSize,
                                 std::string out) const {
        const std::uint64_t cap = maxEntryBytes;
        z_stream stream{};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
        const std::unique_ptr<z_stream, int (*)(z_stream*)> closer(&stream, inflateEnd);
        constexpr std::size_t kChunk = 1u << 30;  // zlib counts in 32 bits
        std::size_t consumed = 0;
        std::size_t produced = 0;
        // Worksheet XML deflates about 10:1, so start near that rather than doubling up from nothing.
        const std::uint64_t start = std::max({std::uint64_t{out.size()} * 2, std::uint64_t{raw.size()} * 8, kMinInflateBuffer});
        out.resize(static_cast<std::size_t>(std::min(cap, start)));
        for (;;) {
            if (stream.avail_in == 0 && consumed < raw.size()) {
                const std::size_t take = std::min(kChunk, raw.size() - consumed);
                stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(raw.data() + consumed));
                stream.avail_in = static_cast<uInt>(take);
                consumed += take;
            }
            if (produced == out.size()) {
                if (out.size() >= cap) {
                    // Full at the cap: the entry is too large if the stream has even one more byte.
                    char probe = 0;
                    stream.next_out = reinterpret_cast<Bytef*>(&probe);
                    stream.avail_out = 1;
                    const int result = ::inflate(&stream, Z_NO_FLUSH);
                    if (stream.avail_out == 0) throwTooLarge(path, cap, declaredSize);
                    if (result == Z_STREAM_END) break;
                    if (result == Z_OK && (stream.avail_in > 0 || consumed < raw.size())) continue;
                    return {};
                }
                out.resize(static_cast<std::size_t>(std::min<std::uint64_t>(cap, out.size() * 2)));
            }
            stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
            stream.avail_out = static_cast<uInt>(std::min(kChunk, out.size() - produced));
            const uInt before = stream.avail_out;
            const int result = ::inflate(&stream, Z_NO_FLUSH);
            produced += before - stream.avail_out;
            if (result == Z_STREAM_END) break;
            if (result == Z_MEM_ERROR) throw std::bad_alloc();
            if (result != Z_OK && result != Z_BUF_ERROR) return {};  // damaged data reads as empty
            // No output room left is handled above; otherwise running out of input means a cut stream.
            if (stream.avail_out > 0 && stream.avail_in == 0 && consumed == raw.size()) return {};
        }
        out.resize(produced);
        if (out.capacity() > 2 * out.size() + kMinInflateBuffer) out.shrink_to_fit();
        return out;
    }
};

ZipArchive::ZipArchive(std::string bytes) : ZipArchive(std::move(bytes), limits::kMaxEntryBytes) {}

ZipArchive::ZipArchive(std::string bytes, std::uint64_t maxEntryBytes) : _impl(std::make_unique<Impl>()) {
    _impl->bytes = std::move(bytes);
    _impl->maxEntryBytes = maxEntryBytes;
    _impl->open();
}

ZipArchive::~ZipArchive() = default;

bool ZipArchive::has(std::string_view path) const {
    return _impl->indexByName.find(path) != _impl->indexByName.end();
}

std::optional<std::string> ZipArchive::read(std::string_view path) const {
    const auto it = _impl->indexByName.find(path);
    if (it == _impl->indexByName.end()) return std::nullopt;
    const zip_uint64_t index = it->second;

    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(_impl->archive.get(), index, ZIP_FL_UNCHANGED, &stat) != 0) return std::string();
    // No password is ever supplied.
    if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) return std::string();
    if (!(stat.valid & ZIP_STAT_COMP_METHOD) || !(stat.valid & ZIP_STAT_COMP_SIZE)) return std::string();
    if (stat.comp_method != kStored && stat.comp_method != kDeflated) return std::string();

    std::optional<std::string> raw = _impl->rawData(index, stat.comp_size);
    if (!raw) return std::string();
    if (stat.comp_method == kStored) {
        if (raw->size() != stat.comp_size) return std::string();  // cut short: damaged
        if (raw->size() > _impl->maxEntryBytes) throwTooLarge(path, _impl->maxEntryBytes, stat.size);
        return raw;
    }
    const std::uint64_t declared = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
    return _impl->inflate(path, *raw, declared);
}

std::vector<std::string> ZipArchive::names() const { return _impl->names; }

}  // namespace spreadsheet
