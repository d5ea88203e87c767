#pragma once
// Writes workbooks as Excel encrypts them, for tests and fixtures: the ZIP package encrypted
// with a password (the standard kind: AES-ECB under a SHA-1 key; the agile kind: AES-CBC in
// 4096-byte segments under a key kept in an XML description, with its data-integrity HMAC),
// in a compound file beside its "EncryptionInfo". Salts and keys come from `seed`, so a
// fixture written twice is the same file.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "encrypted/crypto.hpp"

namespace testsupport {

struct CompoundStream {
    std::u16string name;
    std::string bytes;
};

// A compound file holding the streams at its root, of version 3 (512-byte sectors) or 4
// (4096-byte sectors); streams below 4096 bytes go into the mini stream, as the format has it.
std::string buildCompoundFile(const std::vector<CompoundStream>& streams, int version = 3);

// The EncryptionInfo and EncryptedPackage streams of `package`.
std::pair<std::string, std::string> standardEncryption(const std::string& package, std::u16string_view password,
                                                       int keyBits = 128, std::string_view seed = "standard");
std::pair<std::string, std::string> agileEncryption(
    const std::string& package, std::u16string_view password,
    spreadsheet::crypto::HashAlgorithm hash = spreadsheet::crypto::HashAlgorithm::Sha512, int keyBits = 256,
    std::uint32_t spinCount = 100'000, std::string_view seed = "agile");

// The whole encrypted workbook: both streams in a compound file.
std::string encryptedWorkbook(const std::pair<std::string, std::string>& streams);

std::string base64Encoded(std::string_view bytes);

}  // namespace testsupport
