#include "sheet/table_to_sheet.hpp"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "sheet/cell_conversion.hpp"
#include "pkg_core/errors.hpp"
#include "pkg_core/numbers.hpp"
#include "pkg_core/platform.hpp"
#include "pkg_spreadsheet/limits.hpp"
#include "pkg_spreadsheet/messages.hpp"
#include "sheet/sheet_parts.hpp"
#include "util/limit_error.hpp"

namespace spreadsheet {

std::string cellText(const CellValue& value) {
    struct Visitor {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(KeptText text) const { return std::string(text.str()); }
        std::string operator()(std::int64_t number) const { return core::intText(number); }
        std::string operator()(double number) const { return core::doubleText(number); }
        std::string operator()(bool flag) const { return flag ? "true" : "false"; }
    };
    return std::visit(Visitor{}, value);
}

Style cellStyle(StyleEntry entry) {
    if (entry == nullptr) return Style::defaultStyle();
    return Style::fromColors(entry->foreground, entry->background);
}

namespace {

// Equal values with equal texts: 0.0 and -0.0 compare equal but read differently.
bool sameValue(const CellValue& a, const CellValue& b) {
    if (a.index() != b.index()) return false;
    if (const double* x = std::get_if<double>(&a)) {
        const double y = std::get<double>(b);
        return std::memcmp(x, &y, sizeof y) == 0;
    }
    return a == b;
}

bool isDefaultEntry(StyleEntry entry) { return entry == nullptr || entry == &CellStyle::defaultStyle(); }

// Entries of a row up to its last value, within the table's width.
std::size_t usedValues(const ValueRow& values, std::size_t colCount) {
    std::size_t n = std::min(colCount, values.size());
    while (n > 0 && std::holds_alternative<std::monostate>(values[n - 1])) --n;
    return n;
}

// Entries of a style row up to its last one that is not the default, within the table's width.
std::size_t usedStyleEntries(const StyleEntryRow& entries, std::size_t colCount) {
    std::size_t n = std::min(colCount, entries.size());
    while (n > 0 && isDefaultEntry(entries[n - 1])) --n;
    return n;
}

}  // namespace

CellText TableConverter::_cellOf(const CellValue& value) {
    if (const KeptText* text = std::get_if<KeptText>(&value)) {
        const std::string_view source = text->str();
        // A short text is converted where it stands; a longer one once per decoded text, however
        // many cells show it (a shared string, a repeated cell).
        if (source.size() <= CellText::kInlineCapacity) return _converted(source);
        if (text->record == _lastText) return _lastTextCell;
        // A text that conversion leaves as it is is shown where it lies in the decoder's bytes,
        // when the sheets keep those. A text of ordinary length is looked at in every cell, as
        // writing it out will be, and costs no entry below; a longer one only once.
        const bool showWhereItLies = _decodedTexts != nullptr;
        if (showWhereItLies && source.size() <= kLookedAtPerCell && !cellNeedsConversion(source))
            return CellText::referring(source);
        CellText& cell = _cellByText.slot(text->record, [&] {
            if (showWhereItLies && !cellNeedsConversion(source)) return CellText::referring(source);
            return _converted(source);
        });
        _lastText = text->record;
        _lastTextCell = cell;
        return cell;
    }
    if (std::holds_alternative<std::monostate>(value)) return {};
    // Numbers and booleans: repeated cells repeat the same value.
    if (_hasLastValue && sameValue(value, _lastValue)) return _lastValueCell;
    _lastValue = value;
    _hasLastValue = true;
    _lastValueCell = _converted(cellText(value));
    return _lastValueCell;
}

CellText TableConverter::_converted(std::string_view text) {
    // The sheet's conversion, done here so that a shared text is converted once.
    if (!cellNeedsConversion(text)) return _arena->cell(text);
    // A marker is at most five bytes for one: the room is asked for before it is taken.
    constexpr std::int64_t kMostGrowth = 5;
    const auto size = static_cast<std::int64_t>(text.size());
    if (text.size() > CellText::kInlineCapacity &&
        _convertedBytes + size * kMostGrowth > limits::kMaxConvertedTextBytes)
        throw limitError(messages::limitExceeded(messages::kConvertedTextBytes, limits::kMaxConvertedTextBytes,
                                                 "bytes, with a text of " + std::to_string(size) + " bytes to convert"),
                         "kMaxConvertedTextBytes", limits::kMaxConvertedTextBytes,
                         _convertedBytes + size * kMostGrowth);
    std::string converted;
    appendConvertedCell(converted, text);
    if (converted.size() > CellText::kInlineCapacity) _convertedBytes += static_cast<std::int64_t>(converted.size());
    return _arena->cell(converted);
}

template <typename Make>
CellText& TableConverter::TextCells::slot(const char* text, Make make) {
    // At most three quarters full: probes stay short, a free slot always exists, and a workbook of
    // millions of distinct texts pays little for the few it shows many times.
    if ((_used + 1) * 4 > _slots.size() * 3) {
        std::vector<std::pair<const char*, CellText>> old(std::max<std::size_t>(64, _slots.size() * 2));
        old.swap(_slots);
        _used = 0;
        for (auto& [key, cell] : old)
            if (key != nullptr) _place(key) = {key, cell}, ++_used;
    }
    auto& entry = _place(text);
    if (entry.first == nullptr) {
        entry = {text, make()};
        ++_used;
    }
    return entry.second;
}

std::pair<const char*, CellText>& TableConverter::TextCells::_place(const char* text) {
    const std::size_t mask = _slots.size() - 1;
    // Texts lie at least 8 bytes apart; the multiplier spreads the remaining bits.
    std::uint64_t hash = (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text)) >> 3) * 0x9E3779B97F4A7C15ULL;
    std::size_t at = static_cast<std::size_t>(hash ^ (hash >> 29)) & mask;
    while (_slots[at].first != nullptr && _slots[at].first != text) at = (at + 1) & mask;
    return _slots[at];
}

