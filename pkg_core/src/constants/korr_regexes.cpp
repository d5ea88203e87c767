#include "pkg_core/korr_regexes.hpp"

namespace core {

// A direct matcher for reInteger; the pattern is fixed, so no regular-expression engine is needed.
bool matchesInteger(std::string_view text) noexcept {
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    return true;
}

}  // namespace core
