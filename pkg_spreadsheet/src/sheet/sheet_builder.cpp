#include "sheet/sheet_builder.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "sheet/style_numbers.hpp"

namespace spreadsheet {
namespace {

// Cuts every row of `items` (row r is items[rowStarts[r], rowStarts[r + 1])) to `width` items,
// each replaced by `keep` of it, and drops a row's trailing items that are `isEmpty`, as rows
// were kept when appended. No rows, nothing to cut.
template <typename Item, typename Keep, typename IsEmpty>
void cutRowsToWidth(std::vector<std::uint32_t>& rowStarts, std::vector<Item>& items, std::size_t width,
                    Keep keep, IsEmpty isEmpty) {
    if (rowStarts.empty()) return;
    std::size_t out = 0;
    for (std::size_t r = 0; r + 1 < rowStarts.size(); ++r) {
        const std::size_t begin = rowStarts[r];
        const std::size_t end = std::min<std::size_t>(rowStarts[r + 1], begin + width);
        const std::size_t start = out;
        rowStarts[r] = static_cast<std::uint32_t>(start);
        for (std::size_t i = begin; i < end; ++i) items[out++] = keep(items[i]);
        out = start + keptLength(out - start, [&](std::size_t i) { return isEmpty(items[start + i]); });
    }
    rowStarts.back() = static_cast<std::uint32_t>(out);
    items.resize(out);
}

}  // namespace

SheetBuilder::SheetBuilder(CellConverter& converter) : _converter(converter) {
    _parts.converted = true;
    _parts.rowStarts.push_back(0);
    _parts.styleRowStarts.push_back(0);
}

void SheetBuilder::appendRow(const ValueRow& values, const StyleEntryRow& entries) {
    // Values never reach past the table's width, so a row's own length serves for it.
    requireStorableCells(_parts.cells.size() + values.size());
    const std::size_t rowStart = _parts.cells.size();
    for (const CellValue& value : values) _parts.cells.push_back(_converter.cellOf(value, _texts));
    const CellText* cells = _parts.cells.data() + rowStart;
    _parts.cells.resize(rowStart + keptLength(values.size(), [cells](std::size_t i) { return cells[i].empty(); }));
    _widest = std::max<std::size_t>(_widest, _parts.cells.size() - _parts.rowStarts.back());
    _parts.rowStarts.push_back(static_cast<std::uint32_t>(_parts.cells.size()));
    // Likewise its styles, up to the last one that is not the default.
    const std::size_t n = keptLength(entries.size(), [&](std::size_t i) { return isDefaultEntry(entries[i]); });
    for (std::size_t j = 0; j < n; ++j) {
        std::uint32_t number = 0;
        if (!isDefaultEntry(entries[j])) {
            const auto [at, added] =
                _entryNumbers.try_emplace(entries[j], static_cast<std::uint32_t>(_entries.size()));
            if (added) _entries.push_back(entries[j]);
            number = at->second;
        }
        _parts.styleIds.push_back(number);
    }
    _parts.styleRowStarts.push_back(static_cast<std::uint32_t>(_parts.styleIds.size()));
}

void SheetBuilder::appendEmptyRows(std::size_t count) {
    _parts.rowStarts.insert(_parts.rowStarts.end(), count, _parts.rowStarts.back());
    _parts.styleRowStarts.insert(_parts.styleRowStarts.end(), count, _parts.styleRowStarts.back());
}

void SheetBuilder::end(std::int64_t rows, std::int64_t columns) {
    const auto rowCount = static_cast<std::size_t>(std::max<std::int64_t>(rows, 0));
    // Rows past the last one with a value were converted as they came: they hold styles at most.
    if (rowCount == 0) {
        _parts.cells.clear();
        _parts.rowStarts.clear();
        _parts.styleIds.clear();
        _parts.styleRowStarts.clear();
    } else {
        // A decoder may have handed on fewer rows than the table's size: they read as empty.
        if (_parts.rowStarts.size() < rowCount + 1) appendEmptyRows(rowCount + 1 - _parts.rowStarts.size());
        _parts.rowStarts.resize(rowCount + 1);
        _parts.cells.resize(_parts.rowStarts.back());
        _parts.styleRowStarts.resize(rowCount + 1);
        _parts.styleIds.resize(_parts.styleRowStarts.back());
    }
    _width = rowCount == 0 ? 0 : static_cast<std::size_t>(std::max<std::int64_t>(columns, 0));
    if (_widest > _width) _cutCellsToWidth();
    _ended = true;
}

Sheet SheetBuilder::sheet(const std::vector<std::shared_ptr<const void>>& textOwners, bool last) {
    if (!_sheet) {
        if (!_ended) throw std::logic_error("a sheet was asked for before its table ended");
        _parts.textOwners = textOwners;
        _sheet = _numberedStyles();
    }
    if (!last) return *_sheet;
    Sheet made = std::move(*_sheet);
    _sheet.reset();
    return made;
}

// Decoders count a table's width from its values, so no row passes it; should one, it is cut
// as the table is.
void SheetBuilder::_cutCellsToWidth() {
    cutRowsToWidth(
        _parts.rowStarts, _parts.cells, _width, [](const CellText& cell) { return cell; },
        [](const CellText& cell) { return cell.empty(); });
}

// Each row's styles cut to the table's width and numbered in the order the sheet shows them.
Sheet SheetBuilder::_numberedStyles() {
    StyleNumbers styles;
    cutRowsToWidth(
        _parts.styleRowStarts, _parts.styleIds, _width,
        [&](std::uint32_t entry) { return styles.numberOf(_entries[entry]); },
        [](std::uint32_t number) { return number == 0; });
    if (_parts.styleIds.empty()) _parts.styleRowStarts = {};  // the default style everywhere
    _parts.styles = styles.styles();
    _parts.width = _width;
    return Sheet(std::move(_parts));
}

}  // namespace spreadsheet
