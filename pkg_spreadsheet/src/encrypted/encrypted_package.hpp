#pragma once
// A workbook that Excel encrypted: a compound file whose "EncryptionInfo" stream describes the
// encryption and whose "EncryptedPackage" stream holds the ZIP package, encrypted with AES
// (the standard kind: one key, ECB; the agile kind: a key kept under a password-derived key,
// CBC in 4096-byte segments). Only the format's default password is tried, so only workbooks
// that their office program opens without asking are read.
#include <string>
#include <string_view>

#include "pkg_spreadsheet/settings.hpp"

namespace spreadsheet {

// The decrypted package of the compound file `bytes` (taken over, and freed before the package
// is decrypted). Fails with
// - UnsupportedError("Spreadsheet format unsupported", EncryptedWorkbook) when the password does
//   not open it or its encryption is of another kind (RC4, certificates, other ciphers);
// - FormatError(DamagedPackage) when the compound file or its encryption description cannot be
//   read, or the package is shorter than it states;
// - GeneralException(LimitExceeded) for a spin count or a description beyond the limits.
std::string decryptedPackage(std::string bytes,
                             std::u16string_view password = settings::kDefaultWorkbookPassword);

}  // namespace spreadsheet
