// Writes the encrypted workbook fixtures from the plain one beside them:
//   make_encrypted_fixtures FIXTURES_DIR
// They are committed; this keeps how they were made repeatable (the same bytes each time).
#include <cstdio>
#include <string>

#include "support/encrypted_writer.hpp"
#include "support/test_files.hpp"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_encrypted_fixtures FIXTURES_DIR\n");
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
    return 0;
}
