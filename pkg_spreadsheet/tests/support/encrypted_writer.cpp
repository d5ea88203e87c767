/*
 * Builds password-protected workbooks in memory as test data: it encrypts a package in the
 * standard or the agile scheme and wraps the result in a compound file. Either scheme returns a
 * pair, first the description of the encryption and second the encrypted package, and that pair
 * goes on to become two named streams of the container. Salts, keys and verifiers are derived from
 * a seed, so equal arguments give equal bytes. The container is laid out sector by sector, and its
 * directory and header come last because they record where everything else landed.
 */
#include "support/encrypted_writer.hpp"

#include <algorithm>
#include <cstring>
#include <functional>

namespace testsupport {
namespace {

using spreadsheet::crypto::Chaining;
using spreadsheet::crypto::HashAlgorithm;
using spreadsheet::crypto::Hasher;

// Markers that stand in an allocation table where the number of the next sector would be. They are
// the highest 32-bit values, so no real sector number may reach them.
constexpr std::uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr std::uint32_t kFree = 0xFFFFFFFF;
constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
constexpr std::uint32_t kDifatSector = 0xFFFFFFFC;

// Low byte first, whatever the byte order of the machine. The two bytes must already exist in
// `out`; nothing is appended or checked.
void put16(std::string& out, std::size_t at, std::uint16_t v) {
    out[at] = static_cast<char>(v);
    out[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& out, std::size_t at, std::uint32_t v) {
    put16(out, at, static_cast<std::uint16_t>(v));
    put16(out, at + 2, static_cast<std::uint16_t>(v >> 16));
}
std::string le32(std::uint32_t v) {
    std::string out(4, '\0');
    put32(out, 0, v);
    return out;
}
std::string le64(std::uint64_t v) { return le32(static_cast<std::uint32_t>(v)) + le32(static_cast<std::uint32_t>(v >> 32)); }
// No terminator is added; callers whose format wants one append two zero bytes themselves.
std::string utf16le(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return out;
}
// Rounds up to a whole number of units: 100 bytes with unit 64 become 128. Empty input and exact
// multiples stay as they are.
std::string padded(std::string bytes, std::size_t unit) {
    bytes.resize((bytes.size() + unit - 1) / unit * unit, '\0');
    return bytes;
}
// Cuts or extends a digest to a key or IV length. A 20-byte SHA-1 digest gets twelve 0x36 bytes to
// make a 32-byte key, while a 64-byte SHA-512 digest loses its second half.
std::string fitted(std::string bytes, std::size_t size) {
    bytes.resize(size, '\x36');
    return bytes;
}

// Deterministic "random" bytes: SHA-256 of the seed, a label and a counter.
std::string seeded(std::string_view seed, std::string_view label, std::size_t size) {
    // Whole 32-byte digests are joined until there are enough, then the surplus is cut. The label
    // keeps values drawn from one seed apart, so a salt never repeats the bytes of a key.
    Hasher sha256(HashAlgorithm::Sha256);
    std::string out;
    for (std::uint32_t i = 0; out.size() < size; ++i) out += sha256.digest(std::string(seed) + '/' + std::string(label), le32(i));
    out.resize(size);
    return out;
}

// AES works on 16-byte blocks, so the input is filled up with zeros: a 20-byte hash becomes 32
// bytes. The result does not tell the true length, which is why callers store it next to the
// ciphertext.
std::string encrypt(Chaining chaining, std::string_view key, std::string_view iv, std::string bytes) {
    bytes = padded(std::move(bytes), 16);
    spreadsheet::crypto::aesEncrypt(chaining, key, iv, bytes.data(), bytes.size());
    return bytes;
}

// The round number goes in front of the previous hash, and rounds count from 0. A reader has to
// repeat exactly this order to reach the same key.
std::string iterated(Hasher& hasher, std::string_view salt, std::u16string_view password, std::uint32_t spinCount) {
    std::string hash = hasher.digest(salt, utf16le(password));
    for (std::uint32_t i = 0; i < spinCount; ++i) hash = hasher.digest(le32(i), hash);
    return hash;
}

// CFB orders siblings by name length, then by the upper-cased names.
bool before(const std::u16string& a, const std::u16string& b) {
    // Length decides first: "EncryptionInfo" (14) comes before "EncryptedPackage" (16), although
    // the alphabet would put it after.
    if (a.size() != b.size()) return a.size() < b.size();
    const auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
    for (std::size_t i = 0; i < a.size(); ++i)
        if (up(a[i]) != up(b[i])) return up(a[i]) < up(b[i]);
    // Names that differ only in the case of ASCII letters count as equal, so neither comes before
    // the other, as std::sort requires.
    return false;
}

}  // namespace

std::string base64Encoded(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Three bytes make 24 bits, read as four groups of six. At the end missing bytes count as zero
    // and '=' replaces the characters they would fill: the single byte 0x4D gives groups 19 and
    // 16, so "TQ==".
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        std::uint32_t v = static_cast<unsigned char>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += i + 1 < bytes.size() ? kAlphabet[v >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// The directory has to name the first sector of each stream, yet it comes first in the file. So
// its sectors are reserved as zeros, the other contents are placed and numbered, and the directory
// is written over the reservation. Stream names must differ and have at most 31 UTF-16 units,
// since name and terminator share 64 bytes.
std::string buildCompoundFile(const std::vector<CompoundStream>& streams, int version) {
    const std::size_t kSector = version == 4 ? 4096 : 512;
    const std::size_t perDirectorySector = kSector / 128;
    // Sectors in this order: directory, mini table, mini stream, large streams, allocation table.
    const std::size_t entries = streams.size() + 1;
    // Entries take 128 bytes each, and the root needs one too: two streams make three entries,
    // which fit one 512-byte sector of four.
    const std::size_t directorySectors = (entries + perDirectorySector - 1) / perDirectorySector;
    std::string miniStream;
    std::vector<std::uint32_t> miniFat;
    std::vector<std::uint32_t> starts(streams.size(), kEndOfChain);
    for (std::size_t i = 0; i < streams.size(); ++i) {
        // Streams below 4096 bytes share the mini stream in units of 64 bytes. Empty ones occupy
        // nothing and keep kEndOfChain as their start.
        if (streams[i].bytes.size() >= 4096 || streams[i].bytes.empty()) continue;
        const auto first = static_cast<std::uint32_t>(miniStream.size() / 64);
        const std::size_t count = (streams[i].bytes.size() + 63) / 64;
        // Links count 64-byte units, not sectors. A first stream of 100 bytes takes units 0 and 1,
        // giving the links 1 and end, and the next small stream starts at 2.
        for (std::size_t j = 0; j < count; ++j) miniFat.push_back(j + 1 < count ? first + j + 1 : kEndOfChain);
        starts[i] = first;
        miniStream += padded(streams[i].bytes, 64);
    }
    std::string miniFatBytes;
    for (const std::uint32_t v : miniFat) miniFatBytes += le32(v);
    miniFatBytes = padded(miniFatBytes, kSector);
    const std::string miniStreamBytes = padded(miniStream, kSector);

    std::vector<std::string> sectors;  // contents of the sectors before the allocation table
    std::vector<std::uint32_t> fat;
    // Appends to `sectors` and `fat` in step, so an index in either is the sector number. 1000
    // bytes placed at sector 3 of 512 bytes set fat[3] to 4 and fat[4] to the end mark.
    const auto place = [&](const std::string& bytes) -> std::uint32_t {
        if (bytes.empty()) return kEndOfChain;
        const auto first = static_cast<std::uint32_t>(sectors.size());
        const std::size_t count = (bytes.size() + kSector - 1) / kSector;
        for (std::size_t j = 0; j < count; ++j) {
            sectors.push_back(padded(bytes.substr(j * kSector, kSector), kSector));
            fat.push_back(j + 1 < count ? first + static_cast<std::uint32_t>(j) + 1 : kEndOfChain);
        }
        return first;
    };
    const std::uint32_t directoryStart = place(std::string(directorySectors * kSector, '\0'));
    const std::uint32_t miniFatStart = miniFat.empty() ? kEndOfChain : place(miniFatBytes);
    const std::uint32_t miniStreamStart = miniStream.empty() ? kEndOfChain : place(miniStreamBytes);
    // The bound must equal both the one for small streams above and the cutoff in the header,
    // because a reader picks the table to follow from the size alone.
    for (std::size_t i = 0; i < streams.size(); ++i)
        if (streams[i].bytes.size() >= 4096) starts[i] = place(streams[i].bytes);
    // The allocation table covers itself and, past 109 of its sectors, the extension sectors
    // that list the rest (each lists kSector / 4 - 1 and ends in the next one's number).
    const std::size_t perSector = kSector / 4;
    // Each added table sector needs an entry itself, so the count grows until everything fits.
    // With 128 entries per sector, 127 content sectors need one table sector (127 + 1), but 128
    // need two.
    std::size_t fatSectors = 1, difatSectors = 0;
    for (;;) {
        difatSectors = fatSectors > 109 ? (fatSectors - 109 + perSector - 2) / (perSector - 1) : 0;
        if (sectors.size() + fatSectors + difatSectors <= fatSectors * perSector) break;
        ++fatSectors;
    }
    // These numbers hold only if the table and then its extension are appended directly after
    // `sectors`, as the return statement does.
    const auto fatStart = static_cast<std::uint32_t>(sectors.size());
    const auto difatStart = static_cast<std::uint32_t>(fatStart + fatSectors);
    for (std::size_t i = 0; i < fatSectors; ++i) fat.push_back(kFatSector);
    for (std::size_t i = 0; i < difatSectors; ++i) fat.push_back(kDifatSector);
    // The loop above ensured enough room, so this only adds free entries and never drops one.
    fat.resize(fatSectors * perSector, kFree);

    // The directory: the root, then the streams as a balanced red-black tree of siblings.
    std::string directory(directorySectors * kSector, '\0');
    const auto entry = [&](std::size_t index, std::u16string_view name, std::uint8_t type, std::uint8_t colour,
                           std::uint32_t left, std::uint32_t right, std::uint32_t child, std::uint32_t start,
                           std::uint64_t size) {
        std::string e(128, '\0');
        // The stored length is in bytes and includes the terminator: "Root Entry" has 10
        // characters and records 22.
        const std::string n = utf16le(name) + std::string(2, '\0');
        e.replace(0, n.size(), n);
        put16(e, 0x40, static_cast<std::uint16_t>(n.size()));
        e[0x42] = static_cast<char>(type);
        e[0x43] = static_cast<char>(colour);
        put32(e, 0x44, left);
        put32(e, 0x48, right);
        put32(e, 0x4C, child);
        put32(e, 0x74, start);
        put32(e, 0x78, static_cast<std::uint32_t>(size));
        directory.replace(index * 128, 128, e);
    };
    // Unused slots need explicit free links, since a link of zero would point to entry 0, the
    // root.
    for (std::size_t i = entries; i < directorySectors * perDirectorySector; ++i)
        entry(i, u"", 0, 0, kFree, kFree, kFree, 0, 0);
    // Indices are sorted instead of the streams, so entry numbers and `starts` keep the caller's
    // order.
    std::vector<std::size_t> order(streams.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return before(streams[a].name, streams[b].name); });
    std::size_t depth = 0;
    while ((std::size_t{1} << depth) - 1 < order.size()) ++depth;  // levels of a full tree
    // The middle of the sorted range becomes the node and the halves its subtrees; the result is
    // its entry number, shifted by one for the root, or kFree for an empty range. With two streams
    // the second in order is on top and black, and the first is its red left child.
    std::function<std::uint32_t(std::size_t, std::size_t, std::size_t)> tree = [&](std::size_t from, std::size_t to,
                                                                                   std::size_t level) -> std::uint32_t {
        if (from >= to) return kFree;
        const std::size_t middle = (from + to) / 2;
        const std::size_t s = order[middle];
        const std::uint32_t left = tree(from, middle, level + 1), right = tree(middle + 1, to, level + 1);
        // Only an incomplete last level is red: every path then holds as many black entries.
        const bool red = level + 1 == depth && order.size() + 1 != (std::size_t{1} << depth);
        entry(s + 1, streams[s].name, 2, red ? 0 : 1, left, right, kFree, starts[s], streams[s].bytes.size());
        return static_cast<std::uint32_t>(s + 1);
    };
    const std::uint32_t top = tree(0, order.size(), 0);
    // The root leads to the tree through its child link, and its start and size describe the mini
    // stream, in which small streams are found.
    entry(0, u"Root Entry", 5, 1, kFree, kFree, top, miniStreamStart, miniStream.size());
    sectors[directoryStart].clear();
    for (std::size_t i = 0; i < directorySectors; ++i) sectors[directoryStart + i] = directory.substr(i * kSector, kSector);

    // The header fills the first sector; version 4 counts its directory sectors.
    std::string header(kSector, '\0');
    header.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    put16(header, 0x18, 0x3E);
    put16(header, 0x1A, static_cast<std::uint16_t>(version));
    put16(header, 0x1C, 0xFFFE);
    // Sector sizes are stored as powers of two: 12 for 4096, 9 for 512, and below 6 for the
    // 64-byte units.
    put16(header, 0x1E, version == 4 ? 12 : 9);
    if (version == 4) put32(header, 0x28, static_cast<std::uint32_t>(directorySectors));
    put16(header, 0x20, 6);
    put32(header, 0x2C, static_cast<std::uint32_t>(fatSectors));
    put32(header, 0x30, directoryStart);
    put32(header, 0x38, 4096);
    put32(header, 0x3C, miniFatStart);
    put32(header, 0x40, static_cast<std::uint32_t>(miniFat.empty() ? 0 : miniFatBytes.size() / kSector));
    put32(header, 0x44, difatSectors > 0 ? difatStart : kEndOfChain);
    put32(header, 0x48, static_cast<std::uint32_t>(difatSectors));
    // The 109 slots start at 0x4C and end exactly at byte 512, the whole header of a version 3
    // file.
    for (std::size_t i = 0; i < 109; ++i) put32(header, 0x4C + 4 * i, i < fatSectors ? fatStart + static_cast<std::uint32_t>(i) : kFree);
    std::string out = header;
    for (const std::string& s : sectors) out += s;
    std::string fatBytes;
    for (const std::uint32_t v : fat) fatBytes += le32(v);
    std::string difat;
    for (std::size_t d = 0; d < difatSectors; ++d) {
        for (std::size_t i = 0; i + 1 < perSector; ++i) {
            // Continues where the header's list stops: with 512-byte sectors the first extension
            // sector lists table sectors 109 to 235, the second begins at 236.
            const std::size_t listed = 109 + d * (perSector - 1) + i;
            difat += le32(listed < fatSectors ? fatStart + static_cast<std::uint32_t>(listed) : kFree);
        }
        difat += le32(d + 1 < difatSectors ? difatStart + static_cast<std::uint32_t>(d) + 1 : kEndOfChain);
    }
    return out + fatBytes + difat;
}

// The key comes straight from the password and encrypts the package itself. `keyBits` must be 128,
// 192 or 256.
std::pair<std::string, std::string> standardEncryption(const std::string& package, std::u16string_view password,
                                                       int keyBits, std::string_view seed) {
    const std::size_t keyBytes = static_cast<std::size_t>(keyBits) / 8;
    // The verifier is stored encrypted beside its encrypted hash, so a password can be checked
    // without touching the package.
    const std::string salt = seeded(seed, "salt", 16), verifier = seeded(seed, "verifier", 16);
    Hasher sha1(HashAlgorithm::Sha1);
    const std::string hash = sha1.digest(iterated(sha1, salt, password, 50'000), le32(0));
    // One SHA-1 digest has 20 bytes, too few for longer keys. The hash is mixed into two different
    // 64-byte blocks and both digests are joined, giving 40 bytes to cut the key from.
    std::string inner(64, '\x36'), outer(64, '\x5C');
    for (std::size_t i = 0; i < hash.size(); ++i) {
        inner[i] = static_cast<char>(inner[i] ^ hash[i]);
        outer[i] = static_cast<char>(outer[i] ^ hash[i]);
    }
    const std::string key = (sha1.digest(inner) + sha1.digest(outer)).substr(0, keyBytes);

    const std::uint32_t algorithm = keyBits == 128 ? 0x660E : keyBits == 192 ? 0x660F : 0x6610;
    std::string header = le32(0x24) + le32(0) + le32(algorithm) + le32(0x8004) + le32(static_cast<std::uint32_t>(keyBits)) +
                         le32(0x18) + le32(0) + le32(0) +
                         utf16le(u"Microsoft Enhanced RSA and AES Cryptographic Provider") + std::string(2, '\0');
    // The explicit length 4 keeps the zero bytes of the literal. The 20 is the true length of the
    // SHA-1 hash, whose ciphertext takes 32 bytes.
    std::string info = std::string("\x04\x00\x02\x00", 4) + le32(0x24) + le32(static_cast<std::uint32_t>(header.size())) +
                       header + le32(16) + salt + encrypt(Chaining::Ecb, key, {}, verifier) + le32(20) +
                       encrypt(Chaining::Ecb, key, {}, sha1.digest(verifier));
    // The plain length goes in front unencrypted, so the padding can be cut off again: 100 bytes
    // of package become 8 + 112.
    return {info, le64(package.size()) + encrypt(Chaining::Ecb, key, {}, package)};
}

// The package is encrypted with a key of its own, `secret`, and the password only locks that key
// and the verifier. The integrity values are locked with `secret` too, so they need no password
// hash of their own.
std::pair<std::string, std::string> agileEncryption(const std::string& package, std::u16string_view password,
                                                    HashAlgorithm hashAlgorithm, int keyBits, std::uint32_t spinCount,
                                                    std::string_view seed) {
    Hasher hasher(hashAlgorithm);
    const std::size_t keyBytes = static_cast<std::size_t>(keyBits) / 8, hashSize = hasher.size();
    const std::string dataSalt = seeded(seed, "data salt", 16), passwordSalt = seeded(seed, "password salt", 16);
    const std::string secret = seeded(seed, "key", keyBytes), verifierInput = seeded(seed, "verifier", 16);
    const std::string hmacKey = seeded(seed, "hmac key", hashSize);

    const std::string spun = iterated(hasher, passwordSalt, password, spinCount);
    // Each value gets its own key from the same slow password hash through a different block key,
    // while the IV is the password salt each time. The block keys contain no zero byte, so passing
    // them as plain literals keeps all eight bytes.
    const auto lock = [&](std::string_view blockKey, const std::string& value) {
        return encrypt(Chaining::Cbc, fitted(hasher.digest(spun, blockKey), keyBytes), passwordSalt, value);
    };
    const std::string encryptedInput = lock("\xFE\xA7\xD2\x76\x3B\x4B\x9E\x79", verifierInput);
    const std::string encryptedValue = lock("\xD7\xAA\x0F\x6D\x30\x61\x34\x4E", hasher.digest(verifierInput));
    const std::string encryptedKey = lock("\x14\x6E\x0B\xE7\xAB\xAC\xD0\xD6", secret);

    std::string stream = le64(package.size());
    // Segments of 4096 bytes are chained separately, each with an IV made from its number, so one
    // can be decrypted without those before it. A package of 5000 bytes gives segments of 4096 and
    // 912 bytes, the last one padded from 904.
    for (std::size_t at = 0, segment = 0; at < package.size(); at += 4096, ++segment) {
        const std::string iv = fitted(hasher.digest(dataSalt, le32(static_cast<std::uint32_t>(segment))), 16);
        stream += encrypt(Chaining::Cbc, secret, iv, package.substr(at, 4096));
    }
    const auto dataLock = [&](std::string_view blockKey, const std::string& value) {
        return encrypt(Chaining::Cbc, secret, fitted(hasher.digest(dataSalt, blockKey), 16), value);
    };
    const std::string encryptedHmacKey = dataLock("\x5F\xB2\xAD\x01\x0C\xB9\xE1\xF6", hmacKey);
    // The HMAC covers the length prefix and the ciphertext with its padding, so it can be computed
    // only once `stream` is complete.
    const std::string encryptedHmacValue =
        dataLock("\xA0\x67\x7F\x02\xB2\x2C\x84\x33", spreadsheet::crypto::hmac(hashAlgorithm, hmacKey, stream));

    const char* hashName = hashAlgorithm == HashAlgorithm::Sha1     ? "SHA1"
                           : hashAlgorithm == HashAlgorithm::Sha256 ? "SHA256"
                           : hashAlgorithm == HashAlgorithm::Sha384 ? "SHA384"
                                                                    : "SHA512";
    // Used for both the package key and the password key, since both work with the same cipher,
    // key size and hash; only their salts differ.
    const std::string common = "saltSize=\"16\" blockSize=\"16\" keyBits=\"" + std::to_string(keyBits) + "\" hashSize=\"" +
                               std::to_string(hashSize) + "\" cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" " +
                               "hashAlgorithm=\"" + hashName + "\" ";
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
        "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
        "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\" "
        "xmlns:c=\"http://schemas.microsoft.com/office/2006/keyEncryptor/certificate\">"
        "<keyData " + common + "saltValue=\"" + base64Encoded(dataSalt) + "\"/>"
        "<dataIntegrity encryptedHmacKey=\"" + base64Encoded(encryptedHmacKey) + "\" encryptedHmacValue=\"" +
        base64Encoded(encryptedHmacValue) + "\"/>"
        "<keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
        "<p:encryptedKey spinCount=\"" + std::to_string(spinCount) + "\" " + common + "saltValue=\"" +
        base64Encoded(passwordSalt) + "\" encryptedVerifierHashInput=\"" + base64Encoded(encryptedInput) +
        "\" encryptedVerifierHashValue=\"" + base64Encoded(encryptedValue) + "\" encryptedKeyValue=\"" +
        base64Encoded(encryptedKey) + "\"/></keyEncryptor></keyEncryptors></encryption>";
    // The length 8 is needed because the binary prefix contains zero bytes; the XML follows it
    // directly.
    return {std::string("\x04\x00\x04\x00\x40\x00\x00\x00", 8) + xml, stream};
}

// Takes the pair of either scheme in its order, description first. A package stream below 4096
// bytes ends up in the mini stream, a longer one in sectors of its own.
std::string encryptedWorkbook(const std::pair<std::string, std::string>& streams) {
    return buildCompoundFile({{u"EncryptionInfo", streams.first}, {u"EncryptedPackage", streams.second}});
}

}  // namespace testsupport
