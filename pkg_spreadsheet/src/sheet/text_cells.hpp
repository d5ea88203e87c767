#pragma once
// Each decoded text's cell, kept once, however many cells and sheets show the text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "pkg_spreadsheet/cell_text.hpp"

namespace spreadsheet {

// A decoded text's cell; whether making it converted the text, which counts against the
// converted-text budget once; the last sheet that logged it, and whether it was counted.
struct KeptCell {
    CellText cell;
    bool converted = false;
    bool counted = false;
    std::uint32_t loggedBy = 0;
};

// Decoded text -> its cell, by the text's address: open addressing, as a workbook may hold
// millions of distinct texts.
class TextCells {
public:
    // The cell of `text`, made by make() the first time.
    template <typename Make>
    KeptCell& cellOf(const char* text, Make make) {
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
        return slot.kept;
    }
    // The cell of a text kept already, or null.
    KeptCell* find(const char* text) {
        if (_slots.empty()) return nullptr;
        Slot& slot = _place(text);
        return slot.text == nullptr ? nullptr : &slot.kept;
    }

private:
    struct Slot {
        const char* text = nullptr;
        KeptCell kept;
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
