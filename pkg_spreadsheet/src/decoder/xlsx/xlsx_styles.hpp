#pragma once
// The style tables of an XLSX workbook, read from its styles part as a stream.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "cells/cell_style.hpp"
#include "xml/pull_reader.hpp"

namespace spreadsheet {

struct XlsxStyles {
    // The number-format id of each cell format ("xf" in the first "cellXfs").
    std::vector<std::int64_t> numFormats;
    // The custom format codes by id ("numFmt" in the first "numFmts").
    std::unordered_map<std::int64_t, std::string> numFormatCodes;
    // The indexed palette: the 64 defaults with the custom "rgbColor"s after them, or the
    // custom ones alone when there are 64 or more.
    std::vector<std::string> colors;
    // The background of every "patternFill" at any depth, in the order they begin: its
    // "patternType" when it has no child node at all, else one entry per direct "bgColor".
    std::vector<std::string> patternFillBackgrounds;
    // The colours of each cell format, when the part has a "cellStyleXfs"; shared with the rows.
    std::shared_ptr<CellStyles> cellStyles = std::make_shared<CellStyles>();

    // The tables of a styles part; `reader` null when the workbook has none (then only the
    // default palette). The part is read to its end before a table is built, so a part that is
    // not well formed fails before any table's error.
    static XlsxStyles read(xml::PullReader* reader);
    // The indexed palette of ECMA-376 with alpha FF, positions 0 to 63.
    static const std::vector<std::string>& defaultPalette();
    // The fill index of one cell format: "fillId" trimmed as an integer, 1 for "true" in any
    // letter case, 0 for anything else or when absent.
    static std::int64_t fillIndex(const std::optional<std::string>& fillId);
};

}  // namespace spreadsheet
