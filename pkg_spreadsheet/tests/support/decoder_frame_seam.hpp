#pragma once
// The decoder frame's protected steps, for the tests that check them one by one, and kind
// detection over an archive with lowered limits.
#include <memory>
#include <utility>

#include "decoder/spreadsheet_decoder.hpp"

namespace spreadsheet {

struct DecoderFrameSeam {
    static std::unique_ptr<SpreadsheetDecoder> newSpreadsheetDecoder(std::unique_ptr<ZipArchive> archive) {
        return SpreadsheetDecoder::_newSpreadsheetDecoder(std::move(archive));
    }
    static bool isEmptyRow(const ValueRow& row) { return SpreadsheetDecoder::_isEmptyRow(row); }
    static bool isNotEmptyRow(const ValueRow& row) { return SpreadsheetDecoder::_isNotEmptyRow(row); }
    static void countFilledRow(SpreadsheetTable& table, const ValueRow& row) {
        SpreadsheetDecoder::_countFilledRow(table, row);
    }
    static void countFilledColumn(SpreadsheetTable& table, const ValueRow& row, const CellValue& value) {
        SpreadsheetDecoder::_countFilledColumn(table, row, value);
    }
    static void normalizeTable(SpreadsheetTable& table) { SpreadsheetDecoder::_normalizeTable(table); }
};

}  // namespace spreadsheet
