#pragma once
// Byte searches eight bytes at a time, for the hot loops of delimited-text loading (line splitting,
// cell runs, the sheet's scan for line breaks and tabs) and of the XML reader (where a tag ends). Each returns the position of the first
// matching byte at or after `from`, or `size` when there is none.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace spreadsheet::bytescan {

inline constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kHighs = 0x8080808080808080ULL;

inline std::uint64_t load(const char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// High bit set in the bytes of `word` equal to `byte`. The lowest flagged byte is exact; flags
// above it may be spurious, so only the first is used.
inline std::uint64_t equalBytes(std::uint64_t word, unsigned char byte) {
    std::uint64_t x = word ^ (kOnes * byte);
    return (x - kOnes) & ~x & kHighs;
}

inline std::size_t firstFlagged(std::uint64_t flags) {
    return static_cast<std::size_t>(std::countr_zero(flags)) / 8;  // little-endian byte order
}

// First byte equal to a: for the short runs where calling memchr costs more than the search.
inline std::size_t findByte(const char* data, std::size_t from, std::size_t size, unsigned char a) {
    std::size_t p = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; p + 8 <= size; p += 8)
            if (const std::uint64_t flags = equalBytes(load(data + p), a); flags != 0) return p + firstFlagged(flags);
    }
    for (; p < size; ++p)
        if (static_cast<unsigned char>(data[p]) == a) return p;
    return size;
}

// First byte equal to a or b.
inline std::size_t findEither(const char* data, std::size_t from, std::size_t size, unsigned char a, unsigned char b) {
    std::size_t p = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; p + 8 <= size; p += 8) {
            std::uint64_t word = load(data + p);
            // Spurious flags only lie above a true one of the same set, so the lowest flag of
            // the union is exact.
            std::uint64_t flags = equalBytes(word, a) | equalBytes(word, b);
            if (flags != 0) return p + firstFlagged(flags);
        }
    }
    for (; p < size; ++p)
        if (static_cast<unsigned char>(data[p]) == a || static_cast<unsigned char>(data[p]) == b) return p;
    return size;
}

// First byte equal to a, b or c.
inline std::size_t findAny3(const char* data, std::size_t from, std::size_t size, unsigned char a, unsigned char b,
                            unsigned char c) {
    std::size_t p = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; p + 8 <= size; p += 8) {
            std::uint64_t word = load(data + p);
            std::uint64_t flags = equalBytes(word, a) | equalBytes(word, b) | equalBytes(word, c);
            if (flags != 0) return p + firstFlagged(flags);
        }
    }
    for (; p < size; ++p) {
        auto x = static_cast<unsigned char>(data[p]);
        if (x == a || x == b || x == c) return p;
    }
    return size;
}

// Whether any byte is below `limit` (at most 0x80). Words overlap at the end, so a short text
// costs one or two loads.
inline bool anyBelow(const char* data, std::size_t size, unsigned char limit) {
    if (std::endian::native == std::endian::little && size >= 8) {
        auto below = [&](std::uint64_t word) { return ((word - kOnes * limit) & ~word & kHighs) != 0; };
        for (std::size_t p = 0; p + 8 < size; p += 8)
            if (below(load(data + p))) return true;
        return below(load(data + size - 8));
    }
    for (std::size_t p = 0; p < size; ++p)
        if (static_cast<unsigned char>(data[p]) < limit) return true;
    return false;
}

// First byte at or above 0x80.
inline std::size_t findNonAscii(const char* data, std::size_t from, std::size_t size) {
    std::size_t p = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; p + 8 <= size; p += 8) {
            std::uint64_t flags = load(data + p) & kHighs;
            if (flags != 0) return p + firstFlagged(flags);
        }
    }
    for (; p < size; ++p)
        if (static_cast<unsigned char>(data[p]) >= 0x80) return p;
    return size;
}

// First byte below 0x80.
inline std::size_t findAscii(const char* data, std::size_t from, std::size_t size) {
    std::size_t p = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; p + 8 <= size; p += 8) {
            std::uint64_t flags = ~load(data + p) & kHighs;
            if (flags != 0) return p + firstFlagged(flags);
        }
    }
    for (; p < size; ++p)
        if (static_cast<unsigned char>(data[p]) < 0x80) return p;
    return size;
}

// The line feeds of a text. memchr: a plain counting loop goes byte by byte.
inline std::size_t countLineFeeds(std::string_view text) {
    std::size_t count = 0;
    const char* end = text.data() + text.size();
    // An empty view may hold no pointer at all, which memchr must not be given.
    for (const char* p = text.data(); p < end && (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr;
         ++p)
        ++count;
    return count;
}

}  // namespace spreadsheet::bytescan
