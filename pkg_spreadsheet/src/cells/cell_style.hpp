#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <utility>

namespace spreadsheet {

// The colours of one decoded cell, ARGB texts as the file gives them.
struct CellStyle {
    std::string foreground;
    std::string background;

    // Foreground FF000000, background FFFFFFFF; one shared instance for both decoders.
    static const CellStyle& defaultStyle();

    // "CellStyle(foreground: FF000000, background: FFFFFFFF)"
    std::string toString() const;

    bool operator==(const CellStyle&) const = default;
};

// The cell styles a decoder's style entries point at, each at an address that stays. Shared with
// whoever takes the rows (TableRows::keepStyles), as the texts are, so that the rows stay
// readable when the decoder has gone.
class CellStyles {
public:
    CellStyle& add(CellStyle style) { return _styles.emplace_back(std::move(style)); }

    std::size_t size() const { return _styles.size(); }
    bool empty() const { return _styles.empty(); }
    const CellStyle& operator[](std::size_t i) const { return _styles[i]; }
    auto begin() const { return _styles.begin(); }
    auto end() const { return _styles.end(); }

private:
    std::deque<CellStyle> _styles;
};

}  // namespace spreadsheet
