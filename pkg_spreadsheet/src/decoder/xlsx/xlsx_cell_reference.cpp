/*
 * Converts cell references such as "BC12" to one-based numbers, and column numbers back to
 * letters. referenceColumn computes the usual form directly and passes the rest to
 * cellCoordsFromCellId, which gathers the letters and has lettersToNumeric weigh them in base 26.
 */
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
    // Skips whole code points, not bytes, to match how the letters were counted.
    for (std::size_t skipped = 0; skipped < letterCount && rowStart < cellId.size(); ++skipped)
        core::nextCodePoint(cellId, rowStart);
    const std::int64_t row = core::parseInt(cellId.substr(rowStart));
    // The column comes first, then the row: "BC12" gives {55, 12}.
    return {lettersToNumeric(letters), row};
}

std::int64_t lettersToNumeric(std::string_view letters) {
    // Saturates instead of overflowing, so that an absurd column fails the column limit.
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t sum = 0;
    std::int64_t weight = 1;
    bool weightOverflow = false;
    // Runs from the last letter, so "BC" is 3 * 1 + 2 * 26 = 55. A character that is no letter
    // adds nothing but still moves the weight on.
    for (auto it = letters.rbegin(); it != letters.rend(); ++it) {
        const char c = *it;
        std::int64_t value = 0;
        if (c >= 'A' && c <= 'Z') value = c - 'A' + 1;
        else if (c >= 'a' && c <= 'z') value = c - 'a' + 1;
        if (value != 0) {
            // Dividing first shows whether value * weight still fits beside sum, without computing
            // a product that could overflow.
            if (weightOverflow || weight > (kMax - sum) / value) return kMax;
            sum += value * weight;
        }
        // Only noted here, because a weight too large matters only if another letter follows.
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

std::int64_t referenceColumn(std::string_view ref) {
    const auto isAsciiLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    std::size_t letters = 0;
    while (letters < ref.size() && isAsciiLetter(ref[letters])) ++letters;
    std::size_t digits = 0;
    while (letters + digits < ref.size() && ref[letters + digits] >= '0' && ref[letters + digits] <= '9') ++digits;
    // At most 18 digits always fit in 64 bits. The digits are checked but not converted, as only
    // the column is wanted.
    if (letters >= 1 && letters <= 3 && digits >= 1 && digits <= 18 && letters + digits == ref.size()) {
        std::int64_t column = 0;
        // Setting the space bit folds to lower case: "aB" gives 1, then 1 * 26 + 2 = 28.
        for (std::size_t i = 0; i < letters; ++i) column = column * 26 + ((ref[i] | ' ') - 'a' + 1);
        return column;
    }
    return cellCoordsFromCellId(ref)[0];  // saturates for absurdly many letters
}

std::string columnLetters(std::int64_t column) {
    std::string letters;
    // Subtracting 1 is needed because this numbering has no zero digit: 52 gives 'Z' from 51 % 26,
    // then 'A' from 51 / 26 = 1, so "AZ". Zero or less gives an empty string.
    for (; column > 0; column = (column - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return letters;
}

}  // namespace spreadsheet
