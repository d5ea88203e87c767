#include "workbook/sheets_while_read.hpp"

#include <atomic>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

#include "sheet/sheet_builder.hpp"
#include "util/helper_threads.hpp"

namespace spreadsheet {
namespace {

// Rows handed over at once: enough that handing them over costs little beside converting them,
// few enough that a table of a few hundred rows is converted without a thread. Rows thousands
// of cells wide go in fewer at a time, so that the batches waiting stay a few megabytes.
constexpr std::size_t kBatchRows = 512;
constexpr std::size_t kBatchCells = 65'536;
constexpr std::size_t kBatchesAhead = 4;

}  // namespace

// A table's rows taken out of it, to be converted elsewhere; `converted` is set once they are.
struct SheetsWhileRead::RowBatch {
    std::vector<ValueRow> values;
    std::vector<StyleEntryRow> styles;
    std::size_t cells = 0;
    std::atomic<bool> converted = false;

    bool full() const { return values.size() >= kBatchRows || cells >= kBatchCells; }
};

// One table: rows gather in a batch on the decoder's thread, and are converted into the sheet
// where _hand runs them. Everything but `_pending` belongs to the converting side until the
// thread has finished.
class SheetsWhileRead::ConvertingTable final : public TableBuild,
                                               public std::enable_shared_from_this<ConvertingTable> {
public:
    explicit ConvertingTable(SheetsWhileRead& owner) : sheet(owner._converter), _owner(owner) {}

    void row(ValueRow values, StyleEntryRow styles) override {
        _pending->cells += values.size() + styles.size();
        _pending->values.push_back(std::move(values));
        _pending->styles.push_back(std::move(styles));
        if (_pending->full()) _handPending();
    }

    void emptyRows(std::size_t count) override {
        if (_pending->values.size() + count < kBatchRows) {
            _pending->values.resize(_pending->values.size() + count);
            _pending->styles.resize(_pending->values.size());
            return;
        }
        _handPending();
        _handJob([count](ConvertingTable& table) { table.sheet.appendEmptyRows(count); });
    }

    void end(std::int64_t rows, std::int64_t columns) override {
        _handPending();
        _handJob([rows, columns](ConvertingTable& table) { table.sheet.end(rows, columns); });
    }

    SheetBuilder sheet;
    std::exception_ptr error;  // met while converting; conversion stopped there

private:
    void _handPending() {
        if (_pending->values.empty()) return;
        std::unique_ptr<RowBatch> batch = std::move(_pending);
        _pending = std::make_unique<RowBatch>();
        RowBatch* rows = batch.get();
        _owner._hand(
            [table = shared_from_this(), rows] {
                table->_convert([rows](ConvertingTable& t) {
                    for (std::size_t i = 0; i < rows->values.size(); ++i)
                        t.sheet.appendRow(rows->values[i], rows->styles[i]);
                });
                rows->converted.store(true, std::memory_order_release);
            },
            std::move(batch));
    }

    template <class Step>
    void _handJob(Step step) {
        _owner._hand([table = shared_from_this(), step] { table->_convert(step); }, nullptr);
    }

    template <class Step>
    void _convert(const Step& step) {
        if (error) return;
        try {
            step(*this);
        } catch (...) {
            error = std::current_exception();
        }
    }

    SheetsWhileRead& _owner;
    std::unique_ptr<RowBatch> _pending = std::make_unique<RowBatch>();
};

SheetsWhileRead::SheetsWhileRead(bool showDecodedTextsWhereTheyLie, const Limits& limits)
    : _converter(showDecodedTextsWhereTheyLie, limits.convertedTextBytes),
      _tables([this] { return std::make_shared<ConvertingTable>(*this); }) {}

SheetsWhileRead::~SheetsWhileRead() { _thread.reset(); }

void SheetsWhileRead::_hand(std::function<void()> convert, std::unique_ptr<RowBatch> batch) {
    // A thread is started for a full batch only: a small workbook is converted where it is read.
    if (_thread == nullptr && !_oneThread && batch != nullptr && batch->full()) {
        _oneThread = !helperThreads::convertAside();
        if (!_oneThread) {
            try {
                _thread = std::make_unique<JobThread>(kBatchesAhead);
            } catch (const std::system_error&) {
                _oneThread = true;
            }
        }
    }
    while (!_handed.empty() && _handed.front()->converted.load(std::memory_order_acquire)) _handed.pop_front();
    if (_thread == nullptr) {
        convert();
        return;
    }
    if (batch != nullptr) _handed.push_back(std::move(batch));
    _thread->hand(std::move(convert));
}

void SheetsWhileRead::handSheets(const std::function<void(const std::string& name, Sheet sheet)>& store) {
    if (_thread != nullptr) {
        _thread->finish();
        _thread.reset();
    }
    _handed.clear();
    const std::shared_ptr<TextArena> decodedTexts = _tables.texts();
    std::vector<WorkbookTables::Sheet> sheets = _tables.release();
    std::vector<std::shared_ptr<const void>> textOwners{_converter.arena()};
    if (decodedTexts != nullptr && _converter.showsDecodedTextsWhereTheyLie()) textOwners.push_back(decodedTexts);
    for (WorkbookTables::Sheet& shown : sheets) {
        auto& table = static_cast<ConvertingTable&>(*shown.table);
        if (table.error) std::rethrow_exception(table.error);
        Sheet sheet = table.sheet.sheet(textOwners, shown.lastShowing);
        shown.table.reset();
        store(shown.name, std::move(sheet));
    }
}

}  // namespace spreadsheet
