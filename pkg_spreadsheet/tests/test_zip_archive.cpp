/*
 * Builds small archives in memory, damages chosen header fields or data bytes in some of them, and
 * checks what ZipArchive makes of the result. The helpers at the top find an entry's headers by
 * walking the raw bytes and overwrite fields in place, so a patched archive keeps its length and
 * layout. The first tests read entries whole and cover lookup by path, bytes that are no archive,
 * and entries with wrong sizes, checksums or data. The later ones stream entries through open(),
 * both on the calling thread and inflated ahead, and expect the same text, the same failures and
 * the same byte counts either way.
 */
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/read_progress.hpp"
#include "support/zip_builder.hpp"
#include "support/zip_reading.hpp"
#include "zip/zip_archive.hpp"

using spreadsheet::ZipArchive;
namespace limits = spreadsheet::limits;
using testsupport::buildZip;
using testsupport::ZipEntry;

namespace {

// ZIP fields are little-endian, so the loop starts at the highest byte: 78 56 34 12 gives
// 0x12345678. The cast to unsigned char matters where char is signed, since a byte such as 0xFF
// would otherwise widen to a negative number and set all the bits above it.
std::uint32_t get32(const std::string& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
    return v;
}
std::uint16_t get16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}
// Writes the low byte first, the order get16 reads. The string is changed in place and must
// already reach at + 1.
void set16(std::string& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}
void set32(std::string& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Positions of entry n's local header, its data, and its central-directory header.
struct EntryOffsets {
    // Byte offsets from the start of the archive. They stay valid while fields are overwritten in
    // place, as the patch helpers do, but not if the string grows or shrinks.
    std::size_t local, data, central;
};
// Works only on an archive laid out plainly: entry 0 at offset 0, each local header followed
// directly by its data, and central headers in the same order as the local ones. Every call in
// these tests passes entry 0, so neither loop runs and earlier patches to size or length fields
// cannot mislead it about the two headers.
EntryOffsets offsetsOf(const std::string& zip, std::size_t n) {
    std::size_t local = 0;
    // Steps over one whole entry: 30 fixed bytes, the name, the extra field and the compressed
    // data. For an 8-byte name, no extra field and 1 byte of data, the next local header is at 39.
    for (std::size_t i = 0; i < n; ++i)
        local += 30 + get16(zip, local + 26) + get16(zip, local + 28) + get32(zip, local + 18);
    const std::size_t data = local + 30 + get16(zip, local + 26) + get16(zip, local + 28);
    // The first central header is found by its signature, so these four bytes must not turn up
    // earlier in entry data. The explicit length makes the search use exactly four bytes.
    std::size_t central = zip.find(std::string("PK\x01\x02", 4));
    // Central headers are 46 fixed bytes plus name, extra field and comment, with no data between
    // them.
    for (std::size_t i = 0; i < n; ++i)
        central += 46 + get16(zip, central + 28) + get16(zip, central + 30) + get16(zip, central + 32);
    return {local, data, central};
}

// Header fields written in both the local and the central header of entry n.
void patchFlags(std::string& zip, std::size_t n, std::uint16_t flags) {
    // The fields sit two bytes further on in the central header, because it has an additional
    // version field before them. The whole flags field is replaced, not just one bit.
    const EntryOffsets at = offsetsOf(zip, n);
    set16(zip, at.local + 6, flags);
    set16(zip, at.central + 8, flags);
}
void patchMethod(std::string& zip, std::size_t n, std::uint16_t method) {
    // Changes only what the headers claim; the data stays as it was compressed. Patching a
    // deflated entry to 0 therefore presents its deflate stream as stored bytes.
    const EntryOffsets at = offsetsOf(zip, n);
    set16(zip, at.local + 8, method);
    set16(zip, at.central + 10, method);
}
void patchCrc(std::string& zip, std::size_t n, std::uint32_t crc) {
    const EntryOffsets at = offsetsOf(zip, n);
    set32(zip, at.local + 14, crc);
    set32(zip, at.central + 16, crc);
}
void patchDeclaredSize(std::string& zip, std::size_t n, std::uint32_t size) {
    // This is the uncompressed size. The compressed size, which offsetsOf needs to step over an
    // entry, is left alone.
    const EntryOffsets at = offsetsOf(zip, n);
    set32(zip, at.local + 22, size);
    set32(zip, at.central + 24, size);
}

// Repetitive markup that compresses well, with the counter making each element different. The
// final resize may cut an element in two: for a size of 20, two elements of 11 characters make 22
// and the last two are dropped. The text is exactly as long as asked, but not always well formed.
std::string bigText(std::size_t size) {
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; text.size() < size; ++i) text += "<c r=\"A" + std::to_string(i) + "\"/>";
    text.resize(size);
    return text;
}

}  // namespace

