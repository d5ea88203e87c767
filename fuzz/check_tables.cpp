#include <cstdlib>
#include <variant>

#include "decoder/spreadsheet_decoder.hpp"

namespace fuzzsupport {

// Every table is normalised before the decoder is handed out: a rectangle of maxRows by maxCols
// values, with a style entry for each.
void checkTables(const spreadsheet::SpreadsheetDecoder& decoder) {
    for (const auto& [name, table] : decoder.tables()) {
        if (!table) __builtin_trap();
        const auto rows = static_cast<std::size_t>(table->maxRows);
        const auto cols = static_cast<std::size_t>(table->maxCols);
        if (table->rows.size() != rows || table->styles.size() != rows) __builtin_trap();
        for (std::size_t r = 0; r < rows; ++r) {
            if (table->rows[r].size() != cols || table->styles[r].size() != cols) __builtin_trap();
            for (const auto& value : table->rows[r])
                if (const auto* text = std::get_if<spreadsheet::KeptText>(&value)) (void)text->str().size();
        }
    }
}

}  // namespace fuzzsupport