std::uint32_t TableConverter::SheetStyles::numberOf(StyleEntry entry) {
    if (isDefaultEntry(entry)) return 0;
    auto [at, added] = byEntry.try_emplace(entry, 0);
    if (!added) return at->second;
    // Entries with equal colours share one number.
    Style style = cellStyle(entry);
    auto [known, isNew] = numbers.try_emplace(style, static_cast<std::uint32_t>(table->size()));
    if (isNew) table->push_back(std::move(style));
    at->second = known->second;
    return known->second;
}

TableConverter::TableConverter(std::shared_ptr<TextArena> decodedTexts)
    : _arena(std::make_shared<TextArena>()), _decodedTexts(std::move(decodedTexts)) {}

Sheet TableConverter::toSheet(SpreadsheetTable& table) {
    if (std::shared_ptr<EarlySheet> early = std::move(table.early)) {
        if (early->error) std::rethrow_exception(early->error);
        if (!early->finished) throw std::logic_error("a sheet converted while its table was read was left unfinished");
        if (!early->sheet) early->sheet = _numberedStyles(*early);
        // A copy of the table (one worksheet shown as two sheets) shares the sheet.
        if (early.use_count() == 1) return std::move(*early->sheet);
        return *early->sheet;
    }
    const auto rowCount = static_cast<std::size_t>(std::max<std::int64_t>(table.maxRows, 0));
    const auto colCount = static_cast<std::size_t>(std::max<std::int64_t>(table.maxCols, 0));
    SheetParts parts;
    parts.converted = true;
    parts.width = rowCount == 0 ? 0 : colCount;
    parts.textOwners.push_back(_arena);
    if (_decodedTexts != nullptr) parts.textOwners.push_back(_decodedTexts);
    SheetStyles styles;
    _reserveRoom(table, rowCount, colCount, parts);
    for (std::size_t i = 0; i < rowCount; ++i) {
        // A normalised table is a full rectangle; the guards only keep a faulty decoder from
        // reading out of bounds. Each row is freed once converted.
        if (i < table.rows.size()) {
            _appendCells(table.rows[i], colCount, parts);
            ValueRow().swap(table.rows[i]);
        }
        parts.rowStarts.push_back(static_cast<std::uint32_t>(parts.cells.size()));
        if (i < table.styles.size()) {
            _appendStyles(table.styles[i], colCount, styles, parts);
            StyleEntryRow().swap(table.styles[i]);
        }
        parts.styleRowStarts.push_back(static_cast<std::uint32_t>(parts.styleIds.size()));
    }
    table.rows = {};
    table.styles = {};
    if (parts.styleIds.empty()) parts.styleRowStarts = {};  // the default style everywhere
    parts.styles = std::move(styles.table);
    return Sheet(std::move(parts));
}

