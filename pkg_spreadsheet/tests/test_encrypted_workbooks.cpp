// Workbooks that Excel encrypted: read when the format's default password opens them, refused
// as password-protected when it does not, and refused as damaged when the compound file or the
// description of the encryption cannot be read. The workbooks are written by the test support's
// encrypting writer; the committed fixtures were written by it too and checked to open in
// LibreOffice without a password.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "encrypted/compound_file_reader.hpp"
#include "encrypted/encrypted_package.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"
#include "support/encrypted_writer.hpp"
#include "support/test_files.hpp"
#include "support/zip_builder.hpp"

using spreadsheet::crypto::HashAlgorithm;
using testsupport::agileEncryption;
using testsupport::encryptedWorkbook;
using testsupport::standardEncryption;

namespace {

const std::string kFixtures = std::string(FIXTURES_DIR) + "/xlsx/";
constexpr std::u16string_view kDefault = u"VelvetSweatshop";

std::string plainPackage() { return testsupport::readFile(kFixtures + "libreoffice_briefing.xlsx"); }

// Every sheet of the file as the library reads it, as text.
std::string sheetsOf(const std::string& bytes, const std::string& name = "book.xlsx") {
    const std::string path = testsupport::makeTempFolder("encrypted") + "/" + name;
    testsupport::writeFile(path, bytes);
    spreadsheet::Spreadsheet book(path);
    book.readSync();
    std::string out;
    for (const auto& [sheetName, sheet] : book.sheets()) out += sheetName + ": " + sheet.toString() + "\n";
    return out;
}

// The reason the file is refused with, or Unspecified when it is read.
core::Reason refusal(const std::string& bytes) {
    try {
        sheetsOf(bytes);
    } catch (const core::Error& e) {
        return e.reason();
    }
    return core::Reason::Unspecified;
}

TEST(EncryptedWorkbooks, FixturesWithTheDefaultPasswordReadAsThePlainWorkbook) {
    const std::string plain = sheetsOf(plainPackage());
    ASSERT_NE(plain.find("Klant A"), std::string::npos) << plain;
    for (const char* name : {"encrypted_standard_default_password.xlsx", "encrypted_agile_default_password.xlsx"})
        EXPECT_EQ(sheetsOf(testsupport::readFile(kFixtures + name)), plain) << name;
    EXPECT_EQ(refusal(testsupport::readFile(kFixtures + "encrypted_real_password.xlsx")),
              core::Reason::EncryptedWorkbook);
}

// Each kind of encryption Excel and other writers use, with the default password and another.
TEST(EncryptedWorkbooks, EveryCipherAndHashOpensWithTheDefaultPasswordOnly) {
    struct Case {
        const char* name;
        bool agile;
        int keyBits;
        HashAlgorithm hash = HashAlgorithm::Sha1;
    };
    const std::string package = plainPackage();
    const std::string plain = sheetsOf(package);
    for (const Case& c : {Case{"standard AES-128", false, 128}, Case{"standard AES-192", false, 192},
                          Case{"standard AES-256", false, 256}, Case{"agile AES-128 SHA-1", true, 128},
                          Case{"agile AES-256 SHA-1", true, 256}, Case{"agile AES-128 SHA-256", true, 128, HashAlgorithm::Sha256},
                          Case{"agile AES-192 SHA-384", true, 192, HashAlgorithm::Sha384},
                          Case{"agile AES-256 SHA-512", true, 256, HashAlgorithm::Sha512}}) {
        const auto encrypt = [&](std::u16string_view password) {
            return encryptedWorkbook(c.agile ? agileEncryption(package, password, c.hash, c.keyBits, 1000)
                                             : standardEncryption(package, password, c.keyBits));
        };
        EXPECT_EQ(sheetsOf(encrypt(kDefault)), plain) << c.name;
        EXPECT_EQ(refusal(encrypt(u"velvetsweatshop")), core::Reason::EncryptedWorkbook) << c.name;
    }
}

// A package below 4096 bytes lies in the compound file's mini stream and in one segment; one
// of exactly a segment ends on its boundary.
TEST(EncryptedWorkbooks, PackagesOfEverySizeDecrypt) {
    const std::string small = testsupport::buildZip(
        {{"xl/workbook.xml",
          "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet "
          "name=\"Blad1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
          "Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
          "Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml",
          "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">"
          "<c r=\"A1\" t=\"inlineStr\"><is><t>klein</t></is></c></row></sheetData></worksheet>"}});
    ASSERT_LT(small.size(), 4096u);
    // A ZIP comment fills a package to exactly 4096 bytes; the end record states its length.
    std::string whole = small;
    whole.resize(whole.size() - 2);
    const std::size_t comment = 4096 - whole.size() - 2;
    whole += {static_cast<char>(comment & 0xFF), static_cast<char>(comment >> 8)};
    whole += std::string(comment, ' ');
    ASSERT_EQ(whole.size(), 4096u);
    for (const std::string& package : {small, whole}) {
        const std::string plain = sheetsOf(package);
        EXPECT_NE(plain.find("klein"), std::string::npos);
        EXPECT_EQ(sheetsOf(encryptedWorkbook(agileEncryption(package, kDefault, HashAlgorithm::Sha512, 256, 10))), plain);
        EXPECT_EQ(sheetsOf(encryptedWorkbook(standardEncryption(package, kDefault))), plain);
    }
}

// ---- damaged and refused files -------------------------------------------------------------------

std::string patched(std::string bytes, std::size_t at, std::string_view with) {
    bytes.replace(at, with.size(), with);
    return bytes;
}

std::string replacedText(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string le32(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

TEST(EncryptedWorkbooks, DamageAndOtherEncryptionAreToldApart) {
    const std::string package = plainPackage();
    const auto agile = agileEncryption(package, kDefault, HashAlgorithm::Sha512, 256, 10);
    const auto standard = standardEncryption(package, kDefault);
    const std::string file = encryptedWorkbook(agile);
    // The writer's layout: header, directory (sector 0), mini table (1), mini stream (2...),
    // then the package's sectors and the allocation table last.
    const std::size_t fatAt = file.size() - 512;
    using R = core::Reason;
    struct Case {
        const char* name;
        std::string bytes;
        R reason;
    };
    const std::vector<Case> cases{
        {"cut after the directory", file.substr(0, 1100), R::DamagedPackage},
        {"cut before the package's last sector", file.substr(0, fatAt - 1024) + file.substr(fatAt), R::DamagedPackage},
        {"no byte order mark", patched(file, 0x1C, "\xFF\xFF"), R::DamagedPackage},
        {"sectors of 1 KB", patched(file, 0x1E, "\x0A\x00"), R::DamagedPackage},
        {"allocation table beyond the file", patched(file, 0x4C, le32(100000)), R::DamagedPackage},
        {"directory chain loops", patched(file, fatAt, le32(0)), R::DamagedPackage},
        {"directory tree loops", patched(file, 512 + 128 + 0x44, le32(1)), R::DamagedPackage},
        {"package states more than it holds",
         encryptedWorkbook({agile.first, le32(1 << 20) + le32(0) + agile.second.substr(8)}), R::DamagedPackage},
        {"package stream states more than the file",
         patched(file, 512 + 2 * 128 + 0x78, le32(1 << 30)), R::DamagedPackage},
        {"description is no XML", encryptedWorkbook({agile.first.substr(0, 200), agile.second}), R::DamagedPackage},
        {"salt is no base64",
         encryptedWorkbook({replacedText(agile.first, "saltValue=\"", "saltValue=\"*"), agile.second}), R::DamagedPackage},
        {"no EncryptionInfo", testsupport::buildCompoundFile({{u"EncryptedPackage", agile.second}}), R::EncryptedWorkbook},
        {"RC4", encryptedWorkbook({patched(standard.first, 4, le32(0x04)), standard.second}), R::EncryptedWorkbook},
        {"extensible kind", encryptedWorkbook({patched(standard.first, 0, std::string("\x04\x00\x03\x00", 4)), standard.second}),
         R::EncryptedWorkbook},
        {"certificate only",
         encryptedWorkbook({replacedText(agile.first, "keyEncryptor/password\">", "keyEncryptor/certificate\">"), agile.second}),
         R::EncryptedWorkbook},
        {"another cipher",
         encryptedWorkbook({replacedText(agile.first, "cipherAlgorithm=\"AES\"", "cipherAlgorithm=\"DES\""), agile.second}),
         R::EncryptedWorkbook},
        {"spin count beyond the limit",
         encryptedWorkbook({replacedText(agile.first, "spinCount=\"10\"", "spinCount=\"10000001\""), agile.second}),
         R::LimitExceeded},
        {"spin count beyond any integer",
         encryptedWorkbook({replacedText(agile.first, "spinCount=\"10\"", "spinCount=\"99999999999999999999999\""),
                            agile.second}),
         R::LimitExceeded},
    };
    for (const Case& c : cases) {
        try {
            sheetsOf(c.bytes);
            ADD_FAILURE() << c.name << " was read";
        } catch (const core::Error& e) {
            EXPECT_EQ(e.reason(), c.reason) << c.name << ": " << e.what();
            if (c.reason == R::DamagedPackage) {
                EXPECT_EQ(e.kind(), core::ErrorKind::Format) << c.name;
                EXPECT_TRUE(e.message().starts_with("Damaged compound file: ")) << e.message();
            }
            if (c.reason == R::EncryptedWorkbook) {
                EXPECT_EQ(e.message(), spreadsheet::messages::kFormatUnsupported) << c.name;
            }
            if (c.reason == R::LimitExceeded) {
                EXPECT_EQ(e.limit(), "kMaxSpinCount");
                EXPECT_EQ(e.amount(), 10'000'001) << c.name;
            }
        }
    }
}

// The reader takes streams from the mini stream and from sectors, whole, and finds them by name
// in any letter case.
TEST(CompoundFileReader, ReadsStreamsOnBothSidesOfTheMiniStreamCutoff) {
    std::vector<testsupport::CompoundStream> streams;
    for (const std::size_t size : {0, 1, 63, 64, 65, 4095, 4096, 5000}) {
        const std::string digits = std::to_string(size);
        streams.push_back({u"s" + std::u16string(digits.begin(), digits.end()),
                           std::string(size, static_cast<char>('a' + size % 26))});
    }
    for (const int version : {3, 4}) {
        const std::string bytes = testsupport::buildCompoundFile(streams, version);
        const spreadsheet::CompoundFileReader reader(bytes);
        for (const auto& s : streams) {
            // Compared as a whole, printed by its size only.
            EXPECT_TRUE(reader.rootStream(s.name) == s.bytes) << "version " << version << ", " << s.bytes.size();
            EXPECT_EQ(reader.rootStreamSize(s.name), s.bytes.size());
        }
        EXPECT_TRUE(reader.rootStream(u"S4096") == std::string(4096, 'a' + 4096 % 26));
        EXPECT_FALSE(reader.rootStream(u"s2").has_value());
    }
    // Past 109 allocation sectors (7 MiB of 512-byte sectors) the rest are listed in a chain of
    // extension sectors.
    std::string large(8 << 20, '\0');
    for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>(i * 7 / 512);
    const std::string bytes = testsupport::buildCompoundFile({{u"EncryptedPackage", large}});
    EXPECT_TRUE(spreadsheet::CompoundFileReader(bytes).rootStream(u"EncryptedPackage") == large);
    // A version 4 file with the encrypted package in it reads as the workbook.
    const std::string package = plainPackage();
    const auto encrypted = agileEncryption(package, kDefault, HashAlgorithm::Sha512, 256, 10);
    EXPECT_EQ(sheetsOf(testsupport::buildCompoundFile(
                  {{u"EncryptionInfo", encrypted.first}, {u"EncryptedPackage", encrypted.second}}, 4)),
              sheetsOf(package));
}

}  // namespace
