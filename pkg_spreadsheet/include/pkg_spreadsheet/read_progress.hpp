#pragma once
// How far reading a file has come, for a caller that shows progress within one large file.
// Called on the reading thread, about once per MiB of the file: `done` of `total` bytes (the
// text of delimited files, the compressed bytes taken from a workbook's entries). Knows nothing
// of any window.
#include <cstdint>
#include <functional>

namespace spreadsheet {

using ReadProgress = std::function<void(std::uint64_t done, std::uint64_t total)>;

// Calls the observer each time another MiB boundary is passed.
class ProgressSteps {
public:
    static constexpr std::uint64_t kStep = std::uint64_t{1} << 20;

    ProgressSteps(const ReadProgress& progress, std::uint64_t total) : _progress(progress), _total(total) {}
    void at(std::uint64_t done) {
        if (!_progress || done < _next) return;
        _next = (done / kStep + 1) * kStep;
        _progress(done < _total ? done : _total, _total);
    }

private:
    const ReadProgress& _progress;
    std::uint64_t _total;
    std::uint64_t _next = kStep;
};

}  // namespace spreadsheet