// Exact room, counted first (up to each row's last value or style entry): growing would copy the
// cells and, for a moment, hold them twice.
void TableConverter::_reserveRoom(const SpreadsheetTable& table, std::size_t rowCount, std::size_t colCount,
                                  SheetParts& parts) {
    std::size_t cellRoom = 0;
    std::size_t styleRoom = 0;
    for (std::size_t i = 0; i < rowCount; ++i) {
        if (i < table.rows.size()) cellRoom += usedValues(table.rows[i], colCount);
        if (i < table.styles.size()) styleRoom += usedStyleEntries(table.styles[i], colCount);
    }
    requireStorableCells(cellRoom);
    parts.cells.reserve(cellRoom);
    parts.styleIds.reserve(styleRoom);
    if (rowCount > 0) {
        parts.rowStarts.reserve(rowCount + 1);
        parts.rowStarts.push_back(0);
        parts.styleRowStarts.reserve(rowCount + 1);
        parts.styleRowStarts.push_back(0);
    }
}

// A row keeps its cells up to the last one that is not empty: the rest reads as padding.
void TableConverter::_appendCells(const ValueRow& values, std::size_t colCount, SheetParts& parts) {
    const std::size_t n = usedValues(values, colCount);
    std::size_t used = parts.cells.size();
    for (std::size_t j = 0; j < n; ++j) {
        parts.cells.push_back(_cellOf(values[j]));
        if (!parts.cells.back().empty()) used = parts.cells.size();
    }
    parts.cells.resize(used);
}

// A row keeps its styles up to the last one that is not the default: the rest reads as padding.
void TableConverter::_appendStyles(const StyleEntryRow& entries, std::size_t colCount, SheetStyles& styles,
                                   SheetParts& parts) {
    const std::size_t n = usedStyleEntries(entries, colCount);
    std::size_t used = parts.styleIds.size();
    for (std::size_t j = 0; j < n; ++j) {
        parts.styleIds.push_back(styles.numberOf(entries[j]));
        if (parts.styleIds.back() != 0) used = parts.styleIds.size();
    }
    parts.styleIds.resize(used);
}

Sheet tableToSheet(SpreadsheetTable& table) { return TableConverter().toSheet(table); }

std::shared_ptr<EarlySheet> TableConverter::convertWhileReading() {
    startOver();
    auto early = std::make_shared<EarlySheet>();
    early->converter = this;
    SheetParts& parts = early->parts;
    parts.converted = true;
    parts.textOwners.push_back(_arena);
    if (_decodedTexts != nullptr) parts.textOwners.push_back(_decodedTexts);
    parts.rowStarts.push_back(0);
    parts.styleRowStarts.push_back(0);
    _early = early;
    return early;
}

TableConverter::~TableConverter() {
    if (const std::shared_ptr<EarlySheet> early = _early.lock()) early->thread.reset();
}

void TableConverter::startOver() {
    if (const std::shared_ptr<EarlySheet> early = _early.lock()) {
        early->thread.reset();
        early->handed.clear();
        early->converter = nullptr;
    }
    _early.reset();
    // A sheet finished before keeps the texts it shows: it owns the arena too.
    _arena = std::make_shared<TextArena>();
    _cellByText = TextCells();
    _lastText = nullptr;
    _lastTextCell = {};
    _lastValue = {};
    _hasLastValue = false;
    _lastValueCell = {};
    _convertedBytes = 0;
}

void TableConverter::_convertRow(EarlySheet& early, const ValueRow& values, const StyleEntryRow& entries) {
    SheetParts& parts = early.parts;
    // Values never reach past the table's width, so a row's own length serves for it.
    requireStorableCells(parts.cells.size() + values.size());
    _appendCells(values, values.size(), parts);
    parts.rowStarts.push_back(static_cast<std::uint32_t>(parts.cells.size()));
    const std::size_t n = usedStyleEntries(entries, entries.size());
    std::size_t used = parts.styleIds.size();
    for (std::size_t j = 0; j < n; ++j) {
        std::uint32_t number = 0;
        if (!isDefaultEntry(entries[j])) {
            const auto [at, added] =
                early.entryNumbers.try_emplace(entries[j], static_cast<std::uint32_t>(early.entries.size()));
            if (added) early.entries.push_back(entries[j]);
            number = at->second;
        }
        parts.styleIds.push_back(number);
        if (number != 0) used = parts.styleIds.size();
    }
    parts.styleIds.resize(used);
    parts.styleRowStarts.push_back(static_cast<std::uint32_t>(parts.styleIds.size()));
}

namespace {

// Rows handed over at once: enough that handing them over costs little beside converting them,
// few enough that a table of a few hundred rows is converted without a thread.
constexpr std::size_t kBatchRows = 512;
constexpr std::size_t kBatchesAhead = 4;

std::unique_ptr<RowBatch> takeRows(SpreadsheetTable& table, std::size_t end) {
    auto batch = std::make_unique<RowBatch>();
    const std::size_t begin = table.convertedRows;
    batch->values.reserve(end - begin);
    batch->styles.reserve(end - begin);
    for (std::size_t i = begin; i < end; ++i) {
        batch->values.push_back(i < table.rows.size() ? std::move(table.rows[i]) : ValueRow());
        batch->styles.push_back(i < table.styles.size() ? std::move(table.styles[i]) : StyleEntryRow());
    }
    table.convertedRows = end;
    return batch;
}

}  // namespace

