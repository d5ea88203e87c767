/*
 * Takes the two encryption streams out of a compound file and returns the decrypted package. The
 * version numbers at the front of the description choose between the standard and the agile path.
 * Both paths parse the description, check the package's stated size, derive a key from the
 * password and test it against an encrypted verifier; only then do they decrypt the package in its
 * own buffer and strip the size in front. A password that does not fit and a kind that is not
 * handled end in refuse(), bytes that do not read in damaged(), and values beyond a limit in a
 * limit error.
 */
#include "encrypted/encrypted_package.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "encrypted/compound_file_reader.hpp"
#include "encrypted/crypto.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/limit_error.hpp"
#include "xml/pull_reader.hpp"

namespace spreadsheet {
namespace {

constexpr std::u16string_view kInfoStream = u"EncryptionInfo";
constexpr std::u16string_view kPackageStream = u"EncryptedPackage";
constexpr std::size_t kBlock = 16;
// The segment's number goes into its IV, so with another length every segment after the first
// would start its chain wrongly.
constexpr std::size_t kSegment = 4096;

[[noreturn]] void refuse() {
    throw core::UnsupportedError(std::string(messages::kFormatUnsupported), {core::Reason::EncryptedWorkbook});
}

// The stream name is narrowed character by character, which keeps it intact because the names used
// here are ASCII; an empty name leaves the part empty.
[[noreturn]] void damaged(const std::string& what, std::u16string_view stream) {
    throw core::FormatError(messages::damagedCompoundFile(what),
                            {.reason = core::Reason::DamagedPackage, .part = std::string(stream.begin(), stream.end())});
}

// Little-endian, built from the highest byte down: 10 00 00 00 gives 16. The caller must have
// checked that four bytes are there at `at`. The cast to unsigned char keeps bytes from 0x80 up
// from being sign-extended.
std::uint32_t u32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Lowest byte first whatever the host's byte order: 258 gives 02 01 00 00.
std::string le32(std::uint32_t value) {
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(value >> (8 * i));
    return out;
}

// Two bytes for each code unit, low byte first and without a terminator: "A" gives 41 00. The hash
// is taken over exactly these bytes.
std::string utf16le(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) out += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    return out;
}

// H(salt + password), then `spinCount` rounds of H(round + previous): the part of the key
// derivation that both kinds share and that costs the time.
std::string iteratedHash(crypto::Hasher& hasher, std::string_view salt, std::u16string_view password,
                         std::uint32_t spinCount) {
    std::string hash = hasher.digest(salt, utf16le(password));
    auto* out = reinterpret_cast<unsigned char*>(hash.data());
    // Each round writes its digest over the one it has just read, so the loop needs no second
    // buffer. The round number comes before the hash; a spin count of 0 leaves the first hash as
    // it is.
    for (std::uint32_t round = 0; round < spinCount; ++round) hasher.digest(le32(round), hash, out);
    return hash;
}

// A hash cut or filled with 0x36 to `size` bytes, as the agile kind makes keys and IVs.
std::string fitted(std::string bytes, std::size_t size) {
    // For a 32-byte key, a 20-byte SHA-1 digest gets twelve bytes of 0x36 added, while a 64-byte
    // SHA-512 digest loses its second half.
    bytes.resize(size, '\x36');
    return bytes;
}

// Skips white space and gives nullopt for a foreign character, for data after a '=', for more than
// two '=' and for a single character left over. Missing padding is accepted: "TWE" and "TWE=" both
// give "Ma". Empty text gives an empty vector, not nullopt, so callers test for that themselves.
std::optional<std::vector<unsigned char>> base64(std::string_view text) {
    std::vector<unsigned char> out;
    std::uint32_t bits = 0;
    int count = 0;
    std::size_t padding = 0;
    for (const char c : text) {
        int value = -1;
        if (c >= 'A' && c <= 'Z') value = c - 'A';
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 26;
        else if (c >= '0' && c <= '9') value = c - '0' + 52;
        else if (c == '+') value = 62;
        else if (c == '/') value = 63;
        else if (c == '=') {
            ++padding;
            continue;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        if (value < 0 || padding > 0) return std::nullopt;
        bits = bits << 6 | static_cast<std::uint32_t>(value);
        if (++count == 4) {
            out.push_back(static_cast<unsigned char>(bits >> 16));
            out.push_back(static_cast<unsigned char>(bits >> 8));
            out.push_back(static_cast<unsigned char>(bits));
            bits = 0;
            count = 0;
        }
    }
    // A single character left over holds six bits, too few for a byte. Two hold 12 bits, of which
    // the lowest 4 are dropped; three hold 18, of which the lowest 2 are dropped.
    if (count == 1 || padding > 2) return std::nullopt;
    if (count == 2) out.push_back(static_cast<unsigned char>(bits >> 4));
    if (count == 3) {
        out.push_back(static_cast<unsigned char>(bits >> 10));
        out.push_back(static_cast<unsigned char>(bits >> 2));
    }
    return out;
}

// ---- the package ---------------------------------------------------------------------------

// The stated size of the package at the start of its stream, checked against the bytes that
// follow: `blocks` rounds the size up to whole AES blocks, which must all be there.
std::uint64_t statedPackageSize(std::string_view stream) {
    if (stream.size() < 8) damaged("the encrypted package has no size", kPackageStream);
    // The upper half is widened before the shift, as a 32-bit value cannot be shifted by 32.
    const std::uint64_t size = u32(stream, 0) | std::uint64_t{u32(stream, 4)} << 32;
    const std::uint64_t data = stream.size() - 8;
    // With 4,100 bytes of data, whole blocks reach to 4,096: a size of 4,096 passes and 4,097 is
    // damage. As the bound is a multiple of 16, the size rounded up to blocks also stays inside
    // the stream, which both decryption paths rely on.
    if (size > data - data % kBlock)
        damaged("the encrypted package states " + std::to_string(size) + " bytes but holds " + std::to_string(data),
                kPackageStream);
    return size;
}

// Drops the size in front and the padding behind.
std::string unwrapped(std::string stream, std::uint64_t size) {
    // Source and target overlap, hence memmove. The buffer must hold at least 8 + size bytes,
    // which statedPackageSize has made sure of. Shifting in place avoids a second copy of the
    // package.
    std::memmove(stream.data(), stream.data() + 8, size);
    stream.resize(size);
    return stream;
}

// ---- the standard kind ---------------------------------------------------------------------

struct StandardEncryption {
    std::size_t keyBytes = 16;
    std::string salt;
    std::string verifier;      // encrypted, 16 bytes
    std::string verifierHash;  // encrypted, 32 bytes
};

// The layout is fixed: flags at 4, header size at 8, the header from 12 and the verifier right
// behind it. Every length is checked before the fields it covers are read.
StandardEncryption standardEncryption(std::string_view info) {
    // Version, flags, header size, header, verifier.
    if (info.size() < 12) damaged("the encryption description ends early", kInfoStream);
    const std::uint32_t flags = u32(info, 4);
    constexpr std::uint32_t kCryptoApi = 0x04, kExternal = 0x10, kAes = 0x20;
    if ((flags & kExternal) || !(flags & kCryptoApi) || !(flags & kAes)) refuse();  // RC4, or a custom provider
    const std::uint32_t headerSize = u32(info, 8);
    // 32 bytes cover the header fields read below, the last of which ends at 20. The subtraction
    // cannot wrap, as at least 12 bytes are known to be there.
    if (headerSize < 32 || headerSize > info.size() - 12) damaged("the encryption header ends early", kInfoStream);
    const std::string_view header = info.substr(12, headerSize);
    const std::uint32_t algorithm = u32(header, 8), hash = u32(header, 12), keyBits = u32(header, 16);
    StandardEncryption e;
    switch (algorithm) {
    case 0:
    case 0x660E: e.keyBytes = 16; break;
    case 0x660F: e.keyBytes = 24; break;
    case 0x6610: e.keyBytes = 32; break;
    default: refuse();
    }
    // A zero leaves a field unstated; any other value has to agree. Algorithm 0x660F passes with
    // 192 key bits or 0 and is refused with 128.
    if ((keyBits != 0 && keyBits != e.keyBytes * 8) || (hash != 0 && hash != 0x8004)) refuse();
    const std::string_view verifier = info.substr(12 + headerSize);
    // Offsets in the verifier: salt size 0, salt 4, encrypted verifier 20, hash size 36, encrypted
    // hash 40, end 72. The hash size is 20 although 32 bytes are stored, because the encrypted
    // digest fills two whole AES blocks.
    if (verifier.size() < 4 + 16 + 16 + 4 + 32 || u32(verifier, 0) != 16 || u32(verifier, 36) != 20)
        damaged("the password verifier is not of AES with SHA-1", kInfoStream);
    e.salt = verifier.substr(4, 16);
    e.verifier = verifier.substr(20, 16);
    e.verifierHash = verifier.substr(40, 32);
    return e;
}

// The key of a password: 50,000 rounds of SHA-1, then the hash made as long as the key through
// the two pads that CryptoAPI's key derivation uses.
std::string standardKey(const StandardEncryption& e, std::u16string_view password) {
    crypto::Hasher sha1(crypto::HashAlgorithm::Sha1);
    // This last digest takes the number after the hash, whereas the rounds take it in front;
    // swapping them gives another key.
    const std::string hash = sha1.digest(iteratedHash(sha1, e.salt, password, 50'000), le32(0));
    // The 20 bytes of the digest change only the front of each pad; the other 44 keep the fill
    // byte.
    std::string inner(64, '\x36'), outer(64, '\x5C');
    for (std::size_t i = 0; i < hash.size(); ++i) {
        inner[i] = static_cast<char>(inner[i] ^ hash[i]);
        outer[i] = static_cast<char>(outer[i] ^ hash[i]);
    }
    // The two digests together give 40 bytes, enough for the longest key of 32. A 16-byte key
    // comes from the first digest alone.
    return (sha1.digest(inner) + sha1.digest(outer)).substr(0, e.keyBytes);
}

std::string decryptStandard(std::string_view info, std::string stream, std::u16string_view password) {
    const StandardEncryption e = standardEncryption(info);
    // Checked ahead of the key derivation, so a stream that is too short fails without the cost of
    // 50,000 rounds.
    const std::uint64_t size = statedPackageSize(stream);
    const std::string key = standardKey(e, password);
    std::string verifier = e.verifier, verifierHash = e.verifierHash;
    crypto::aesDecrypt(crypto::Chaining::Ecb, key, {}, verifier.data(), verifier.size());
    crypto::aesDecrypt(crypto::Chaining::Ecb, key, {}, verifierHash.data(), verifierHash.size());
    // The digest is 20 bytes long, so the last 12 of the 32 decrypted bytes are filler and stay
    // out of the comparison. A mismatch means that the password does not open the workbook.
    if (crypto::Hasher(crypto::HashAlgorithm::Sha1).digest(verifier) != verifierHash.substr(0, 20)) refuse();
    // The size in front is not encrypted, so decryption starts at byte 8. The length is rounded up
    // to whole blocks: 4,097 becomes 4,112.
    crypto::aesDecrypt(crypto::Chaining::Ecb, key, {}, stream.data() + 8, (size + kBlock - 1) / kBlock * kBlock);
    return unwrapped(std::move(stream), size);
}

// ---- the agile kind ------------------------------------------------------------------------

struct AgileParameters {
    crypto::HashAlgorithm hash = crypto::HashAlgorithm::Sha1;
    std::size_t keyBytes = 0;
    std::string salt;
};

// The package and the password's key may use different hashes, key lengths and salts, so each has
// its own parameters.
struct AgileEncryption {
    AgileParameters data;      // keyData: how the package is encrypted
    AgileParameters password;  // the password's key encryptor
    std::uint32_t spinCount = 0;
    // Once parsed, each is non-empty and a whole number of AES blocks long.
    std::string verifierInput, verifierValue, keyValue;  // encrypted
};

// The parameters shared by keyData and encryptedKey; a cipher or hash of another kind is
// refused, a value that does not read is damage.
AgileParameters agileParameters(const xml::PullReader& reader) {
    // Throws when the attribute is absent, so every attribute asked for through it is mandatory.
    const auto attribute = [&](std::string_view name) {
        const auto value = reader.attribute(name);
        if (!value) damaged("the encryption description lacks \"" + std::string(name) + "\"", kInfoStream);
        return *value;
    };
    const auto number = [&](std::string_view name) {
        const std::string_view text = attribute(name);
        std::uint64_t value = 0;
        // Nine digits at most, so the value stays below a billion and the sum cannot overflow.
        if (text.empty() || text.size() > 9 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            damaged("the encryption description's \"" + std::string(name) + "\" is no number", kInfoStream);
        for (const char c : text) value = value * 10 + static_cast<std::uint64_t>(c - '0');
        return value;
    };
    AgileParameters p;
    if (attribute("cipherAlgorithm") != "AES" || attribute("cipherChaining") != "ChainingModeCBC" ||
        number("blockSize") != kBlock)
        refuse();
    const std::string_view hash = attribute("hashAlgorithm");
    if (hash == "SHA1") p.hash = crypto::HashAlgorithm::Sha1;
    else if (hash == "SHA256") p.hash = crypto::HashAlgorithm::Sha256;
    else if (hash == "SHA384") p.hash = crypto::HashAlgorithm::Sha384;
    else if (hash == "SHA512") p.hash = crypto::HashAlgorithm::Sha512;
    else refuse();
    const std::uint64_t keyBits = number("keyBits");
    if (keyBits != 128 && keyBits != 192 && keyBits != 256) refuse();
    p.keyBytes = keyBits / 8;
    // The stated size must be that of the named hash: SHA512 has to come with 64.
    if (number("hashSize") != crypto::digestSize(p.hash)) damaged("the encryption description's hash size is not its hash's", kInfoStream);
    const auto salt = base64(attribute("saltValue"));
    // Empty text with a stated size of 0 would agree with itself, so an empty salt needs its own
    // test.
    if (!salt || salt->size() != number("saltSize") || salt->empty())
        damaged("the encryption description's salt does not read", kInfoStream);
    p.salt.assign(salt->begin(), salt->end());
    return p;
}

AgileEncryption agileEncryption(std::string_view info) {
    // The first eight bytes are the version and a field that must be 0x40; the XML text starts
    // right after them.
    if (info.size() < 8 || u32(info, 4) != 0x40) damaged("the encryption description is of no known layout", kInfoStream);
    // Drops a namespace prefix: "p:encryptedKey" gives "encryptedKey". Without a colon, find
    // returns npos, which wraps to 0 when 1 is added, so the name stays whole.
    const auto localName = [](std::string_view name) { return name.substr(name.find(':') + 1); };
    AgileEncryption e;
    bool haveData = false, havePassword = false;
    try {
        // Some writers fill the stream up with zeros after the text.
        std::string_view text = info.substr(8);
        while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
        if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        const std::string description(text);  // the reader reads from it as it goes
        xml::PullReader reader{description};
        std::string_view keyEncryptor;
        std::string keyEncryptorUri;
        for (xml::PullReader::Token token; (token = reader.next()) != xml::PullReader::Token::End;) {
            if (token != xml::PullReader::Token::StartElement) continue;
            const std::string_view name = localName(reader.name());
            // Only the first keyData counts; later ones are passed over.
            if (name == "keyData" && !haveData) {
                e.data = agileParameters(reader);
                haveData = true;
            } else if (name == "keyEncryptor") {
                // The encryptedKey arrives later as an element of its own, so the URI is kept
                // until then. An encryptor without a URI resets it to empty, so that the previous
                // one's does not carry over.
                keyEncryptorUri = std::string(reader.attribute("uri").value_or(""));
            } else if (name == "encryptedKey" && !havePassword &&
                       keyEncryptorUri == "http://schemas.microsoft.com/office/2006/keyEncryptor/password") {
                e.password = agileParameters(reader);
                const auto spin = reader.attribute("spinCount");
                if (!spin || spin->empty() ||
                    !std::all_of(spin->begin(), spin->end(), [](char c) { return c >= '0' && c <= '9'; }))
                    damaged("the encryption description's spin count is no number", kInfoStream);
                // Counted up to just past the limit: any longer number is beyond it as well.
                std::uint64_t spinCount = 0;
                // Capping after each digit keeps the product from overflowing however long the
                // text is. With a limit of 100, "2345" would run 2, 23, 101, 101.
                for (const char c : *spin)
                    spinCount = std::min<std::uint64_t>(spinCount * 10 + static_cast<std::uint64_t>(c - '0'),
                                                        static_cast<std::uint64_t>(limits::kMaxSpinCount.value) + 1);
                if (spinCount > static_cast<std::uint64_t>(limits::kMaxSpinCount.value))
                    throw limitError(messages::spinCountExceeded(limits::kMaxSpinCount.value, static_cast<std::int64_t>(spinCount)),
                                     limits::kMaxSpinCount, static_cast<std::int64_t>(spinCount));
                e.spinCount = static_cast<std::uint32_t>(spinCount);
                // A length that is no multiple of 16 is reported as damage here; left to the AES
                // routine, it would surface as a failure of the crypto library.
                const auto bytes = [&](std::string_view attribute) {
                    const auto value = reader.attribute(attribute);
                    const auto decoded = value ? base64(*value) : std::nullopt;
                    if (!decoded || decoded->empty() || decoded->size() % kBlock != 0)
                        damaged("the encryption description's \"" + std::string(attribute) + "\" does not read", kInfoStream);
                    return std::string(decoded->begin(), decoded->end());
                };
                e.verifierInput = bytes("encryptedVerifierHashInput");
                e.verifierValue = bytes("encryptedVerifierHashValue");
                e.keyValue = bytes("encryptedKeyValue");
                havePassword = true;
            }
        }
    } catch (const core::GeneralException&) {
        // Limit errors and refusals thrown inside the block must keep their type, so they are
        // caught ahead of the general handler. That one lets through what damaged() threw and
        // turns any other core error into damage of the description.
        throw;
    } catch (const core::UnsupportedError&) {
        throw;
    } catch (const core::Error& e) {
        if (e.reason() == core::Reason::DamagedPackage) throw;
        damaged("the encryption description is no XML: " + e.message(), kInfoStream);
    }
    if (!haveData) damaged("the encryption description has no \"keyData\"", kInfoStream);
    if (!havePassword) refuse();  // a key kept only for certificates
    return e;
}

std::string decryptAgile(std::string_view info, std::string stream, std::u16string_view password) {
    const AgileEncryption e = agileEncryption(info);
    const std::uint64_t size = statedPackageSize(stream);
    // The password's key opens three values, each under its own block key.
    crypto::Hasher hasher(e.password.hash);
    const std::string iterated = iteratedHash(hasher, e.password.salt, password, e.spinCount);
    // The key is the digest of the iterated hash and the block key, fitted to the key length. Each
    // value starts its own CBC chain from the password's salt, fitted to 16 bytes. `value` is a
    // copy, as it is decrypted in place.
    const auto open = [&](std::string_view blockKey, std::string value) {
        const std::string key = fitted(hasher.digest(iterated, blockKey), e.password.keyBytes);
        crypto::aesDecrypt(crypto::Chaining::Cbc, key, fitted(e.password.salt, kBlock), value.data(), value.size());
        return value;
    };
    // None of the block keys holds a zero byte, so a string_view made from the literal covers all
    // eight bytes.
    const std::string input = open("\xFE\xA7\xD2\x76\x3B\x4B\x9E\x79", e.verifierInput);
    const std::string value = open("\xD7\xAA\x0F\x6D\x30\x61\x34\x4E", e.verifierValue);
    const std::size_t hashSize = hasher.size();
    // Decrypted values are whole blocks and may end in filler, so both are cut before they are
    // compared: a 20-byte SHA-1 digest sits in 32 bytes. The lengths are tested first, so a value
    // that is too short is refused like a wrong password.
    if (input.size() < e.password.salt.size() || value.size() < hashSize ||
        hasher.digest(std::string_view(input).substr(0, e.password.salt.size())) != value.substr(0, hashSize))
        refuse();
    const std::string keyValue = open("\x14\x6E\x0B\xE7\xAB\xAC\xD0\xD6", e.keyValue);
    // The key may be followed by filler too: one of 24 bytes takes up 32.
    if (keyValue.size() < e.data.keyBytes) refuse();
    const std::string key = keyValue.substr(0, e.data.keyBytes);

    // The package in segments of 4096 bytes, each a CBC chain from H(salt + segment number).
    // The data-integrity HMAC is not checked: damage shows in the ZIP package, and LibreOffice
    // opens files whose HMAC other writers got wrong.
    crypto::Hasher dataHasher(e.data.hash);
    // A size of 5,000 rounds up to 5,008, which gives one segment of 4,096 bytes and one of 912. A
    // size of 0 skips the loop and returns an empty package.
    const std::uint64_t blocks = (size + kBlock - 1) / kBlock * kBlock;
    for (std::uint64_t at = 0, segment = 0; at < blocks; at += kSegment, ++segment) {
        // Takes the salt and hash of keyData, not those of the password. Numbering starts at 0,
        // and the digest is fitted to 16 bytes because the AES routine accepts no other IV length.
        const std::string iv = fitted(dataHasher.digest(e.data.salt, le32(static_cast<std::uint32_t>(segment))), kBlock);
        crypto::aesDecrypt(crypto::Chaining::Cbc, key, iv, stream.data() + 8 + at, std::min<std::uint64_t>(kSegment, blocks - at));
    }
    return unwrapped(std::move(stream), size);
}

}  // namespace

std::string decryptedPackage(std::string bytes, std::u16string_view password) {
    std::string info, stream;
    try {
        // The reader only views `bytes`, so it lives in this block and is gone before they are
        // freed below.
        const CompoundFileReader file(bytes);
        const auto infoSize = file.rootStreamSize(kInfoStream);
        // Asking for both sizes first means that the two streams can be dereferenced below without
        // another test.
        if (!infoSize || !file.rootStreamSize(kPackageStream)) refuse();  // the name is there, the stream is not
        // Tested on the stated size, before the stream is copied out.
        if (*infoSize > static_cast<std::uint64_t>(limits::kMaxEncryptionInfoBytes.value))
            throw limitError(messages::encryptionInfoBytesExceeded(limits::kMaxEncryptionInfoBytes.value, *infoSize),
                             limits::kMaxEncryptionInfoBytes, saturatedAmount(*infoSize), "EncryptionInfo");
        info = *file.rootStream(kInfoStream);
        stream = *file.rootStream(kPackageStream);
    } catch (const CompoundFileDamaged& e) {
        // The damage is in the container and belongs to neither stream, so no part is named.
        damaged(e.what(), {});
    }
    // Both streams are copies by now. Assigning a new string gives up the buffer, where clear()
    // would keep it allocated during decryption.
    bytes = std::string();
    if (info.size() < 4) damaged("the encryption description ends early", kInfoStream);
    // Two little-endian 16-bit numbers: 04 00 04 00 is version 4.4, the agile kind, and 03 00 02
    // 00 is 3.2, the standard kind. The major number alone does not decide, as 4.2 is standard
    // too.
    const unsigned major = static_cast<unsigned char>(info[0]) | static_cast<unsigned char>(info[1]) << 8;
    const unsigned minor = static_cast<unsigned char>(info[2]) | static_cast<unsigned char>(info[3]) << 8;
    if (minor == 2 && major >= 2 && major <= 4) return decryptStandard(info, std::move(stream), password);
    if (major == 4 && minor == 4) return decryptAgile(info, std::move(stream), password);
    refuse();  // RC4 and the extensible kind
}

}  // namespace spreadsheet
