#pragma once
// Files in Microsoft's compound file format are no ZIP package, but two kinds of them are what
// users mistake for workbooks: an encrypted workbook (Excel keeps the encrypted package in a
// compound file) and the binary Excel format of before 2007 under a new extension. An encrypted
// one is decrypted when the default password opens it (encrypted/encrypted_package.hpp); the
// rest are refused, and telling them apart lets the user hear what to do about it.
#include <string_view>

#include "pkg_core/errors.hpp"

namespace spreadsheet {

inline constexpr std::string_view kCompoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// True when the bytes begin as a compound file does.
inline bool isCompoundFile(std::string_view head) { return head.starts_with(kCompoundFileSignature); }

// Why bytes that open as no package are refused: EncryptedWorkbook or LegacyExcelWorkbook when
// they are a compound file holding such streams, NotAWorkbook otherwise.
inline core::Reason compoundFileReason(std::string_view bytes) {
    if (!isCompoundFile(bytes)) return core::Reason::NotAWorkbook;
    // Directory entries name their streams in UTF-16LE, ending with a zero character.
    const auto holdsStream = [&](std::u16string_view name) {
        std::string pattern;
        for (const char16_t c : name) {
            pattern += static_cast<char>(c & 0xFF);
            pattern += static_cast<char>(c >> 8);
        }
        pattern.append(2, '\0');
        return bytes.find(pattern) != std::string_view::npos;
    };
    if (holdsStream(u"EncryptedPackage")) return core::Reason::EncryptedWorkbook;
    if (holdsStream(u"Workbook") || holdsStream(u"Book")) return core::Reason::LegacyExcelWorkbook;
    return core::Reason::NotAWorkbook;
}

}  // namespace spreadsheet