TEST(ZipArchive, ReadsStoredAndDeflatedEntriesByExactPath) {
    const ZipArchive zip(buildZip({{"mimetype", "stored text", false},
                                   {"xl/workbook.xml", "<workbook/>", true},
                                   {"empty", "", true},
                                   {"empty-stored", "", false}}));
    EXPECT_EQ(zip.names(), (std::vector<std::string>{"mimetype", "xl/workbook.xml", "empty", "empty-stored"}));
    EXPECT_EQ(testsupport::readWhole(zip, "mimetype"), "stored text");
    EXPECT_EQ(testsupport::readWhole(zip, "xl/workbook.xml"), "<workbook/>");
    EXPECT_EQ(testsupport::readWhole(zip, "empty"), "");
    EXPECT_EQ(testsupport::readWhole(zip, "empty-stored"), "");
    EXPECT_TRUE(zip.has("xl/workbook.xml"));
    // Lookup is exact: a change of case, a leading slash or a mere prefix of a path must not
    // match.
    EXPECT_FALSE(zip.has("XL/workbook.xml"));
    EXPECT_FALSE(zip.has("/xl/workbook.xml"));
    EXPECT_FALSE(zip.has("xl/workbook.xm"));
    // A missing path gives nullopt, while the empty entries above give an empty string, so callers
    // can tell the two apart.
    EXPECT_EQ(testsupport::readWhole(zip, "Mimetype"), std::nullopt);
}

TEST(ZipArchive, LargeEntryRoundTrips) {
    const std::string text = bigText(3'000'000);
    const ZipArchive zip(buildZip({{"a.xml", text, true}}));
    EXPECT_EQ(testsupport::readWhole(zip, "a.xml"), text);
}

TEST(ZipArchive, LaterEntryWinsWhenAPathOccursTwice) {
    const ZipArchive zip(buildZip({{"a.xml", "first", true}, {"b.xml", "b", true}, {"a.xml", "second", false}}));
    // names() keeps both occurrences in archive order, though reading by path reaches only the
    // last. The two differ in text and in method, so a mix of one's header with the other's data
    // would show.
    EXPECT_EQ(zip.names(), (std::vector<std::string>{"a.xml", "b.xml", "a.xml"}));
    EXPECT_EQ(testsupport::readWhole(zip, "a.xml"), "second");
    EXPECT_EQ(testsupport::readWhole(zip, "b.xml"), "b");
}

TEST(ZipArchive, BytesThatAreNotAnArchiveGiveNoEntries) {
    const std::string good = buildZip({{"mimetype", "x", false}, {"content.xml", "<a/>", true}});
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"empty", ""},
        {"text", "name;value\n1;2\n"},
        {"local header only", good.substr(0, 40)},
        {"truncated before the end record", good.substr(0, good.size() - 10)},
        {"end record signature alone", std::string("PK\x05\x06", 4)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        const ZipArchive zip(bytes);
        EXPECT_TRUE(zip.names().empty());
        EXPECT_FALSE(zip.has("mimetype"));
        EXPECT_EQ(testsupport::readWhole(zip, "content.xml"), std::nullopt);
    }
}

