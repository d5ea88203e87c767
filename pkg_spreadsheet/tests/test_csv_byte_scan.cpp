/*
 * Runs each bytescan search on random short texts and requires the same answer as naive, a plain
 * loop over the bytes. The index searches must return the text's size on a miss, as naive does;
 * anyBelow gives only yes or no, so it is compared with whether naive stopped before the end.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "util/byte_scan.hpp"

namespace bs = spreadsheet::bytescan;

namespace {

// Bytes reach match as unsigned char: where char is signed, 0xFF would arrive as -1 and a test
// such as c >= 0x80 would fail.
std::size_t naive(const std::string& s, std::size_t from, auto match) {
    for (std::size_t p = from; p < s.size(); ++p)
        if (match(static_cast<unsigned char>(s[p]))) return p;
    return s.size();
}

}  // namespace

// Word-at-a-time searches against a byte loop, over texts whose bytes sit next to the searched
// ones (0x00, 0x01, 0x7F, 0x80, 0xFF, neighbours), every start and length up to 40 bytes.
TEST(ByteScan, AgreesWithAByteLoop) {
    // 0x8A is '\n' with the top bit set, and 0x0B and '-' are one above '\n' and ','.
    const unsigned char alphabet[] = {0x00, 0x01, '\t', '\n', '\r', 0x0B, ',', '-', '"', 0x1B, 0x7F, 0x80, 0x8A, 0xE2, 0xFF};
    // The fixed seed repeats the same texts on every run, so a failure can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        std::string s(random() % 41, '\0');
        for (char& c : s) c = static_cast<char>(alphabet[random() % sizeof alphabet]);
        // from may equal the size, which covers searching an empty range.
        const std::size_t from = s.empty() ? 0 : random() % (s.size() + 1);
        SCOPED_TRACE(testing::PrintToString(s) + " from " + std::to_string(from));
        ASSERT_EQ(bs::findEither(s.data(), from, s.size(), '\r', '\n'),
                  naive(s, from, [](unsigned char c) { return c == '\r' || c == '\n'; }));
        ASSERT_EQ(bs::findEither(s.data(), from, s.size(), ',', '"'),
                  naive(s, from, [](unsigned char c) { return c == ',' || c == '"'; }));
        ASSERT_EQ(bs::findByte(s.data(), from, s.size(), '"'), naive(s, from, [](unsigned char c) { return c == '"'; }));
        ASSERT_EQ(bs::findByte(s.data(), from, s.size(), 0xFF), naive(s, from, [](unsigned char c) { return c == 0xFF; }));
        ASSERT_EQ(bs::findAny3(s.data(), from, s.size(), '\r', '\n', '\t'),
                  naive(s, from, [](unsigned char c) { return c == '\r' || c == '\n' || c == '\t'; }));
        ASSERT_EQ(bs::findEither(s.data(), from, s.size(), 0x00, 0xFF),
                  naive(s, from, [](unsigned char c) { return c == 0x00 || c == 0xFF; }));
        // anyBelow takes a start pointer and the remaining length, not an index. The bound is
        // exclusive: '\r' (0x0D) counts, 0x1B does not.
        ASSERT_EQ(bs::anyBelow(s.data() + from, s.size() - from, 0x0E),
                  naive(s, from, [](unsigned char c) { return c < 0x0E; }) < s.size());
        ASSERT_EQ(bs::anyBelow(s.data() + from, s.size() - from, 0x80),
                  naive(s, from, [](unsigned char c) { return c < 0x80; }) < s.size());
        ASSERT_EQ(bs::findNonAscii(s.data(), from, s.size()), naive(s, from, [](unsigned char c) { return c >= 0x80; }));
        ASSERT_EQ(bs::findAscii(s.data(), from, s.size()), naive(s, from, [](unsigned char c) { return c < 0x80; }));
    }
}
