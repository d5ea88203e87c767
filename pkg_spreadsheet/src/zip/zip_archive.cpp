#include "zip/zip_archive.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <system_error>
#include <unordered_map>

#include <zip.h>

#include "pkg_spreadsheet/messages.hpp"
#include "util/helper_threads.hpp"
#include "util/limit_error.hpp"
#include "zip/inflater.hpp"
#include "zip/read_ahead.hpp"

namespace spreadsheet {
namespace {

constexpr zip_uint16_t kStored = 0;
constexpr zip_uint16_t kDeflated = 8;
// Compressed bytes taken from the archive at a time.
constexpr std::size_t kRawChunk = 256 * 1024;
// Inflated bytes produced at a time by read() and readPrefix(): from the first to the largest.
constexpr std::size_t kFirstOutChunk = 4 * 1024;
constexpr std::size_t kOutChunk = 1024 * 1024;
// A streamed entry inflated ahead (helperThreads::inflateAheadFrom) goes in pieces of
// kAheadPiece, at most kPiecesAhead of them ahead of its reader.
constexpr std::size_t kAheadPiece = 256 * 1024;
constexpr std::size_t kPiecesAhead = 4;

struct ZipCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

}  // namespace

ZipEntryDamaged::ZipEntryDamaged(std::string path)
    : core::FormatError(messages::zipEntryDamaged(path)), _path(std::move(path)) {}

struct ZipArchive::Impl {
    std::string bytes;
    // libzip's handles share one source and are not thread-safe: every call through `archive`
    // or an entry's file holds `libzip`, as entries may be inflated on other threads.
    std::mutex libzip;
    std::unique_ptr<zip_t, ZipCloser> archive;
    std::vector<std::string> names;
    std::unordered_map<std::string_view, zip_uint64_t> indexByName;  // keys view into names
    // Folded part name -> the later entry of that name; built on the first look-up that needs it.
    std::unordered_map<std::string, std::string> entryByFoldedName;
    bool foldedNamesBuilt = false;
    std::uint64_t maxInflatedBytes = limits::kMaxInflatedBytes.value;
    std::uint64_t readAheadFrom = helperThreads::inflateAheadFrom();
    // Counted by the reading thread, as bytes are handed to the readers.
    std::uint64_t inflated = 0;
    std::uint64_t rawTaken = 0;
    std::unique_ptr<ProgressSteps> progress;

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

    void took(std::uint64_t raw) {
        rawTaken += raw;
        if (progress && raw > 0) progress->at(rawTaken);
    }

    // What the central directory says of the entry's stored form; the caller holds `libzip`.
    std::optional<std::string> storedForm(std::string_view path);

    void count(std::string_view path, std::size_t produced) {
        inflated += produced;
        if (inflated > maxInflatedBytes)
            throw limitError(messages::inflatedBytesExceeded(static_cast<std::int64_t>(maxInflatedBytes), path),
                             limits::kMaxInflatedBytes.withValue(static_cast<std::int64_t>(maxInflatedBytes)),
                             saturatedAmount(inflated), std::string(path));
    }
};

struct ZipEntryReader::State {
    ZipArchive::Impl* archive = nullptr;
    std::string path;
    std::unique_ptr<zip_file_t, FileCloser> file;
    bool damaged = false;  // known before the first byte, or found on the way: every read fails
    bool deflated = false;
    bool done = false;
    std::uint64_t rawLeft = 0;  // compressed bytes not yet taken from the archive
    std::string raw;            // compressed bytes taken, not yet inflated
    std::unique_ptr<Inflater> inflater;  // for a deflated entry
    // When set, produce() runs on its thread and the reader takes its pieces.
    std::unique_ptr<ReadAhead> ahead;

    ~State() {
        ahead.reset();  // the thread stops before what it uses goes
        if (file) {
            const std::lock_guard<std::mutex> guard(archive->libzip);
            file.reset();
        }
    }

    [[noreturn]] void fail() {
        damaged = true;
        throw ZipEntryDamaged(path);
    }

    void readAhead() {
        try {
            ahead = std::make_unique<ReadAhead>(
                [this](char* out, std::size_t capacity, std::uint64_t& taken) { return produce(out, capacity, taken); },
                kAheadPiece, kPiecesAhead);
        } catch (const std::system_error&) {
            // No thread to be had: the entry is read on the reader's thread.
        }
    }