// Whether a file is worth reading whole is told from its last bytes: an end record stating
// entries in a directory before it. Every archive that opens with entries passes.
TEST(ZipArchive, MayBeArchiveIsToldByTheEndRecordsDirectory) {
    const std::string good = buildZip({{"mimetype", "x", false}, {"content.xml", "<a/>", true}});
    // An end record without a comment is 22 bytes long, so this takes it alone from the end of the
    // built archive. Offset 16 in it is the 32-bit position of the central directory, and all ones
    // there refers the reader to the ZIP64 records.
    std::string zip64 = good.substr(good.size() - 22);
    zip64.replace(16, 4, "\xFF\xFF\xFF\xFF");
    std::string directoryPastTheEnd = good;
    // The explicit length keeps the leading zero bytes. Read as little-endian they give
    // 0x10000000, or 268,435,456, far beyond the end of this small archive.
    directoryPastTheEnd.replace(good.size() - 22 + 16, 4, std::string("\0\0\0\x10", 4));
    const std::string junk(5000, 'j');
    // The tail need not be the whole file: fileSize less the tail's length tells how many bytes
    // come before it. In the third case that is 10, in the second 100.
    const struct {
        const char* name;
        std::string tail;
        std::uint64_t fileSize;
        bool archive;
    } cases[] = {
        {"archive", good, good.size(), true},
        {"archive after other bytes", good, good.size() + 100, true},
        {"last bytes of a longer archive", good.substr(10), good.size(), true},
        {"archive with bytes after its end record", good + junk, good.size() + junk.size(), true},
        {"ZIP64 end record", zip64, 1'000'000, true},
        {"no end record", junk, 1ULL << 32, false},
        {"empty archive", good.substr(good.size() - 22).replace(8, 14, std::string(14, '\0')), 22, false},
        {"directory past the end record", directoryPastTheEnd, good.size(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ZipArchive::mayBeArchive(c.tail, c.fileSize), c.archive);
    }
}

TEST(ZipArchive, ChecksumMismatchIsReadAllTheSame) {
    for (bool deflate : {false, true}) {
        SCOPED_TRACE(deflate ? "deflated" : "stored");
        std::string bytes = buildZip({{"a.xml", "<a>content</a>", deflate}});
        // Only the recorded checksum changes, so the content must still come back in full.
        patchCrc(bytes, 0, 0x12345678);
        EXPECT_EQ(testsupport::readWhole(ZipArchive(bytes), "a.xml"), "<a>content</a>");
    }
}

TEST(ZipArchive, EntriesThatCannotBeDecompressedReadEmpty) {
    const std::string good = buildZip({{"bad.xml", bigText(5000), true}, {"ok.xml", "<ok/>", true}});
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    {
        std::string bytes = good;  // block type 3 does not exist
        const EntryOffsets at = offsetsOf(bytes, 0);
        // The first byte, 0xFF, is read from its lowest bit: 1 marks the last block and the next
        // two bits, 11, give type 3.
        for (std::size_t i = 0; i < 8; ++i) bytes[at.data + i] = static_cast<char>(0xFF);
        cases.push_back({"corrupted deflate data", bytes});
    }
    {
        std::string bytes = good;  // the stream stops half way
        const EntryOffsets at = offsetsOf(bytes, 0);
        const std::uint32_t compressed = get32(bytes, at.local + 18);
        for (std::size_t i = compressed / 2; i < compressed; ++i) bytes[at.data + i] = 0;
        cases.push_back({"zeroed second half", bytes});
    }
    {
        std::string bytes = good;  // stored, and said to run far past the archive's end
        patchMethod(bytes, 0, 0);
        // Taking the offsets after the method patch is fine, since no field changes length.
        // 0x00FFFFFF claims about 16.7 million bytes from an archive of a few thousand.
        const EntryOffsets at = offsetsOf(bytes, 0);
        set32(bytes, at.local + 18, 0x00FFFFFF);
        set32(bytes, at.central + 20, 0x00FFFFFF);
        cases.push_back({"stored data cut short", bytes});
    }
    {
        std::string bytes = good;
        patchMethod(bytes, 0, 12);  // bzip2
        cases.push_back({"unsupported method", bytes});
    }
    {
        std::string bytes = good;
        patchFlags(bytes, 0, 1);  // traditional encryption, and no password is ever given
        cases.push_back({"encrypted", bytes});
    }
    {
        std::string bytes = good;  // the local header puts the data beyond the archive's end
        // An extra field said to be 65,535 bytes long moves the computed start of the data that
        // far on. Only the local header is changed, so the entry is still listed in the central
        // directory.
        set16(bytes, offsetsOf(bytes, 0).local + 28, 0xFFFF);
        cases.push_back({"local header pointing past the end", bytes});
    }
    for (const Case& c : cases) {
        // Both inflate paths: the declared size as written, and a wrong one that forces streaming.
        for (bool wrongSize : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (wrongSize ? ", declared size wrong" : ""));
            std::string bytes = c.bytes;
            // Patches a fresh copy, so each damaged archive is also tried with its declared size
            // intact. The real text is 5000 bytes, so 3 is too small.
            if (wrongSize) patchDeclaredSize(bytes, 0, 3);
            const ZipArchive zip(bytes);
            EXPECT_TRUE(zip.has("bad.xml"));
            // The fallback "absent" has six characters, so nullopt fails this check: a damaged
            // entry must be present and empty, not missing.
            EXPECT_EQ(testsupport::readWhole(zip, "bad.xml").value_or("absent").size(), 0u);
            // The undamaged neighbour must still read correctly after the failed one.
            EXPECT_EQ(testsupport::readWhole(zip, "ok.xml"), "<ok/>");
        }
    }
}

