#pragma once
// The decoded cells that travel from a decoder to whatever builds tables of them.
#include <cstdint>
#include <type_traits>
#include <variant>
#include <vector>

#include "cells/cell_style.hpp"
#include "cells/text_store.hpp"

namespace spreadsheet {

// A decoded cell value: nothing, a text, an integer, a floating-point number or a boolean.
using CellValue = std::variant<std::monostate, KeptText, std::int64_t, double, bool>;
// Tiny files may repeat or pad rows to tens of millions of cells; at this size they stay
// within the memory the program promises (see the limits).
static_assert(sizeof(CellValue) == 16 && std::is_trivially_copyable_v<CellValue>);
// A style entry: a CellStyle owned by the decoder (or the shared default), or nothing (nullptr).
using StyleEntry = const CellStyle*;

using ValueRow = std::vector<CellValue>;
using StyleEntryRow = std::vector<StyleEntry>;

// A row of nothing entries only, or none.
bool isEmptyRow(const ValueRow& row);

}  // namespace spreadsheet
