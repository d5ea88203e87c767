#pragma once
#include <array>
#include <cstddef>
#include <string>

namespace spreadsheet {

// How one cell is presented. Immutable value; equal when all five fields are equal.
struct Style {
    std::string align = "left";
    std::string fontColor = "FF000000";
    std::string backgroundColor = "FFFFFFFF";
    bool bold = false;
    bool italic = false;

    // The default cell style: left, FF000000 on FFFFFFFF, neither bold nor italic.
    static const Style& defaultStyle();
    // A style from decoded colours; the other fields as in the default cell style.
    static Style fromColors(std::string fontColor, std::string backgroundColor);

    // "Style(align=left, fontColor=FF000000, backgroundColor=FFFFFFFF, bold=false, italic=false)"
    std::string toString() const;
    std::size_t hashCode() const;

    bool operator==(const Style&) const = default;
};

}  // namespace spreadsheet

template <>
struct std::hash<spreadsheet::Style> {
    std::size_t operator()(const spreadsheet::Style& s) const noexcept { return s.hashCode(); }
};
