#pragma once
#include <string>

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

}  // namespace spreadsheet
