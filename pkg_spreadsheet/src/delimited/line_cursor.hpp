#pragma once
// Lines of decoded delimited text, handed out one at a time, so that a parse needs no list of them.
#include <algorithm>
#include <cstring>
#include <string_view>

namespace spreadsheet {

// Lines split at LF, CR LF and lone CR, without the terminators; a terminator at the very end
// adds no empty line.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : _data(text.data()), _n(text.size()) {
        _nextCr = _find('\r', 0);
        _nextLf = _find('\n', 0);
    }

    bool next(std::string_view& line) {
        if (_start >= _n) return false;
        // The next CR and the next LF, each found with memchr and kept until passed: most files
        // hold only one of the two.
        if (_nextCr < _start) _nextCr = _find('\r', _start);
        if (_nextLf < _start) _nextLf = _find('\n', _start);
        std::size_t i = std::min(_nextCr, _nextLf);
        if (i >= _n) {
            line = std::string_view(_data + _start, _n - _start);
            _start = _n;
            return true;
        }
        line = std::string_view(_data + _start, i - _start);
        if (i == _nextCr && i + 1 < _n && _data[i + 1] == '\n') ++i;
        _start = i + 1;
        return true;
    }

private:
    std::size_t _find(char c, std::size_t from) const {
        const void* hit = from < _n ? std::memchr(_data + from, c, _n - from) : nullptr;
        return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - _data) : _n;
    }

    const char* _data;
    std::size_t _n;
    std::size_t _start = 0;
    std::size_t _nextCr = 0;
    std::size_t _nextLf = 0;
};

}  // namespace spreadsheet
