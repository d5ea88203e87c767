/*
 * Checks, decodes, trims, case-maps and searches UTF-8 text kept as plain bytes. Trimming and case
 * mapping read characters through nextCodePoint, which moves the caller's byte position forward,
 * and case mapping writes them back through appendUtf8. The case and character-class lookups are
 * binary searches over constant tables, so those tables must stay sorted. Validation is a separate
 * pass that reports a byte offset, and no function keeps state between calls.
 */
#include "pkg_core/text.hpp"

#include <algorithm>

#include "pkg_core/errors.hpp"

namespace core {
namespace {

// Maps one code point to a zero-terminated list, so a single letter can become several. Tables
// must be in ascending codePoint order for findCase.
struct CaseEntry {
    char32_t codePoint;
    const char32_t* mapped;
};

// Both ends belong to the range. inRanges needs the ranges ascending and without overlap.
struct CodePointRange {
    char32_t first;
    char32_t last;
};

#include "case_tables.inc"

template <std::size_t N>
bool inRanges(const CodePointRange (&ranges)[N], char32_t c) {
    // Finds the first range that does not end before c, the only one that can hold it. With ranges
    // 5-8 and 12-20, c = 10 lands on 12-20 and fails because 12 is above 10.
    auto it = std::lower_bound(std::begin(ranges), std::end(ranges), c,
                               [](const CodePointRange& r, char32_t v) { return r.last < v; });
    return it != std::end(ranges) && it->first <= c;
}

// Step back over the code point that ends at end (a byte offset); start of text gives npos.
std::size_t previousCodePointStart(std::string_view s, std::size_t end) {
    if (end == 0) return std::string_view::npos;
    // Goes back over continuation bytes, at most to the fourth byte from end, the longest UTF-8
    // sequence. For "aé" (3 bytes) and end = 3, byte 2 is a continuation, so the result is 1.
    std::size_t lead = end - 1;
    while (lead > 0 && end - lead < 4 && (static_cast<unsigned char>(s[lead]) & 0xC0) == 0x80) --lead;
    return lead;
}

// Capital sigma lower-cases to the final form when a cased letter precedes it and none follows,
// case-ignorable characters (apostrophes, combining marks...) skipped both ways.
bool isFinalSigma(std::string_view s, std::size_t sigmaStart, std::size_t sigmaEnd) {
    bool casedBefore = false;
    for (std::size_t end = sigmaStart; end > 0;) {
        std::size_t start = previousCodePointStart(s, end);
        std::size_t pos = start;
        char32_t c = nextCodePoint(s, pos);
        // Ignorable is tested before cased, so a character in both tables is skipped and does not
        // decide the result.
        if (inRanges(kCaseIgnorable, c)) {
            end = start;
            continue;
        }
        casedBefore = inRanges(kCased, c);
        break;
    }
    if (!casedBefore) return false;
    for (std::size_t pos = sigmaEnd; pos < s.size();) {
        char32_t c = nextCodePoint(s, pos);
        if (inRanges(kCaseIgnorable, c)) continue;
        // The first character that is not ignorable decides. In "ΟΔΟΣ" nothing follows the sigma,
        // so the loop never runs and the sigma is final.
        return !inRanges(kCased, c);
    }
    return true;
}

template <std::size_t N>
const CaseEntry* findCase(const CaseEntry (&table)[N], char32_t c) {
    auto it = std::lower_bound(std::begin(table), std::end(table), c,
                               [](const CaseEntry& e, char32_t v) { return e.codePoint < v; });
    // lower_bound may stop at the next higher entry, so equality must be checked before the entry
    // is used.
    return (it != std::end(table) && it->codePoint == c) ? it : nullptr;
}

template <std::size_t N>
std::string mapCase(std::string_view text, const CaseEntry (&table)[N], bool lower) {
    std::string out;
    // Only a first guess at the size: a mapping can take more bytes than its source, and the
    // string then grows.
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        unsigned char b = static_cast<unsigned char>(text[pos]);
        if (b < 0x80) {  // ASCII fast path
            char c = static_cast<char>(b);
            if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            if (!lower && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
            out.push_back(c);
            ++pos;
            continue;
        }
        // The start is kept because nextCodePoint moves pos past the character, and isFinalSigma
        // needs both edges.
        const std::size_t start = pos;
        char32_t cp = nextCodePoint(text, pos);
        // Must come before the table lookup, which sees one code point without its neighbours and
        // cannot choose between the two small sigmas.
        if (lower && cp == 0x03A3 && isFinalSigma(text, start, pos)) {
            appendUtf8(out, 0x03C2);
            continue;
        }
        if (const CaseEntry* e = findCase(table, cp)) {
            for (const char32_t* m = e->mapped; *m; ++m) appendUtf8(out, *m);
        } else {
            appendUtf8(out, cp);
        }
    }
    return out;
}

std::size_t firstInvalidUtf8(std::string_view s) noexcept {
    std::size_t pos = 0;
    while (pos < s.size()) {
        // Skip ASCII eight bytes at a time; most cell text is ASCII.
        while (pos + 8 <= s.size()) {
            std::uint64_t word;
            __builtin_memcpy(&word, s.data() + pos, 8);
            // The mask picks the top bit of each of the eight bytes, which is clear in ASCII, so
            // the byte order of the machine does not matter.
            if (word & 0x8080808080808080ULL) break;
            pos += 8;
        }
        if (pos >= s.size()) break;
        // Handles one sequence at a time, both after a word with a non-ASCII byte and in a tail
        // shorter than eight bytes.
        const std::size_t n =
            utf8SequenceLength(reinterpret_cast<const unsigned char*>(s.data()), pos, s.size());
        // pos has not moved yet, so the offset returned is the start of the bad sequence.
        if (n == 0 || n == kIncompleteUtf8) return pos;
        pos += n;
    }
    return std::string_view::npos;
}

}  // namespace

// Wider than ASCII white space: the no-break space 0xA0 and the byte order mark 0xFEFF count too.
bool isTrimSpace(char32_t c) noexcept {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// The result points into the caller's bytes and must not outlive them. " a " gives start = 1 and
// end = 2.
std::string_view trimView(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t pos = start;
        char32_t c = nextCodePoint(text, pos);
        if (!isTrimSpace(c)) break;
        start = pos;
    }
    std::size_t end = text.size();
    // Text made only of spaces leaves start at the end, so this loop is skipped and the view is
    // empty.
    while (end > start) {
        // Step back to the lead byte of the last code point.
        std::size_t lead = end - 1;
        while (lead > start && (static_cast<unsigned char>(text[lead]) & 0xC0) == 0x80) --lead;
        std::size_t pos = lead;
        char32_t c = nextCodePoint(text, pos);
        if (!isTrimSpace(c)) break;
        end = lead;
    }
    return text.substr(start, end - start);
}

std::string trim(std::string_view text) { return std::string(trimView(text)); }

bool isValidUtf8(std::string_view bytes) noexcept {
    return firstInvalidUtf8(bytes) == std::string_view::npos;
}

// The offset in the message counts bytes from 0: "ab" followed by 0xFF reports 2.
void requireUtf8(std::string_view bytes) {
    std::size_t bad = firstInvalidUtf8(bytes);
    if (bad != std::string_view::npos)
        throw FormatError("Invalid UTF-8 byte (at offset " + std::to_string(bad) + ")");
}

// pos must be below s.size() on entry, since the first byte is read unchecked. It moves by at
// least one byte, so loops over text end.
char32_t nextCodePoint(std::string_view s, std::size_t& pos) noexcept {
    unsigned char b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) { ++pos; return b0; }
    std::size_t n = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 1;
    // A stray continuation byte, or a sequence cut off by the end of the text, yields the
    // replacement character and uses up one byte.
    if (n == 1 || pos + n > s.size()) { ++pos; return 0xFFFD; }
    // The mask drops the length bits of the lead byte. For 0xC3 0xA9, n = 2 keeps 3, and (3 << 6)
    // | 0x29 gives 0xE9, "é".
    char32_t cp = b0 & (0x7F >> n);
    for (std::size_t i = 1; i < n; ++i) cp = (cp << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
    pos += n;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    char bytes[4];
    out.append(bytes, writeUtf8(bytes, cp));
}

// Counts the bytes that are not continuations, so "aé" has 3 bytes and gives 2.
std::size_t codePointCount(std::string_view text) noexcept {
    std::size_t n = 0;
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

std::size_t byteOffsetOfCodePoint(std::string_view text, std::size_t index) noexcept {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (count == index) return i;
            ++count;
        }
    }
    // An index equal to the count means the end of the text. For "aé", index 2 gives 3 and index 3
    // gives npos.
    return count == index ? text.size() : std::string_view::npos;
}

std::string toLowerCase(std::string_view text) { return mapCase(text, kLowerCase, true); }
std::string toUpperCase(std::string_view text) { return mapCase(text, kUpperCase, false); }

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    // An empty pattern is found at every position without moving pos, so the loop below would
    // never end.
    if (from.empty()) return std::string(text);
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = text.find(from, pos);
        if (hit == std::string_view::npos) break;
        if (out.empty()) out.reserve(text.size());
        out.append(text, pos, hit - pos);
        out.append(to);
        // Continues behind the match, so inserted text is not searched again: "aaa" with "aa"
        // replaced by "b" gives "ba".
        pos = hit + from.size();
    }
    // The pattern is not empty, so any hit moves pos above 0; 0 here means nothing was found.
    if (pos == 0) return std::string(text);
    out.append(text, pos, std::string_view::npos);
    return out;
}

// Items are joined without quotes or escapes; an empty list gives "[]".
std::string listText(const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out += ", ";
        out += items[i];
    }
    out += ']';
    return out;
}

}  // namespace core