    // Compressed bytes into out; fails the entry when the archive holds fewer than it declared.
    std::size_t takeRaw(char* out, std::size_t capacity, std::uint64_t& taken) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, rawLeft));
        std::size_t filled = 0;
        {
            const std::lock_guard<std::mutex> guard(archive->libzip);
            while (filled < want) {
                const zip_int64_t got = zip_fread(file.get(), out + filled, want - filled);
                if (got <= 0) break;
                filled += static_cast<std::size_t>(got);
            }
        }
        if (filled < want) fail();
        rawLeft -= filled;
        taken += filled;
        return filled;
    }

    std::size_t read(char* out, std::size_t capacity) {
        if (capacity == 0) return 0;
        std::uint64_t taken = 0;
        const std::size_t produced = ahead ? ahead->read(out, capacity, taken) : produce(out, capacity, taken);
        archive->took(taken);
        archive->count(path, produced);
        return produced;
    }

    // The entry's next bytes, on whichever thread inflates it; touches nothing of the archive
    // but the entry's file.
    std::size_t produce(char* out, std::size_t capacity, std::uint64_t& taken) {
        if (damaged) fail();
        if (done) return 0;
        std::size_t produced = deflated ? inflateInto(out, capacity, taken) : takeRaw(out, capacity, taken);
        if (!deflated && produced == 0) done = true;
        return produced;
    }

    std::size_t inflateInto(char* out, std::size_t capacity, std::uint64_t& taken) {
        constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;  // the inflaters count in 32 bits
        capacity = std::min(capacity, kMostAtOnce);
        for (;;) {
            if (inflater->inputLeft() == 0 && rawLeft > 0) {
                raw.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kRawChunk, rawLeft)));
                raw.resize(takeRaw(raw.data(), raw.size(), taken));
                inflater->input(raw.data(), raw.size());
            }
            std::size_t produced = 0;
            const Inflater::Step step = inflater->inflate(out, capacity, produced);
            if (step == Inflater::Step::End) {
                done = true;
                return produced;
            }
            if (step == Inflater::Step::Damaged) fail();
            // Out of input without the stream's end: the data was cut short.
            if (inflater->inputLeft() == 0 && rawLeft == 0 && produced < capacity) fail();
            if (produced > 0) return produced;
        }
    }
};

ZipEntryReader::ZipEntryReader(std::unique_ptr<State> state) : _state(std::move(state)) {}
ZipEntryReader::~ZipEntryReader() = default;

std::size_t ZipEntryReader::read(char* out, std::size_t capacity) { return _state->read(out, capacity); }

ZipArchive::ZipArchive(std::string bytes)
    : ZipArchive(std::move(bytes), limits::kMaxInflatedBytes.value) {}

ZipArchive::ZipArchive(std::string bytes, std::uint64_t maxInflatedBytes)
    : _impl(std::make_unique<Impl>()) {
    _impl->bytes = std::move(bytes);
    _impl->maxInflatedBytes = maxInflatedBytes;
    _impl->open();
}

ZipArchive::~ZipArchive() = default;

bool ZipArchive::mayBeArchive(std::string_view tail, std::uint64_t fileSize) {
    static constexpr std::string_view kEndRecord("PK\x05\x06", 4);
    static constexpr std::size_t kEndRecordBytes = 22;
    const auto number = [&](std::size_t at, int bytes) {
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(tail[at + static_cast<std::size_t>(i)]);
        return value;
    };
    const std::uint64_t tailStart = fileSize >= tail.size() ? fileSize - tail.size() : 0;
    for (std::size_t at = tail.find(kEndRecord); at != std::string_view::npos; at = tail.find(kEndRecord, at + 1)) {
        if (tail.size() - at < kEndRecordBytes) break;
        const std::uint64_t entries = number(at + 10, 2);
        const std::uint64_t directorySize = number(at + 12, 4);
        const std::uint64_t directoryOffset = number(at + 16, 4);
        // ZIP64 keeps the real numbers in a record of its own, read by the archive itself.
        if (entries == 0xFFFF || directorySize == 0xFFFF'FFFF || directoryOffset == 0xFFFF'FFFF) return true;
        if (entries > 0 && directoryOffset + directorySize <= tailStart + at) return true;
    }
    return false;
}

bool ZipArchive::beginsAsArchive(std::string_view head) {
    return head.starts_with(std::string_view("PK\x03\x04", 4));
}

bool ZipArchive::has(std::string_view path) const {
    return _impl->indexByName.find(path) != _impl->indexByName.end();
}

namespace {

std::string foldedPartName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c == '\\') c = '/';
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

}  // namespace

std::optional<std::string> ZipArchive::findPart(std::string_view partName) const {
    if (has(partName)) return std::string(partName);
    if (!_impl->foldedNamesBuilt) {
        for (const std::string& name : _impl->names) _impl->entryByFoldedName[foldedPartName(name)] = name;
        _impl->foldedNamesBuilt = true;
    }
    const auto found = _impl->entryByFoldedName.find(foldedPartName(partName));
    if (found == _impl->entryByFoldedName.end()) return std::nullopt;
    return found->second;
}

std::unique_ptr<ZipEntryReader> ZipArchive::open(std::string_view path) const { return _open(path, true); }

