#pragma once
// The hand-over from decoded workbook tables to sheets.
#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "decoder/spreadsheet_table.hpp"
#include "pkg_spreadsheet/sheet.hpp"
#include "sheet/sheet_parts.hpp"
#include "util/job_thread.hpp"
#include "pkg_spreadsheet/text_arena.hpp"

namespace spreadsheet {

// The cell text of a decoded value: text unchanged, nothing "", integer and floating-point
// number in their number text form, boolean "true"/"false".
std::string cellText(const CellValue& value);

// The cell style of a style entry: the entry's colours, or the default cell style for none.
Style cellStyle(StyleEntry entry);

// Builds the sheets of one workbook's normalised tables (maxRows x maxCols). A long decoded text
// that conversion leaves as it is is shown where it lies in `decodedTexts` (the decoder's text
// bytes, which the sheets then keep); one that conversion changes, or any long text when there
// are no decoded bytes to keep, is converted and copied once, however many cells or sheets show
// it. Each sheet keeps a small table of its distinct styles. A table is left empty, each row
// freed once converted. The decoder may go once its tables are converted.
//
// The workbook's first table may instead be converted while it is read (convertWhileReading):
// its rows in batches as they are appended, each freed once converted, so that the decoded rows
// and the sheet never peak together. On a machine of more than one core the batches are
// converted on a thread of their own while the decoder reads on. The conversion is the same as
// converting the table afterwards: it comes first either way, and it is done once the table is
// (finishReadRows). Styles are numbered only in toSheet, when every style the workbook defines
// is known.
class TableConverter {
public:
    explicit TableConverter(std::shared_ptr<TextArena> decodedTexts = nullptr);
    // Stops the thread converting a sheet while it is read, if there is one.
    ~TableConverter();
    TableConverter(const TableConverter&) = delete;
    TableConverter& operator=(const TableConverter&) = delete;

    // Converts a table (or hands over the sheet converted while it was read). An error met while
    // converting it early is thrown here, where converting it afterwards would have thrown it.
    Sheet toSheet(SpreadsheetTable& table);

    // The sheet of a table to be converted as it is read, to be set as its `early`. Only while
    // no other table has been converted: the converter starts over, and a sheet begun before is
    // abandoned (its table was replaced).
    std::shared_ptr<EarlySheet> convertWhileReading();
    // Forgets every conversion so far, as when the table converted while read is replaced.
    void startOver();

private:
    friend void convertReadRows(SpreadsheetTable& table);
    friend void finishReadRows(SpreadsheetTable& table);

    // One sheet's distinct styles, numbered as they are first met; 0 is the default style.
    struct SheetStyles {
        std::shared_ptr<std::vector<Style>> table = std::make_shared<std::vector<Style>>(1, Style::defaultStyle());
        std::unordered_map<Style, std::uint32_t> numbers{{Style::defaultStyle(), 0}};
        std::unordered_map<StyleEntry, std::uint32_t> byEntry;

        std::uint32_t numberOf(StyleEntry entry);
    };

    // Rows [table.convertedRows, end) into the early sheet: on its thread when it has one.
    void _handOver(SpreadsheetTable& table, EarlySheet& early, std::size_t end);
    void _convertRow(EarlySheet& early, const ValueRow& values, const StyleEntryRow& entries);
    static Sheet _numberedStyles(EarlySheet& early);

    // The steps of toSheet.
    static void _reserveRoom(const SpreadsheetTable& table, std::size_t rowCount, std::size_t colCount,
                             SheetParts& parts);
    void _appendCells(const ValueRow& values, std::size_t colCount, SheetParts& parts);
    static void _appendStyles(const StyleEntryRow& entries, std::size_t colCount, SheetStyles& styles,
                              SheetParts& parts);

    CellText _cellOf(const CellValue& value);
    CellText _converted(std::string_view text);

    // Decoded text -> its cell, by address: open addressing, as a workbook may hold millions of
    // distinct texts.
    class TextCells {
    public:
        template <typename Make>
        CellText& slot(const char* text, Make make);

    private:
        std::pair<const char*, CellText>& _place(const char* text);

        std::vector<std::pair<const char*, CellText>> _slots;
        std::size_t _used = 0;
    };

    std::shared_ptr<TextArena> _arena;
    std::shared_ptr<TextArena> _decodedTexts;
    static constexpr std::size_t kLookedAtPerCell = 256;
    TextCells _cellByText;
    const char* _lastText = nullptr;
    CellText _lastTextCell;
    CellValue _lastValue;
    bool _hasLastValue = false;
    CellText _lastValueCell;
    std::int64_t _convertedBytes = 0;  // of converted texts kept, against their limit
    std::weak_ptr<EarlySheet> _early;  // the sheet being converted while read, if any
};

// A table's sheet as it is converted while the table is read. Cells are final; a row's styles
// are numbered among the entries met so far (0 the default) and cut to the table's width later.
// A table's rows taken out of it, to be converted elsewhere; `converted` is set once they are.
struct RowBatch {
    std::vector<ValueRow> values;
    std::vector<StyleEntryRow> styles;
    std::atomic<bool> converted = false;
};

// While a thread converts, everything but `converter`, `handed` and `thread` is that thread's.
struct EarlySheet {
    TableConverter* converter = nullptr;  // null once finished, failed or abandoned
    SheetParts parts;
    std::vector<StyleEntry> entries{nullptr};
    std::unordered_map<StyleEntry, std::uint32_t> entryNumbers;
    std::size_t width = 0;  // the table's, once finished
    bool finished = false;
    std::exception_ptr error;  // met while converting, thrown by toSheet
    std::optional<Sheet> sheet;  // built by the first toSheet
    bool oneThread = false;  // no second thread: none pays, or none could be started
    // Batches of rows handed to the thread, freed by the decoder's thread once converted: freeing
    // them where they were allocated keeps the two threads from contending for the allocator.
    std::deque<std::unique_ptr<RowBatch>> handed;
    std::unique_ptr<JobThread> thread;  // last: stopped before what it converts into goes
};

// For a table converted while read: converts the rows appended since the last call and frees
// them. An error is kept for toSheet, and conversion stops.
void convertReadRows(SpreadsheetTable& table);
// Once the table is normalised: converts its last rows and cuts the sheet to its size.
void finishReadRows(SpreadsheetTable& table);

// The sheet of one normalised table, converted on its own.
Sheet tableToSheet(SpreadsheetTable& table);

}  // namespace spreadsheet