void TableConverter::_handOver(SpreadsheetTable& table, EarlySheet& early, std::size_t end) {
    if (end <= table.convertedRows) return;
    // A thread is started for a full batch only: a small table is converted where it is read.
    if (early.thread == nullptr && !early.oneThread && end - table.convertedRows >= kBatchRows) {
        early.oneThread = !JobThread::worthwhile();
        if (!early.oneThread) {
            try {
                early.thread = std::make_unique<JobThread>(kBatchesAhead);
            } catch (const std::system_error&) {
                early.oneThread = true;
            }
        }
    }
    while (!early.handed.empty() && early.handed.front()->converted.load(std::memory_order_acquire))
        early.handed.pop_front();
    std::unique_ptr<RowBatch> taken = takeRows(table, end);
    RowBatch* batch = taken.get();
    auto convert = [this, &early, batch] {
        try {
            for (std::size_t i = 0; i < batch->values.size() && !early.error; ++i)
                _convertRow(early, batch->values[i], batch->styles[i]);
        } catch (...) {
            early.error = std::current_exception();
        }
        batch->converted.store(true, std::memory_order_release);
    };
    if (early.thread != nullptr) {
        early.handed.push_back(std::move(taken));
        early.thread->hand(std::move(convert));
    } else {
        convert();
        if (early.error) early.converter = nullptr;
    }
}

void convertReadRows(SpreadsheetTable& table) {
    EarlySheet* early = table.early.get();
    if (early == nullptr || early->converter == nullptr) return;
    if (table.rows.size() - table.convertedRows < kBatchRows) return;
    early->converter->_handOver(table, *early, table.rows.size());
}

void finishReadRows(SpreadsheetTable& table) {
    EarlySheet* early = table.early.get();
    if (early == nullptr || early->converter == nullptr) return;
    const auto rowCount = static_cast<std::size_t>(std::max<std::int64_t>(table.maxRows, 0));
    early->converter->_handOver(table, *early, rowCount);
    if (early->thread != nullptr) {
        early->thread->finish();
        early->thread.reset();
        early->handed.clear();
    }
    table.rows = {};
    table.styles = {};
    early->converter = nullptr;
    if (early->error) return;  // toSheet throws it
    // Rows past the last one with a value were converted as they came: they hold styles at most.
    SheetParts& parts = early->parts;
    if (rowCount == 0) {
        parts.cells.clear();
        parts.rowStarts.clear();
        parts.styleIds.clear();
        parts.styleRowStarts.clear();
    } else if (parts.rowStarts.size() > rowCount + 1) {
        parts.rowStarts.resize(rowCount + 1);
        parts.cells.resize(parts.rowStarts.back());
        parts.styleRowStarts.resize(rowCount + 1);
        parts.styleIds.resize(parts.styleRowStarts.back());
    }
    early->width = rowCount == 0 ? 0 : static_cast<std::size_t>(std::max<std::int64_t>(table.maxCols, 0));
    early->finished = true;
}

// The sheet of a table converted while read: each row's styles cut to the table's width and
// numbered in the order the sheet shows them, as toSheet numbers them.
Sheet TableConverter::_numberedStyles(EarlySheet& early) {
    SheetParts& parts = early.parts;
    SheetStyles styles;
    if (!parts.styleRowStarts.empty()) {
        std::size_t out = 0;
        for (std::size_t r = 0; r + 1 < parts.styleRowStarts.size(); ++r) {
            const std::size_t begin = parts.styleRowStarts[r];
            const std::size_t end = std::min<std::size_t>(parts.styleRowStarts[r + 1], begin + early.width);
            parts.styleRowStarts[r] = static_cast<std::uint32_t>(out);
            std::size_t used = out;
            for (std::size_t i = begin; i < end; ++i) {
                const std::uint32_t number = styles.numberOf(early.entries[parts.styleIds[i]]);
                parts.styleIds[out++] = number;
                if (number != 0) used = out;
            }
            out = used;
        }
        parts.styleRowStarts.back() = static_cast<std::uint32_t>(out);
        parts.styleIds.resize(out);
    }
    if (parts.styleIds.empty()) parts.styleRowStarts = {};
    parts.styles = std::move(styles.table);
    parts.width = early.width;
    return Sheet(std::move(parts));
}


}  // namespace spreadsheet
