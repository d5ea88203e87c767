#pragma once
// The one place that decides which helper threads a read starts beside the thread that reads:
//   - inflating: a ZIP entry of kInflateAheadFrom compressed bytes or more is inflated on a
//     thread of its own, a few pieces ahead of its parser (zip/read_ahead.hpp);
//   - converting: a workbook's rows, once a full batch has gathered, are converted into sheets on
//     a thread of its own (workbook/sheets_while_read.hpp, on a JobThread).
// Both need a second core to pay; the machine's cores are asked once. The window's check and
// run threads are the window's own (app/src/pages/file_check.hpp, briefing_run.hpp).
#include <cstdint>
#include <limits>

namespace spreadsheet::helperThreads {

// More than one core: a helper thread runs beside the reader instead of taking turns with it.
bool pay();

// Below this many compressed bytes a thread costs more than inflating ahead saves.
inline constexpr std::uint64_t kInflateAheadFrom = 256 * 1024;

// The compressed size from which an entry is inflated ahead: never on one core.
inline std::uint64_t inflateAheadFrom() { return pay() ? kInflateAheadFrom : std::numeric_limits<std::uint64_t>::max(); }

// Whether a workbook's rows are converted on a thread of their own.
inline bool convertAside() { return pay(); }

}  // namespace spreadsheet::helperThreads