TEST(ZipArchive, DeclaredSizeIsNotTrusted) {
    const std::string text = bigText(200'000);
    // Covers zero, one byte either side of the true 200,000, and sizes far too large. The last
    // value is one below 0xFFFFFFFF, which in ZIP means that the size is kept in a ZIP64 field
    // instead.
    for (std::uint32_t declared : {0u, 1u, 1000u, 199'999u, 200'001u, 50'000'000u, 0xFFFFFFFEu}) {
        SCOPED_TRACE(declared);
        std::string bytes = buildZip({{"a.xml", text, true}});
        patchDeclaredSize(bytes, 0, declared);
        EXPECT_EQ(testsupport::readWhole(ZipArchive(bytes), "a.xml"), text);
    }
}

// ---- streaming an entry: on the reader's thread, or inflated ahead on another ----------------------

namespace {

// A threshold for setReadAheadFrom that no entry here reaches, so inflating stays on the reading
// thread. The opposite setting, 0, makes every entry qualify for reading ahead.
constexpr std::uint64_t kNeverAhead = std::numeric_limits<std::uint64_t>::max();

// Letters from a fixed pseudo-random sequence: they compress to little less than they are, so
// an entry's pieces of compressed data and of text fall at different places.
std::string noisyText(std::size_t size) {
    std::string text(size, ' ');
    std::uint32_t state = 12345;
    for (char& c : text) {
        // Unsigned arithmetic wraps at 32 bits, so the sequence is the same on every platform. The
        // letter comes from the upper half because the low bits of such a generator repeat after
        // short periods. The first step gives 3,554,416,254, whose upper half is 54,236, a
        // multiple of 26, hence 'a'.
        state = state * 1103515245u + 12345u;
        c = static_cast<char>('a' + (state >> 16) % 26);
    }
    return text;
}

// The entry read through open() with reads of at most `piece` bytes.
std::string streamAll(const ZipArchive& zip, std::string_view path, std::size_t piece) {
    const auto reader = zip.open(path);
    EXPECT_NE(reader, nullptr);
    std::string out;
    std::string buffer(piece, '\0');
    // EXPECT_NE does not end the function, so the loop tests reader again before using it. A read
    // may return less than asked; only 0 means the end.
    for (std::size_t got; reader && (got = reader->read(buffer.data(), piece)) > 0;) out.append(buffer, 0, got);
    return out;
}

}  // namespace

TEST(ZipArchive, StreamedEntriesReadTheSameOnEitherThread) {
    const std::vector<ZipEntry> entries = {{"big.xml", bigText(3'000'000), true},
                                           {"noisy.xml", noisyText(1'500'000), true},
                                           {"stored.xml", bigText(600'000), false},
                                           {"empty.xml", "", true}};
    const std::string bytes = buildZip(entries);
    for (const std::uint64_t aheadFrom : {kNeverAhead, std::uint64_t{0}}) {
        // Reads far smaller than any internal piece, of a middling size, and of 3,145,728 bytes,
        // which is more than the largest entry holds.
        for (const std::size_t piece : {std::size_t{13}, std::size_t{65'536}, std::size_t{3} << 20}) {
            SCOPED_TRACE((aheadFrom == 0 ? "ahead, reads of " : "on this thread, reads of ") + std::to_string(piece));
            // A new archive for each combination, so that inflatedBytes() starts from zero and can
            // be compared with one pass over the entries.
            ZipArchive zip(bytes);
            zip.setReadAheadFrom(aheadFrom);
            std::uint64_t total = 0;
            for (const ZipEntry& entry : entries) {
                EXPECT_EQ(streamAll(zip, entry.path, piece), entry.content) << entry.path;
                total += entry.content.size();
            }
            // Stored entries count as well: the total is 3,000,000 + 1,500,000 + 600,000 + 0 =
            // 5,100,000.
            EXPECT_EQ(zip.inflatedBytes(), total);
        }
    }
}

TEST(ZipArchive, EntriesStreamedSideBySideAreEachReadWhole) {
    const std::string first = noisyText(2'000'000);
    const std::string second = bigText(2'500'000);
    ZipArchive zip(buildZip({{"a.xml", first, true},
                             {"b.xml", second, true},
                             {"c.xml", "<c/>", true},
                             {"d.xml", "<c/>", true}}));
    zip.setReadAheadFrom(0);
    const auto a = zip.open("a.xml");
    const auto b = zip.open("b.xml");
    std::string readA, readB;
    // One buffer serves both readers, because each read is appended to its own string before the
    // next one starts.
    std::string buffer(50'000, '\0');
    for (bool moreA = true, moreB = true; moreA || moreB;) {
        // The archive's other uses go on meanwhile, as a decoder's do between two parts.
        EXPECT_EQ(testsupport::readWhole(zip, "c.xml"), "<c/>");
        EXPECT_TRUE(zip.sameStoredBytes("c.xml", "d.xml"));
        if (moreA) {
            const std::size_t got = a->read(buffer.data(), buffer.size());
            readA.append(buffer, 0, got);
            moreA = got > 0;
        }
        if (moreB) {
            // Asks for a third as much, 16,666 bytes, so the two entries advance at different
            // rates and one goes on after the other has ended.
            const std::size_t got = b->read(buffer.data(), buffer.size() / 3);
            readB.append(buffer, 0, got);
            moreB = got > 0;
        }
    }
    EXPECT_EQ(readA, first);
    EXPECT_EQ(readB, second);
}

TEST(ZipArchive, AStreamedEntryFailsOnlyAfterTheBytesBeforeItsFault) {
    const std::string text = noisyText(1'500'000);
    // Its compressed data said to end half way: the stream is cut short there.
    std::string damaged = buildZip({{"a.xml", text, true}});
    {
        const EntryOffsets at = offsetsOf(damaged, 0);
        const std::uint32_t compressed = get32(damaged, at.local + 18);
        // Both headers must agree on the shortened length. The declared uncompressed size still
        // states the full text.
        set32(damaged, at.local + 18, compressed / 2);
        set32(damaged, at.central + 20, compressed / 2);
    }
    // The inflate budget spent part way: 8 bytes of every 10 read count, so it ends in the text.
    const std::string whole = buildZip({{"a.xml", text, true}});
    for (const std::uint64_t aheadFrom : {kNeverAhead, std::uint64_t{0}}) {
        SCOPED_TRACE(aheadFrom == 0 ? "ahead" : "on this thread");
        {
            ZipArchive zip(damaged);
            zip.setReadAheadFrom(aheadFrom);
            const auto reader = zip.open("a.xml");
            std::string out;
            std::string buffer(70'000, '\0');
            // out and buffer are declared outside the macro, so what was read before the exception
            // can still be checked below.
            EXPECT_THROW(
                for (std::size_t got; (got = reader->read(buffer.data(), buffer.size())) > 0;) out.append(buffer, 0, got),
                spreadsheet::ZipEntryDamaged);
            EXPECT_GT(out.size(), 0u);
            EXPECT_LT(out.size(), text.size());
            // Comparing with == inside EXPECT_TRUE keeps a failure from printing more than a
            // megabyte of text.
            EXPECT_TRUE(out == text.substr(0, out.size()));
            // It stays failed.
            EXPECT_THROW(reader->read(buffer.data(), buffer.size()), spreadsheet::ZipEntryDamaged);
        }
        {
            // 1,500,000 * 8 / 10 gives 1,200,000 bytes. The archive itself is sound here, so the
            // budget alone can stop the reading.
            const std::uint64_t budget = text.size() * 8 / 10;
            ZipArchive zip(whole, budget);
            zip.setReadAheadFrom(aheadFrom);
            const auto reader = zip.open("a.xml");
            std::string out;
            std::string buffer(70'000, '\0');
            try {
                for (std::size_t got; (got = reader->read(buffer.data(), buffer.size())) > 0;) out.append(buffer, 0, got);
                // Reached only if the loop ends normally, which would mean that the entry was read
                // whole despite the budget.
                ADD_FAILURE() << "the budget did not stop the reading";
            } catch (const core::GeneralException& e) {
                EXPECT_EQ(e.reason(), core::Reason::LimitExceeded);
            }
            EXPECT_LE(out.size(), budget);
            EXPECT_TRUE(out == text.substr(0, out.size()));
        }
    }
}

TEST(ZipArchive, AReaderLetGoPartWayLeavesTheArchiveUsable) {
    const std::string text = noisyText(3'000'000);
    ZipArchive zip(buildZip({{"a.xml", text, true}, {"b.xml", "<b/>", true}}));
    zip.setReadAheadFrom(0);
    std::vector<std::thread::id> progressThreads;
    std::uint64_t lastDone = 0;
    bool ordered = true;
    // The callback changes these locals without a lock, which relies on its being called on this
    // thread, as the checks at the end confirm. Since lastDone is never reset, the reported amount
    // must not fall back when a reader is dropped and the same entry is opened again.
    const spreadsheet::ReadProgress progress = [&](std::uint64_t done, std::uint64_t) {
        progressThreads.push_back(std::this_thread::get_id());
        ordered = ordered && done >= lastDone;
        lastDone = done;
    };
    zip.setProgress(progress);
    // Each round takes 100 of 3,000,000 bytes and then destroys the reader, most likely while its
    // inflating is still under way. Repeating it gives a hang or a clash between threads more
    // chances to appear.
    for (int round = 0; round < 20; ++round) {
        const auto reader = zip.open("a.xml");
        char start[100];
        // A fatal check, since the array is uninitialised and must not be compared unless it was
        // filled.
        ASSERT_EQ(reader->read(start, sizeof start), sizeof start);
        EXPECT_EQ(std::string_view(start, sizeof start), std::string_view(text).substr(0, sizeof start));
    }
    EXPECT_EQ(streamAll(zip, "a.xml", 1 << 16), text);
    EXPECT_EQ(testsupport::readWhole(zip, "b.xml"), "<b/>");
    // Progress is heard on the reading thread, in order, however far ahead the inflating runs.
    ASSERT_FALSE(progressThreads.empty());
    for (const std::thread::id id : progressThreads) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_TRUE(ordered);
}
