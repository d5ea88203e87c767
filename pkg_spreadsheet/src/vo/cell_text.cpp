#include "pkg_spreadsheet/cell_text.hpp"

#include <ostream>

namespace spreadsheet {

const CellText& CellText::none() noexcept {
    static const CellText empty;
    return empty;
}

std::ostream& operator<<(std::ostream& out, const CellText& text) { return out << text.view(); }

std::string_view TextArena::keep(std::string_view text) {
    if (text.empty()) return {};
    // A large text gets a block of its own, so the shared blocks waste little at their ends.
    if (text.size() > kBlockSize / 4) {
        auto& block = _blocks.emplace_back(new char[text.size()]);
        std::memcpy(block.get(), text.data(), text.size());
        return {block.get(), text.size()};
    }
    if (text.size() > _left) {
        _free = _blocks.emplace_back(new char[kBlockSize]).get();
        _left = kBlockSize;
    }
    char* at = _free;
    std::memcpy(at, text.data(), text.size());
    _free += text.size();
    _left -= text.size();
    return {at, text.size()};
}

}  // namespace spreadsheet
