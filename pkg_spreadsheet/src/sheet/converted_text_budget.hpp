#pragma once
// The budget of converted text (limits::kMaxConvertedTextBytes), counted over a workbook's
// sheets in their order. Sheets are converted in the order their rows are read, which is not
// always the order of the sheets (a table replaced under its name, tables inside tables): each
// sheet logs what it converted, and the logs are counted in the sheets' order once all are read,
// so that which text passes the budget does not depend on the order of reading.
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "pkg_core/errors.hpp"

namespace spreadsheet {

// What one sheet's conversion adds to the budget, in the order of its cells.
class ConvertedTextLog {
public:
    // A long text converted for the sheet, by its decoded address: counted once per workbook,
    // after a check that it fits even if conversion made it five times longer. `convertedSize`
    // is what it adds once converted.
    void longText(const char* text, std::int64_t size, std::int64_t convertedSize);
    // Bytes of short texts that grew past the cell's own room when converted: counted each time.
    void grownShortText(std::int64_t convertedSize);

private:
    friend class ConvertedTextBudget;
    struct Entry {
        const char* text;  // null for grown short texts
        std::int64_t size;
        std::int64_t convertedSize;
    };
    std::vector<Entry> _entries;
    std::unordered_set<const char*> _logged;  // each long text once per sheet
};

// The converted text of a workbook's sheets so far, counted against the limit.
class ConvertedTextBudget {
public:
    // Counts one sheet's log; LimitExceeded where a long text would pass the limit.
    void count(const ConvertedTextLog& log);
    // LimitExceeded unless a text of `size` bytes fits even if conversion made it five times
    // longer.
    void requireRoom(std::int64_t size) const;
    void add(std::int64_t convertedSize) { _bytes += convertedSize; }

private:
    std::int64_t _bytes = 0;
    std::unordered_set<const char*> _counted;
};

}  // namespace spreadsheet
