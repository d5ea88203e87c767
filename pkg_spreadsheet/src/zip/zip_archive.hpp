#pragma once
// A tolerant, read-only ZIP archive opened from bytes in memory: no password, no checksum
// check, damage never raises (bytes that are not an archive give no entries, an entry that
// cannot be decompressed reads as empty), the later entry wins when a path occurs twice.
// Entries are inflated in pieces as they are read; every byte inflated, over every read of
// every entry, counts against one budget per archive (limits::kMaxInflatedBytes.value).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/read_progress.hpp"

namespace spreadsheet {

// An entry's data turned out damaged while it was being streamed: it reads as empty, which a
// reader that already took some of its bytes can only report as a failure.
class ZipEntryDamaged : public core::FormatError {
public:
    explicit ZipEntryDamaged(std::string path);
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// The inflated bytes of one entry, piece by piece.
class ZipEntryReader {
public:
    ~ZipEntryReader();
    ZipEntryReader(const ZipEntryReader&) = delete;
    ZipEntryReader& operator=(const ZipEntryReader&) = delete;

    // Up to `capacity` inflated bytes into `out`; 0 only at the end of the entry. Throws
    // ZipEntryDamaged when the data cannot be decompressed, GeneralException when the archive's
    // inflate budget is spent.
    std::size_t read(char* out, std::size_t capacity);

private:
    friend class ZipArchive;
    struct State;
    explicit ZipEntryReader(std::unique_ptr<State> state);
    std::unique_ptr<State> _state;
};

class ZipArchive {
public:
    // Takes the bytes over; never throws for damaged input.
    explicit ZipArchive(std::string bytes);
    // As above with another cap on all inflated bytes (tests lower it).
    ZipArchive(std::string bytes, std::uint64_t maxInflatedBytes);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // How many bytes at the end of a file hold its end-of-archive record, wherever it is.
    static constexpr std::size_t kTailBytes = 65'535 + 22 + 20;  // comment, record, ZIP64 locator
    // False when the last kTailBytes of a file of `fileSize` bytes (or all of a shorter one) hold
    // no end-of-archive record that states entries in a directory lying before it: such a file
    // opens as an archive without entries, so it need not be read whole (a large file with
    // nothing but a valid end record is refused by its last bytes).
    static bool mayBeArchive(std::string_view tail, std::uint64_t fileSize);
    // True when the bytes open with an entry's local header: a file that begins as a package
    // but has no usable end was cut short (an interrupted download), not of another kind.
    static bool beginsAsArchive(std::string_view head);

    // Exact, case-sensitive path.
    bool has(std::string_view path) const;
    // The entry that holds a package part: the exact path when there is one, else the (later)
    // entry whose name is the same once backslashes are read as slashes and letters compared
    // without regard to case, as packages written by Windows tools need. Empty when none.
    std::optional<std::string> findPart(std::string_view partName) const;
    // At most `limit` bytes from the start of the entry (an empty text when it is damaged there).
    std::optional<std::string> readPrefix(std::string_view path, std::size_t limit) const;
    // The entry as a stream, or null when there is no such entry. The archive must outlive it.
    // A large entry is inflated ahead on another thread (see setReadAheadFrom); the archive may
    // still be used meanwhile.
    std::unique_ptr<ZipEntryReader> open(std::string_view path) const;
    // What the central directory says of the entry's stored form (method, sizes, checksum) as
    // a key: entries with different keys hold different bytes. Empty when there is no such entry
    // or the directory does not say.
    std::optional<std::string> storedForm(std::string_view path) const;
    // True when both entries have one stored form and the same stored bytes, compared in pieces
    // without inflating: then they hold the same content, even where they share one stream.
    // The bytes compared count against the inflate budget.
    bool sameStoredBytes(std::string_view a, std::string_view b) const;
    // Hears of the compressed bytes taken from the entries so far, of all the archive's bytes.
    // The observer must outlive the reading.
    void setProgress(const ReadProgress& progress);
    // Entry paths in archive order (duplicates included).
    std::vector<std::string> names() const;
    // Bytes inflated so far over all reads.
    std::uint64_t inflatedBytes() const;

    // Streamed entries of at least this many compressed bytes are inflated on a thread of their
    // own, ahead of their reader (by default from 256 KiB, on a machine of two cores or more).
    // Tests lower it to 0 to read every entry that way, or raise it to read none.
    void setReadAheadFrom(std::uint64_t compressedBytes);

    struct Impl;

private:
    std::unique_ptr<ZipEntryReader> _open(std::string_view path, bool mayReadAhead) const;
    std::unique_ptr<Impl> _impl;
};

}  // namespace spreadsheet
