#include "decoder/impl/xlsx_decoder.hpp"

namespace spreadsheet {

XlsxDecoder::XlsxDecoder(std::unique_ptr<ZipArchive> archive) : SpreadsheetDecoder(std::move(archive)) {}

}  // namespace spreadsheet