std::unique_ptr<ZipEntryReader> ZipArchive::_open(std::string_view path, bool mayReadAhead) const {
    const auto it = _impl->indexByName.find(path);
    if (it == _impl->indexByName.end()) return nullptr;
    const zip_uint64_t index = it->second;
    auto state = std::make_unique<ZipEntryReader::State>();
    state->archive = _impl.get();
    state->path = std::string(path);
    state->damaged = true;

    const std::lock_guard<std::mutex> guard(_impl->libzip);
    zip_stat_t stat;
    zip_stat_init(&stat);
    const bool usable =
        zip_stat_index(_impl->archive.get(), index, ZIP_FL_UNCHANGED, &stat) == 0 &&
        // No password is ever supplied.
        !((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) &&
        (stat.valid & ZIP_STAT_COMP_METHOD) && (stat.valid & ZIP_STAT_COMP_SIZE) &&
        (stat.comp_method == kStored || stat.comp_method == kDeflated);
    if (usable) {
        // ZIP_FL_COMPRESSED skips the decompression layer and with it the checksum check.
        state->file.reset(zip_fopen_index(_impl->archive.get(), index, ZIP_FL_COMPRESSED));
        if (state->file) {
            state->rawLeft = stat.comp_size;
            state->deflated = stat.comp_method == kDeflated;
            state->damaged = false;
            if (state->deflated) state->inflater = Inflater::make();
        }
    }
    if (mayReadAhead && state->deflated && !state->damaged && stat.comp_size >= _impl->readAheadFrom) state->readAhead();
    return std::unique_ptr<ZipEntryReader>(new ZipEntryReader(std::move(state)));
}

std::optional<std::string> ZipArchive::storedForm(std::string_view path) const {
    const std::lock_guard<std::mutex> guard(_impl->libzip);
    return _impl->storedForm(path);
}

std::optional<std::string> ZipArchive::Impl::storedForm(std::string_view path) {
    const auto it = indexByName.find(path);
    if (it == indexByName.end()) return std::nullopt;
    zip_stat_t stat;
    zip_stat_init(&stat);
    constexpr zip_uint64_t kNeeded = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
    if (zip_stat_index(archive.get(), it->second, ZIP_FL_UNCHANGED, &stat) != 0 ||
        (stat.valid & kNeeded) != kNeeded)
        return std::nullopt;
    return std::to_string(stat.comp_method) + ":" + std::to_string(stat.comp_size) + ":" + std::to_string(stat.size) +
           ":" + std::to_string(stat.crc);
}

bool ZipArchive::sameStoredBytes(std::string_view a, std::string_view b) const {
    const std::lock_guard<std::mutex> guard(_impl->libzip);
    const std::optional<std::string> form = _impl->storedForm(a);
    if (!form || form != _impl->storedForm(b)) return false;
    const auto rawFile = [&](std::string_view path) {
        return std::unique_ptr<zip_file_t, FileCloser>(
            zip_fopen_index(_impl->archive.get(), _impl->indexByName.find(path)->second, ZIP_FL_COMPRESSED));
    };
    const auto first = rawFile(a);
    const auto second = rawFile(b);
    if (!first || !second) return false;
    constexpr std::size_t kPiece = 64 * 1024;
    std::string x(kPiece, '\0');
    std::string y(kPiece, '\0');
    for (;;) {
        const zip_int64_t gotX = zip_fread(first.get(), x.data(), kPiece);
        const zip_int64_t gotY = zip_fread(second.get(), y.data(), kPiece);
        if (gotX < 0 || gotY < 0 || gotX != gotY) return false;
        if (gotX == 0) return true;
        // Compared bytes count like inflated ones, so that no crafted archive makes comparing
        // the unbounded work that inflating is not allowed to be.
        _impl->count(b, 2 * static_cast<std::size_t>(gotX));
        if (std::memcmp(x.data(), y.data(), static_cast<std::size_t>(gotX)) != 0) return false;
    }
}

std::optional<std::string> ZipArchive::readPrefix(std::string_view path, std::size_t limit) const {
    // On this thread: a prefix is mostly small, and a whole part is read before anything else.
    std::unique_ptr<ZipEntryReader> reader = _open(path, false);
    if (!reader) return std::nullopt;
    std::string out;
    try {
        while (out.size() < limit) {
            const std::size_t start = out.size();
            // Small entries are the rule: start small and grow with what the entry has given.
            out.resize(start + std::min({limit - start, std::max(kFirstOutChunk, start), kOutChunk}));
            const std::size_t got = reader->read(out.data() + start, out.size() - start);
            out.resize(start + got);
            if (got == 0) break;
        }
    } catch (const ZipEntryDamaged&) {
        return std::string();
    }
    return out;
}

void ZipArchive::setProgress(const ReadProgress& progress) {
    _impl->progress = progress ? std::make_unique<ProgressSteps>(progress, _impl->bytes.size()) : nullptr;
}

std::vector<std::string> ZipArchive::names() const { return _impl->names; }

std::uint64_t ZipArchive::inflatedBytes() const { return _impl->inflated; }

void ZipArchive::setReadAheadFrom(std::uint64_t compressedBytes) { _impl->readAheadFrom = compressedBytes; }

}  // namespace spreadsheet
