/*
 * Builds style values, either the shared default or one from two colours, and turns a style's five
 * fields into readable text or a hash.
 */
#include "pkg_spreadsheet/style.hpp"

#include <functional>

namespace spreadsheet {

const Style& Style::defaultStyle() {
    // Built once, on the first call, even when threads race; callers all get a reference to this
    // one object.
    static const Style style{};
    return style;
}

Style Style::fromColors(std::string fontColor, std::string backgroundColor) {
    Style style;
    style.fontColor = std::move(fontColor);
    style.backgroundColor = std::move(backgroundColor);
    return style;
}

std::string Style::toString() const {
    return "Style(align=" + align + ", fontColor=" + fontColor + ", backgroundColor=" + backgroundColor +
           ", bold=" + (bold ? "true" : "false") + ", italic=" + (italic ? "true" : "false") + ")";
}

std::size_t Style::hashCode() const {
    std::size_t h = std::hash<std::string>{}(align);
    // Multiplying by 31 before each addition makes order count, so swapped font and background
    // colours normally hash differently.
    for (std::size_t part : {std::hash<std::string>{}(fontColor), std::hash<std::string>{}(backgroundColor),
                             std::hash<bool>{}(bold), std::hash<bool>{}(italic)})
        h = h * 31 + part;
    return h;
}

}  // namespace spreadsheet
