#include "workbook/workbook_sheets.hpp"

#include "decoder/compound_file.hpp"
#include "decoder/spreadsheet_decoder.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/platform.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "workbook/sheets_while_read.hpp"

namespace spreadsheet {
namespace {

void readDecodedSheets(std::string bytes, const SheetStore& store, const ReadProgress& progress,
                       const Limits& limits) {
    // Every sheet is converted while its table is read, each row freed once converted. One
    // converter for the workbook, so that a text shown on several sheets is converted once.
    SheetsWhileRead sheets(true, limits);
    std::unique_ptr<SpreadsheetDecoder> decoder =
        SpreadsheetDecoder::decodeBytes(std::move(bytes), sheets.rows(), progress, limits);
    // The rows' texts and styles are shared with `sheets`; the text bytes go on with the sheets,
    // which show unconverted long texts where they lie.
    decoder.reset();
    sheets.handSheets(store);
}

}  // namespace

void readWorkbookSheets(const std::string& file, const SheetStore& store, const ReadProgress& progress,
                        const Limits& limits) {
    // A file that is no ZIP archive is told by its end, before a large one is read whole.
    const std::string tail = core::platform::readFileTail(file, ZipArchive::kTailBytes);
    if (!ZipArchive::mayBeArchive(tail, core::platform::fileSize(file))) {
        // A file small enough is looked at whole, to say why it is refused, and so is a compound
        // file of any size, which may hold an encrypted workbook.
        constexpr std::size_t kLookedAtWhole = std::size_t{64} << 20;
        const bool compound = isCompoundFile(core::platform::readFileHead(file, kCompoundFileSignature.size()));
        std::string bytes = compound ? core::platform::readFileToString(file)
                                     : core::platform::readFileTail(file, kLookedAtWhole);
        const core::Reason reason = !compound && bytes.size() >= kLookedAtWhole ? core::Reason::NotAWorkbook
                                    : ZipArchive::beginsAsArchive(bytes)         ? core::Reason::DamagedPackage
                                                                                 : compoundFileReason(bytes);
        // An encrypted workbook is read whole already: the decoder tries the default password.
        if (reason != core::Reason::EncryptedWorkbook)
            throw core::UnsupportedError(std::string(messages::kFormatUnsupported), {reason});
        readDecodedSheets(std::move(bytes), store, progress, limits);
        return;
    }
    readDecodedSheets(core::platform::readFileToString(file), store, progress, limits);
}

}  // namespace spreadsheet
