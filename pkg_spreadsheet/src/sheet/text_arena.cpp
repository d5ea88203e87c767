#include "pkg_spreadsheet/text_arena.hpp"

#include <cstring>

namespace spreadsheet {

std::string_view TextArena::keep(std::string_view text) {
    if (text.empty()) return {};
    char* at = allocate(text.size());
    std::memcpy(at, text.data(), text.size());
    return {at, text.size()};
}

std::string_view TextArena::adopt(std::string&& text) {
    if (text.empty()) return {};
    const std::string& kept = _adopted.emplace_back(std::move(text));
    return kept;
}

char* TextArena::allocate(std::size_t size) {
    // A large text gets a block of its own, so the shared blocks waste little at their ends.
    if (size > kBlockSize / 4) return _blocks.emplace_back(new char[size]).get();
    if (size > _left) {
        _free = _blocks.emplace_back(new char[kBlockSize]).get();
        _left = kBlockSize;
    }
    char* at = _free;
    _free += size;
    _left -= size;
    return at;
}

}  // namespace spreadsheet
