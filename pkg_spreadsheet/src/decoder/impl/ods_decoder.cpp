#include "decoder/impl/ods_decoder.hpp"

namespace spreadsheet {

OdsDecoder::OdsDecoder(std::unique_ptr<ZipArchive> archive) : SpreadsheetDecoder(std::move(archive)) {}

}  // namespace spreadsheet
