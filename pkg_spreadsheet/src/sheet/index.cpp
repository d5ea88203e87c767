/*
 * Empties the row and column maps together, so neither keeps stale entries.
 */
#include "pkg_spreadsheet/index.hpp"

namespace spreadsheet {

void Index::clear() {
    rows.clear();
    columns.clear();
}

}  // namespace spreadsheet
