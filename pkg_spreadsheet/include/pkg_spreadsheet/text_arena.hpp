#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pkg_spreadsheet/cell_text.hpp"

namespace spreadsheet {

// Texts copied once and kept at a fixed address, for cells that refer to them. Small texts share
// large blocks, so a text costs its bytes and no allocation of its own.
class TextArena {
public:
    TextArena() = default;
    TextArena(const TextArena&) = delete;
    TextArena& operator=(const TextArena&) = delete;

    std::string_view keep(std::string_view text);
    // Keeps a text by taking its storage over instead of copying it: for a text so large that a
    // copy would double what it takes.
    std::string_view adopt(std::string&& text);
    // Room for `size` bytes, which keeps its address while the arena lives.
    char* allocate(std::size_t size);
    // A cell for `text`: held in the cell when short, else kept here and referred to.
    CellText cell(std::string_view text) {
        return text.size() <= CellText::kInlineCapacity ? CellText::held(text) : CellText::referring(keep(text));
    }

private:
    static constexpr std::size_t kBlockSize = std::size_t{64} << 10;

    std::vector<std::unique_ptr<char[]>> _blocks;
    std::vector<std::string> _adopted;
    char* _free = nullptr;
    std::size_t _left = 0;
};

}  // namespace spreadsheet
