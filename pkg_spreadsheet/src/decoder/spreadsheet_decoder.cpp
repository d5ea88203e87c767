#include "decoder/spreadsheet_decoder.hpp"

#include <algorithm>
#include <limits>

#include "decoder/compound_file.hpp"
#include "decoder/ods/ods_decoder.hpp"
#include "decoder/xlsx/xlsx_decoder.hpp"
#include "encrypted/encrypted_package.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/numbers.hpp"
#include "pkg_core/text.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "util/limit_error.hpp"
#include "xml/prefix_folding.hpp"
#include "xml/utf16_source.hpp"

namespace spreadsheet {

SpreadsheetDecoder::SpreadsheetDecoder(std::unique_ptr<ZipArchive> archive, TableRows& rows, const Limits& limits)
    : _archive(std::move(archive)), _rows(rows), _texts(limits.decodedTextBytes), _madeTexts(limits.convertedTextBytes), _budget(limits) {
    _rows.keepTexts(_texts.arena());
}

SpreadsheetDecoder::~SpreadsheetDecoder() = default;

std::unique_ptr<SpreadsheetDecoder> SpreadsheetDecoder::decodeBytes(std::string bytes, TableRows& rows,
                                                                    const ReadProgress& progress,
                                                                    const Limits& limits) {
    const core::Reason compound = compoundFileReason(bytes);
    // An encrypted workbook that opens with the default password is the package it holds.
    if (compound == core::Reason::EncryptedWorkbook) bytes = decryptedPackage(std::move(bytes));
    else if (compound != core::Reason::NotAWorkbook)
        throw core::UnsupportedError(std::string(messages::kFormatUnsupported), {compound});
    auto archive = std::make_unique<ZipArchive>(std::move(bytes));
    archive->setProgress(progress);
    return decodeArchive(std::move(archive), rows, limits);
}

namespace {

// What an ODS package's manifest says of it: the media type of the package root, which tells an
// ODS package without its "mimetype" entry, and whether the sheets' part is encrypted, as
// LibreOffice stores a document saved with a password. A manifest that cannot be read tells
// nothing; one larger than any part read whole is not read on.
struct ManifestFacts {
    bool ods = false;
    bool contentEncrypted = false;
};

ManifestFacts readManifest(const ZipArchive& archive) {
    ManifestFacts facts;
    try {
        const auto manifest = streamPart(archive, "META-INF/manifest.xml", limits::kMaxWholePartBytes.value);
        if (!manifest) return {};
        xml::PullReader& reader = *manifest;
        xml::PrefixFolding names{"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0"};
        // File entries do not nest: encryption data belongs to the last one opened.
        bool inContentEntry = false;
        xml::readWhole(reader, [&](xml::PullReader::Token token) {
            if (token != xml::PullReader::Token::StartElement) return;
            const std::string_view element = names.startElement(reader);
            if (element == "encryption-data") {
                if (inContentEntry) facts.contentEncrypted = true;
                return;
            }
            if (element != "file-entry") return;
            std::string_view path, mediaType;
            for (const auto& [name, value] : reader.attributes()) {
                const std::string_view local = name.substr(name.find(':') + 1);
                if (local == "full-path") path = value;
                else if (local == "media-type") mediaType = value;
            }
            if (path == "/" && mediaType == kOdsMediaType) facts.ods = true;
            inContentEntry = path == "content.xml";
        });
    } catch (const core::Error&) {
        return {};
    }
    return facts;
}

// A password-protected ODS package keeps its parts encrypted, which no reader here can decode:
// refused as a protected XLSX is, rather than read as a damaged part.
std::unique_ptr<SpreadsheetDecoder> odsDecoder(std::unique_ptr<ZipArchive> archive, TableRows& rows,
                                               const ManifestFacts& manifest, const Limits& limits) {
    if (manifest.contentEncrypted)
        throw core::UnsupportedError(std::string(messages::kFormatUnsupported), {core::Reason::EncryptedWorkbook});
    return std::make_unique<OdsDecoder>(std::move(archive), rows, limits);
}

}  // namespace

std::unique_ptr<SpreadsheetDecoder> SpreadsheetDecoder::decodeArchive(std::unique_ptr<ZipArchive> archive,
                                                                      TableRows& rows, const Limits& limits) {
    // A "mimetype" entry decides on its own: an XLSX part beside a foreign media type is not tried.
    if (archive->has("mimetype")) {
        // Only its start is read: a media type longer than any known one decides nothing more.
        constexpr std::size_t kLongest = 4096;
        const std::string mimetype = archive->readPrefix("mimetype", kLongest + 1).value_or(std::string());
        if (mimetype.size() > kLongest) throw core::UnsupportedError(std::string(messages::kFormatUnsupported));
        core::requireUtf8(mimetype);
        if (mimetype == kOdsMediaType) {
            const ManifestFacts manifest = readManifest(*archive);
            return odsDecoder(std::move(archive), rows, manifest, limits);
        }
        throw core::UnsupportedError(std::string(messages::kFormatUnsupported));
    }
    if (archive->has("xl/workbook.xml")) return std::make_unique<XlsxDecoder>(std::move(archive), rows, limits);
    // Packages that other writers make: the workbook found through the package relationships
    // or under another letter case, an ODS package without "mimetype".
    if (XlsxDecoder::workbookPart(*archive)) return std::make_unique<XlsxDecoder>(std::move(archive), rows, limits);
    const ManifestFacts manifest = readManifest(*archive);
    if (manifest.ods) return odsDecoder(std::move(archive), rows, manifest, limits);
    throw core::UnsupportedError(std::string(messages::kFormatUnsupported));
}

std::string SpreadsheetDecoder::_partName(const std::string& path) const {
    return _archive->findPart(path).value_or(path);
}

std::unique_ptr<xml::PullReader> streamPart(const ZipArchive& archive, const std::string& path, std::int64_t maxBytes) {
    const std::string entryName = archive.findPart(path).value_or(path);
    std::shared_ptr<ZipEntryReader> entry = archive.open(entryName);
    if (!entry) return nullptr;
    return std::make_unique<xml::PullReader>(
        xml::utf8Source([entry, maxBytes, entryName, inflated = std::int64_t{0}](
                            char* out, std::size_t capacity) mutable {
            std::size_t got = 0;
            try {
                got = entry->read(out, capacity);
            } catch (const ZipEntryDamaged&) {
                throw core::FormatError(std::string(messages::kNoRootElement));
            }
            inflated += static_cast<std::int64_t>(got);
            if (maxBytes > 0 && inflated > maxBytes)
                throw limitError(messages::wholePartBytesExceeded(maxBytes, entryName),
                                 limits::kMaxWholePartBytes.withValue(maxBytes), inflated, entryName);
            return got;
        }),
        entryName);
}

void SpreadsheetDecoder::_endTable(TableRows::TableId table, const TableExtent& extent, std::int64_t countedCells,
                                   std::string_view where, std::string_view part) {
    const std::int64_t rows = std::max<std::int64_t>(extent.maxRows, 0);
    const std::int64_t columns = std::max<std::int64_t>(extent.maxCols, 0);
    // Far beyond the limit the product itself could not be counted; the limit fails either way.
    const auto after =
        static_cast<std::int64_t>(std::min<__int128>(static_cast<__int128>(rows) * columns, limits::kMaxCells.value + 1));
    _budget.replaceCells(countedCells, after, where, part);
    _rows.end(table, rows, columns);
}

}  // namespace spreadsheet
