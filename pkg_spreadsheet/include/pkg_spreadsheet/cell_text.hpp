#pragma once
// The text of one sheet cell in 16 bytes: a short text held in the cell itself, or a view of a
// text kept elsewhere (the file's decoded text, a workbook's shared string), so that a text shown
// by thousands of cells exists once. Whoever builds a sheet keeps the owners of those texts alive
// as long as the sheet.
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spreadsheet {

class CellText {
public:
    static constexpr std::size_t kInlineCapacity = 15;

    // The empty text.
    CellText() noexcept : _bytes{} {}

    // A copy of `text` in the cell; at most kInlineCapacity bytes.
    static CellText held(std::string_view text) noexcept {
        CellText cell;
        if (!text.empty()) std::memcpy(cell._bytes, text.data(), text.size());
        cell._bytes[kTagByte] = static_cast<unsigned char>(text.size());
        return cell;
    }
    // A view of `text`, which must outlive the cell and every copy of it.
    static CellText referring(std::string_view text) noexcept {
        if (text.size() <= kInlineCapacity) return held(text);
        CellText cell;
        const char* data = text.data();
        const std::uint64_t size = text.size();
        const auto low = static_cast<std::uint32_t>(size);
        const auto high = static_cast<std::uint16_t>(size >> 32);  // texts below 256 TiB
        std::memcpy(cell._bytes, &data, sizeof data);
        std::memcpy(cell._bytes + 8, &low, sizeof low);
        std::memcpy(cell._bytes + 12, &high, sizeof high);
        cell._bytes[kTagByte] = kReferringTag;
        return cell;
    }

    // A view of the text, only of a cell that stays: a short text lies inside the cell, so a view
    // of a temporary cell (a row's cell read by value) would dangle, and does not compile.
    std::string_view view() const& noexcept {
        if (_bytes[kTagByte] != kReferringTag)
            return {reinterpret_cast<const char*>(_bytes), _bytes[kTagByte]};
        const char* data = nullptr;
        std::uint32_t low = 0;
        std::uint16_t high = 0;
        std::memcpy(&data, _bytes, sizeof data);
        std::memcpy(&low, _bytes + 8, sizeof low);
        std::memcpy(&high, _bytes + 12, sizeof high);
        return {data, static_cast<std::size_t>(low) | (static_cast<std::size_t>(high) << 32)};
    }
    std::string_view view() const&& = delete;
    const char* data() const& noexcept { return view().data(); }
    const char* data() const&& = delete;
    std::size_t size() const noexcept { return view().size(); }
    bool empty() const noexcept { return _bytes[kTagByte] == 0; }
    // Whether the text lives outside the cell (cells showing one shared text refer to one place).
    bool isReference() const noexcept { return _bytes[kTagByte] == kReferringTag; }

    // A copy, for callers that want a std::string of their own.
    explicit operator std::string() const { return std::string(view()); }
    std::string str() const { return std::string(view()); }

    // Append the text to `out`: safe on a temporary cell.
    void appendTo(std::string& out) const { out += view(); }

    friend bool operator==(const CellText& a, const CellText& b) noexcept { return a.view() == b.view(); }
    friend bool operator==(const CellText& a, std::string_view b) noexcept { return a.view() == b; }
    friend bool operator==(const CellText& a, const std::string& b) noexcept { return a.view() == b; }
    friend bool operator==(const CellText& a, const char* b) noexcept { return a.view() == b; }

    // The empty text, for padded cells that are not stored.
    static const CellText& none() noexcept;

private:
    static constexpr std::size_t kTagByte = 15;
    static constexpr unsigned char kReferringTag = 0xFF;

    // Held: the characters, then their count in the last byte. Referring: pointer, size, tag.
    alignas(8) unsigned char _bytes[16];
};

static_assert(sizeof(CellText) == 16);

std::ostream& operator<<(std::ostream& out, const CellText& text);

}  // namespace spreadsheet
