#include "decoder/xlsx/xlsx_cell_reference.hpp"

#include <limits>
#include <string>

#include "pkg_core/numbers.hpp"
#include "pkg_core/text.hpp"

namespace spreadsheet {

std::vector<std::int64_t> cellCoordsFromCellId(std::string_view cellId) {
    std::string letters;
    std::size_t letterCount = 0;
    for (std::size_t pos = 0; pos < cellId.size();) {
        const char32_t letter = letterOnly(core::nextCodePoint(cellId, pos));
        if (letter != 0) {
            letters.push_back(static_cast<char>(letter));
            ++letterCount;
        }
    }
    // The letters are taken to lead the reference: the row text starts at the character
    // position equal to their number, wherever they actually stood.
    std::size_t rowStart = 0;
    for (std::size_t skipped = 0; skipped < letterCount && rowStart < cellId.size(); ++skipped)
        core::nextCodePoint(cellId, rowStart);
    const std::int64_t row = core::parseInt(cellId.substr(rowStart));
    return {lettersToNumeric(letters), row};
}

std::int64_t lettersToNumeric(std::string_view letters) {
    // Saturates instead of overflowing, so that an absurd column fails the column limit.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t sum = 0;
    std::int64_t weight = 1;
    bool weightOverflow = false;
    for (auto it = letters.rbegin(); it != letters.rend(); ++it) {
        const char c = *it;
        std::int64_t value = 0;
        if (c >= 'A' && c <= 'Z') value = c - 'A' + 1;
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 1;
        if (value != 0) {
            if (weightOverflow || weight > (kMax - sum) / value) return kMax;
            sum += value * weight;
        }
        if (weight > kMax / 26) weightOverflow = true;
        else weight *= 26;
    }
    return sum;
}

char32_t letterOnly(char32_t codePoint) {
    if (codePoint >= U'A' && codePoint <= U'Z') return codePoint;
    if (codePoint >= U'a' && codePoint <= U'z') return codePoint - (U'a' - U'A');
    return 0;
}

}  // namespace spreadsheet
