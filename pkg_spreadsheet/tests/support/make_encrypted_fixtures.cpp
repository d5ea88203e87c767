// Writes the encrypted workbook fixtures from the plain one beside them, and with SEEDS_DIR the
// decode-bytes fuzz target's seeds of both kinds (the agile one with a spin count of 10, so that
// the fuzzer spends its time past the key derivation):
//   make_encrypted_fixtures FIXTURES_DIR [SEEDS_DIR]
// They are committed; this keeps how they were made repeatable (the same bytes each time).
#include <cstdio>
#include <string>

#include "support/encrypted_writer.hpp"
#include "support/test_files.hpp"

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_encrypted_fixtures FIXTURES_DIR [SEEDS_DIR]\n");
        return 2;
    }
    const std::string xlsx = std::string(argv[1]) + "/xlsx/";
    const std::string package = testsupport::readFile(xlsx + "libreoffice_briefing.xlsx");
    using spreadsheet::crypto::HashAlgorithm;
    testsupport::writeFile(xlsx + "encrypted_standard_default_password.xlsx",
                           testsupport::encryptedWorkbook(testsupport::standardEncryption(package, u"VelvetSweatshop")));
    testsupport::writeFile(xlsx + "encrypted_agile_default_password.xlsx",
                           testsupport::encryptedWorkbook(testsupport::agileEncryption(package, u"VelvetSweatshop")));
    testsupport::writeFile(xlsx + "encrypted_real_password.xlsx",
                           testsupport::encryptedWorkbook(testsupport::agileEncryption(package, u"geheim")));
    if (argc == 3) {
        const std::string seeds = std::string(argv[2]) + "/fuzz_decode_bytes/";
        testsupport::writeFile(seeds + "encrypted_standard",
                               testsupport::encryptedWorkbook(testsupport::standardEncryption(package, u"VelvetSweatshop")));
        testsupport::writeFile(seeds + "encrypted_agile",
                               testsupport::encryptedWorkbook(testsupport::agileEncryption(
                                   package, u"VelvetSweatshop", HashAlgorithm::Sha512, 256, 10)));
    }
    return 0;
}
