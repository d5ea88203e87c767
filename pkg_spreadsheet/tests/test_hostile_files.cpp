// Files a user may be sent that are damaged, crafted or huge: each ends in one of the library's
// errors, through the same road the application takes (Spreadsheet::readSync), without
// allocating what the file asks for.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/spreadsheet.hpp"
#include "support/error_kind.hpp"
#include "support/test_files.hpp"
#include "support/workbooks.hpp"

using testsupport::ErrorKind;

namespace {

using testsupport::odsOfRows;
using testsupport::xlsxOfRows;

std::string filledOdsRow(const std::string& text) {
    return "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>" + text +
           "</text:p></table:table-cell></table:table-row>";
}

struct Failure {
    std::optional<ErrorKind> kind;  // none when the file loads
    std::string message;  // "" when the file loads
    std::string limit;    // the limit passed, "" when none
    std::int64_t amount = 0;
};

// Reads the file and returns the error's kind, message and the limit it names.
Failure failureOf(const std::string& name, const std::string& bytes) {
    const std::string path = testsupport::makeTempFolder("hostile") + "/" + name;
    testsupport::writeFile(path, bytes);
    spreadsheet::Spreadsheet workbook(path);
    try {
        workbook.readSync();
    } catch (const core::Error& error) {
        EXPECT_TRUE(workbook.isEmpty());
        return {testsupport::kindOf(error), error.message(), error.limit(), error.amount()};
    }
    return {};
}

TEST(HostileFiles, EndInAClearErrorWithoutExpanding) {
    struct Case {
        const char* name;
        std::string file;
        std::string bytes;
        ErrorKind kind;
        std::string messagePart;
        std::string limit = {};  // "" for errors of no limit
        std::int64_t amount = 0;
    } cases[] = {
        // An encrypted workbook is an OLE compound file, not a ZIP package.
        {"EncryptedWorkbook", "secret.xlsx",
         std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(4096, '\0') + "EncryptedPackage",
         ErrorKind::Unsupported, "Spreadsheet format unsupported"},
        {"XlsxRowNumberFarBeyondTheSheet", "rows.xlsx",
         xlsxOfRows("<row r=\"2000000000\"><c r=\"A2000000000\" t=\"str\"><v>x</v></c></row>"),
         ErrorKind::General, "2000000000", "kMaxRows", 2'000'000'000},
        // ZZZZ is column 475,254.
        {"XlsxColumnBeyondTheSheet", "columns.xlsx",
         xlsxOfRows("<row r=\"1\"><c r=\"ZZZZ1\" t=\"str\"><v>x</v></c></row>"), ErrorKind::General, "16384",
         "kMaxColumns", 475'254},
        // A few hundred bytes that ask for a million rows of 16,384 cells between filled rows.
        {"OdsRepeatsBetweenFilledRows", "repeats.ods",
         odsOfRows(filledOdsRow("a") +
                     "<table:table-row table:number-rows-repeated=\"1048576\"><table:table-cell "
                     "table:number-columns-repeated=\"16384\"/></table:table-row>" +
                     filledOdsRow("b")),
         ErrorKind::General, "1048576", "kMaxRows", 1'048'577},
        {"TruncatedPackage", "cut.xlsx", xlsxOfRows("").substr(0, 100), ErrorKind::Unsupported,
         "Spreadsheet format unsupported"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Failure failure = failureOf(c.file, c.bytes);
        EXPECT_EQ(failure.kind, c.kind) << failure.message;
        EXPECT_NE(failure.message.find(c.messagePart), std::string::npos) << failure.message;
        EXPECT_EQ(failure.limit, c.limit) << failure.message;
        EXPECT_EQ(failure.amount, c.amount) << failure.message;
    }
}

TEST(HostileFiles, APackageCutShortIsDamagedNotOfAnotherKind) {
    // An interrupted download keeps the package's start and loses its end (the directory, the
    // end record): the same error as any unreadable file, with a reason of its own, so that the
    // user is told to get a new copy rather than to save the file again.
    const std::string xlsx = xlsxOfRows("<row r=\"1\"><c t=\"str\"><v>x</v></c></row>");
    const std::string ods = odsOfRows(filledOdsRow("a"));
    const struct {
        const char* name;
        std::string file;
        std::string bytes;
        core::Reason reason;
    } cases[] = {
        {"XlsxCutInItsFirstEntry", "cut.xlsx", xlsx.substr(0, 40), core::Reason::DamagedPackage},
        {"XlsxCutInTheMiddle", "cut.xlsx", xlsx.substr(0, xlsx.size() / 2), core::Reason::DamagedPackage},
        {"XlsxMissingOnlyItsEndRecord", "cut.xlsx", xlsx.substr(0, xlsx.size() - 10), core::Reason::DamagedPackage},
        {"OdsCutInTheMiddle", "cut.ods", ods.substr(0, ods.size() / 2), core::Reason::DamagedPackage},
        // Not a package at all: no damage to speak of.
        {"TextUnderAWorkbookName", "text.xlsx", "just some text", core::Reason::NotAWorkbook},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testsupport::makeTempFolder("cut") + "/" + c.file;
        testsupport::writeFile(path, c.bytes);
        spreadsheet::Spreadsheet workbook(path);
        try {
            workbook.readSync();
            ADD_FAILURE() << "a cut package loaded";
        } catch (const core::Error& error) {
            EXPECT_EQ(testsupport::kindOf(error), ErrorKind::Unsupported);
            EXPECT_EQ(error.message(), "Spreadsheet format unsupported");
            EXPECT_EQ(error.reason(), c.reason);
        }
    }
}

TEST(HostileFiles, ALargeFileWithoutAnArchiveEndIsRefusedBeforeItIsRead) {
    // A sparse 3 GiB file takes no disk space; read whole it would take 3 GiB of memory. Its end
    // holds no end-of-archive record, or one whose directory is empty or does not fit before it,
    // so it is refused from its last bytes.
    std::string emptyDirectory("PK\x05\x06", 4);
    emptyDirectory += std::string(18, '\0');
    std::string directoryPastTheEnd = emptyDirectory;
    directoryPastTheEnd[10] = 1;                        // one entry
    directoryPastTheEnd[12] = 46;                       // in a directory of 46 bytes
    directoryPastTheEnd.replace(16, 4, "\xF0\xFF\xFF\xC0");  // starting past the record
    const struct {
        const char* name;
        std::string end;
    } cases[] = {{"NoEndRecord", "not a workbook"},
                 {"OnlyAnEmptyEndRecord", emptyDirectory},
                 {"DirectoryPastTheEndRecord", directoryPastTheEnd}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = testsupport::makeTempFolder("sparse") + "/huge.xlsx";
        testsupport::writeFile(path, "");
        std::filesystem::resize_file(path, std::uintmax_t{3} << 30);
        {
            std::ofstream end(path, std::ios::binary | std::ios::in | std::ios::out);
            end.seekp(static_cast<std::streamoff>((std::uintmax_t{3} << 30) - c.end.size()));
            end << c.end;
        }
        spreadsheet::Spreadsheet workbook(path);
        try {
            workbook.readSync();
            ADD_FAILURE() << "a file without an archive loaded";
        } catch (const core::Error& error) {
            EXPECT_EQ(testsupport::kindOf(error), ErrorKind::Unsupported);
            EXPECT_EQ(error.message(), "Spreadsheet format unsupported");
            EXPECT_EQ(error.reason(), core::Reason::NotAWorkbook);
        }
    }
}

TEST(HostileFiles, AFileThatCannotBeReadIsAFileSystemError) {
    // A folder carrying a spreadsheet's name cannot be read as a file, whoever runs the test.
    const std::string folder = testsupport::makeTempFolder("unreadable");
    for (const char* name : {"folder.csv", "folder.xlsx", "folder.ods"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        std::filesystem::create_directory(path);
        spreadsheet::Spreadsheet workbook(path);
        EXPECT_THROW(workbook.readSync(), core::FileSystemError);
        EXPECT_TRUE(workbook.isEmpty());
    }
}

}  // namespace
