/*
 * Wraps OpenSSL's digest, AES and HMAC calls in functions that work on byte views and turn a
 * failed call into a GeneralException. Both AES entry points run the same in-place routine and
 * differ only in direction; the cipher follows from the chaining mode and the key's length. A
 * Hasher keeps one context for its lifetime and starts it afresh for each digest, so nothing
 * carries over from one digest to the next.
 */
#include "encrypted/crypto.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <climits>

#include "pkg_core/errors.hpp"

namespace spreadsheet::crypto {
namespace {

const EVP_MD* digestOf(HashAlgorithm algorithm) {
    switch (algorithm) {
    case HashAlgorithm::Sha1: return EVP_sha1();
    case HashAlgorithm::Sha256: return EVP_sha256();
    case HashAlgorithm::Sha384: return EVP_sha384();
    case HashAlgorithm::Sha512: return EVP_sha512();
    }
    // Reached only by a value outside the four enumerators, as each named case returns.
    return EVP_sha1();
}

[[noreturn]] void fail(const char* what) {
    throw core::GeneralException(std::string("The crypto library failed to ") + what);
}

const EVP_CIPHER* cipherOf(Chaining chaining, std::size_t keySize) {
    const bool ecb = chaining == Chaining::Ecb;
    switch (keySize) {
    case 16: return ecb ? EVP_aes_128_ecb() : EVP_aes_128_cbc();
    case 24: return ecb ? EVP_aes_192_ecb() : EVP_aes_192_cbc();
    case 32: return ecb ? EVP_aes_256_ecb() : EVP_aes_256_cbc();
    default: fail("use an AES key of that size");
    }
}

// Frees the context on every way out of aes, the throws of fail included; EVP_CIPHER_CTX_free
// accepts null, so a failed allocation needs no special case.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

void aes(bool encrypt, Chaining chaining, std::string_view key, std::string_view iv, char* data, std::size_t size) {
    if (size == 0) return;
    // OpenSSL gets the IV as a bare pointer and reads 16 bytes from it, so its length has to be
    // checked here.
    if (size % 16 != 0 || (chaining == Chaining::Cbc && iv.size() != 16)) fail("take bytes that are no whole AES blocks");
    CipherContext context;
    if (!context.ctx) fail("make a cipher context");
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    const auto* ivBytes = chaining == Chaining::Cbc ? reinterpret_cast<const unsigned char*>(iv.data()) : nullptr;
    // The cipher is picked by the key's own length, so OpenSSL reads just the bytes the key has.
    // With padding left on, decryption would hold back the last block and the count check below
    // would fail.
    if (EVP_CipherInit_ex(context.ctx, cipherOf(chaining, key.size()), nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.ctx, 0) != 1)
        fail("start AES");
    auto* bytes = reinterpret_cast<unsigned char*>(data);
    // In pieces that an int can count.
    constexpr std::size_t kPiece = std::size_t{1} << 30;
    // A full piece is a multiple of 16, so no block is split, and the context carries the CBC
    // chain from one piece to the next.
    for (std::size_t done = 0; done < size;) {
        const std::size_t piece = std::min(kPiece, size - done);
        int out = 0;
        if (EVP_CipherUpdate(context.ctx, bytes + done, &out, bytes + done, static_cast<int>(piece)) != 1 ||
            static_cast<std::size_t>(out) != piece)
            fail("run AES");
        done += piece;
    }
}

}  // namespace

std::size_t digestSize(HashAlgorithm algorithm) { return static_cast<std::size_t>(EVP_MD_get_size(digestOf(algorithm))); }

struct Hasher::Context {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    const EVP_MD* md = nullptr;
    ~Context() { EVP_MD_CTX_free(ctx); }
};

Hasher::Hasher(HashAlgorithm algorithm) : _context(std::make_unique<Context>()), _size(digestSize(algorithm)) {
    if (!_context->ctx) fail("make a digest context");
    _context->md = digestOf(algorithm);
}

// Defined here because unique_ptr can delete a Context only where that type is complete.
Hasher::~Hasher() = default;

// Both inputs are taken in before EVP_DigestFinal_ex writes the result, which is why `out` may
// overlap them.
void Hasher::digest(std::string_view a, std::string_view b, unsigned char* out) {
    unsigned int length = 0;
    if (EVP_DigestInit_ex(_context->ctx, _context->md, nullptr) != 1 ||
        EVP_DigestUpdate(_context->ctx, a.data(), a.size()) != 1 ||
        EVP_DigestUpdate(_context->ctx, b.data(), b.size()) != 1 || EVP_DigestFinal_ex(_context->ctx, out, &length) != 1)
        fail("hash");
}

std::string Hasher::digest(std::string_view a, std::string_view b) {
    std::string out(_size, '\0');
    digest(a, b, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

void aesDecrypt(Chaining chaining, std::string_view key, std::string_view iv, char* data, std::size_t size) {
    aes(false, chaining, key, iv, data, size);
}

void aesEncrypt(Chaining chaining, std::string_view key, std::string_view iv, char* data, std::size_t size) {
    aes(true, chaining, key, iv, data, size);
}

std::string hmac(HashAlgorithm algorithm, std::string_view key, std::string_view data) {
    std::string out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    // HMAC takes the key length as an int, so a longer key is turned away before the cast.
    if (key.size() > INT_MAX ||
        !HMAC(digestOf(algorithm), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(),
              reinterpret_cast<unsigned char*>(out.data()), &length))
        fail("compute an HMAC");
    out.resize(length);
    return out;
}

}  // namespace spreadsheet::crypto
