#pragma once
// Each decoded text's cell, kept once, however many cells and sheets show the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pkg_spreadsheet/cell_text.hpp"

namespace spreadsheet {

// Decoded text -> its cell, by the text's address: open addressing, as a workbook may hold
// millions of distinct texts.
class TextCells {
public:
    // The cell of `text`, made by make() the first time.
    template <typename Make>
    CellText cellOf(const char* text, Make make) {
        // At most three quarters full: probes stay short, a free slot always exists, and a
        // workbook of millions of distinct texts pays little for the few it shows many times.
        if ((_used + 1) * 4 > _slots.size() * 3) {
            std::vector<Slot> old(std::max<std::size_t>(64, _slots.size() * 2));
            old.swap(_slots);
            _used = 0;
            for (Slot& slot : old)
                if (slot.text != nullptr) _place(slot.text) = slot, ++_used;
        }
        Slot& slot = _place(text);
        if (slot.text == nullptr) {
            slot = {text, make()};
            ++_used;
        }
        return slot.cell;
    }
private:
    struct Slot {
        const char* text = nullptr;
        CellText cell;
    };

    Slot& _place(const char* text) {
        const std::size_t mask = _slots.size() - 1;
        // Texts lie at least 8 bytes apart; the multiplier spreads the remaining bits.
        const std::uint64_t hash =
            (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(text)) >> 3) * 0x9E3779B97F4A7C15ULL;
        std::size_t at = static_cast<std::size_t>(hash ^ (hash >> 29)) & mask;
        while (_slots[at].text != nullptr && _slots[at].text != text) at = (at + 1) & mask;
        return _slots[at];
    }

    std::vector<Slot> _slots;
    std::size_t _used = 0;
};

}  // namespace spreadsheet
