#pragma once
// The few primitives an encrypted workbook needs (hashes, AES, HMAC), over the platform's crypto
// library. Failures of the library itself are GeneralExceptions; wrong keys are no failure here:
// AES without padding decrypts any bytes, and callers check what comes out.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace spreadsheet::crypto {

enum class HashAlgorithm { Sha1, Sha256, Sha384, Sha512 };

// Bytes of a digest of the algorithm.
std::size_t digestSize(HashAlgorithm algorithm);

// One digest context, reused for many digests (a key derivation takes hundreds of thousands).
class Hasher {
public:
    explicit Hasher(HashAlgorithm algorithm);
    ~Hasher();
    Hasher(const Hasher&) = delete;
    Hasher& operator=(const Hasher&) = delete;

    std::size_t size() const { return _size; }
    // The digest of `a` followed by `b` into `out` (size() bytes); `out` may overlap either input.
    void digest(std::string_view a, std::string_view b, unsigned char* out);
    std::string digest(std::string_view a, std::string_view b = {});

private:
    struct Context;
    std::unique_ptr<Context> _context;
    std::size_t _size;
};

enum class Chaining { Ecb, Cbc };

// AES with a key of 16, 24 or 32 bytes over whole blocks, in place, without padding; `iv` is the
// 16-byte start of a CBC chain (unused for ECB). `size` must be a multiple of 16.
void aesDecrypt(Chaining chaining, std::string_view key, std::string_view iv, char* data, std::size_t size);
void aesEncrypt(Chaining chaining, std::string_view key, std::string_view iv, char* data, std::size_t size);

std::string hmac(HashAlgorithm algorithm, std::string_view key, std::string_view data);

}  // namespace spreadsheet::crypto
