#pragma once
// UTF-8 text helpers. Text is UTF-8 in std::string everywhere; positions that the
// domain counts are code points.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// The white space that trimming removes: U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000, U+FEFF.
bool isTrimSpace(char32_t c) noexcept;

// Removes trimming white space from both ends.
std::string trim(std::string_view text);
std::string_view trimView(std::string_view text);

// What utf8SequenceLength gives for a sound start that the end of the bytes cuts off.
inline constexpr std::size_t kIncompleteUtf8 = static_cast<std::size_t>(-1);
// The length of the well-formed UTF-8 sequence at s[pos] (pos < size): 0 when it is malformed
// (overlong, surrogate, beyond U+10FFFF), kIncompleteUtf8 when it starts soundly but `size` cuts
// it off, so that a reader fed in pieces can wait for the rest. Inline: the XML reader asks it
// for every non-ASCII character.
inline std::size_t utf8SequenceLength(const unsigned char* s, std::size_t pos, std::size_t size) noexcept {
    const unsigned char b0 = s[pos];
    if (b0 < 0x80) return 1;
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) n = 2;
    else if (b0 == 0xE0) { n = 3; lo = 0xA0; }
    else if (b0 == 0xED) { n = 3; hi = 0x9F; }
    else if (b0 >= 0xE1 && b0 <= 0xEF) n = 3;
    else if (b0 == 0xF0) { n = 4; lo = 0x90; }
    else if (b0 == 0xF4) { n = 4; hi = 0x8F; }
    else if (b0 >= 0xF1 && b0 <= 0xF3) n = 4;
    else return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (pos + i >= size) return kIncompleteUtf8;
        const unsigned char b = s[pos + i];
        if (i == 1 ? (b < lo || b > hi) : (b < 0x80 || b > 0xBF)) return 0;
    }
    return n;
}

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes) noexcept;
// Throws FormatError naming the offset when the bytes are not well-formed UTF-8.
void requireUtf8(std::string_view bytes);

// Reads the code point starting at pos of well-formed UTF-8 and advances pos past it.
char32_t nextCodePoint(std::string_view text, std::size_t& pos) noexcept;
// Writes the UTF-8 form of a code point (1 to 4 bytes) at out and returns the end. Inline: the
// decoders write into buffers they sized beforehand, one character at a time.
inline char* writeUtf8(char* out, char32_t codePoint) noexcept {
    if (codePoint < 0x80) {
        *out++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *out++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return out;
}
void appendUtf8(std::string& out, char32_t codePoint);
std::size_t codePointCount(std::string_view text) noexcept;
// Byte offset of code point number index; text.size() when index == count; npos beyond.
std::size_t byteOffsetOfCodePoint(std::string_view text, std::size_t index) noexcept;

// Locale-independent Unicode case mappings (full mappings, so "ß" upper-cases to "SS").
std::string toLowerCase(std::string_view text);
std::string toUpperCase(std::string_view text);

// Replaces every non-overlapping occurrence, left to right.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// Text form of a list: "[" + the items joined by ", " + "]"; "[]" when empty.
std::string listText(const std::vector<std::string>& items);

}  // namespace core
