#pragma once
// The budget of converted text (limits::kMaxConvertedTextBytes), counted over a workbook's
// sheets in their order. Sheets are converted in the order their rows are read, which is not
// always the order of the sheets (a table replaced under its name, tables inside tables): each
// sheet logs what it converted, and the logs are counted in the sheets' order once all are read
// (CellConverter::count), so that which text passes the budget does not depend on the order of
// reading.
#include <cstdint>
#include <vector>

namespace spreadsheet {

// What one sheet's conversion adds to the budget, in the order of its cells.
class ConvertedTextLog {
public:
    // A long text converted for the sheet, by its decoded address: counted once per workbook.
    void longText(const char* text) { _entries.push_back({text, 0}); }
    // Bytes of short texts that grew past the cell's own room when converted: counted each time.
    void grownShortText(std::int64_t convertedSize) {
        if (!_entries.empty() && _entries.back().text == nullptr)
            _entries.back().grownBytes += convertedSize;
        else
            _entries.push_back({nullptr, convertedSize});
    }

    struct Entry {
        const char* text;  // null for grown short texts
        std::int64_t grownBytes;
    };
    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
};

// The converted text of a workbook's sheets so far, counted against the limit.
class ConvertedTextBudget {
public:
    // LimitExceeded unless a text of `size` bytes fits even if conversion made it five times
    // longer: the room is asked for before a text is converted.
    void requireRoom(std::int64_t size) const;
    void add(std::int64_t convertedSize) { _bytes += convertedSize; }

private:
    std::int64_t _bytes = 0;
};

}  // namespace spreadsheet
