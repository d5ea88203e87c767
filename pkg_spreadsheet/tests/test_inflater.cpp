// Both inflaters, held to one contract: the same bytes for every valid stream however it is cut
// into pieces, the end told exactly, and damage told, by each alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <zlib.h>

#include "zip/inflater.hpp"

namespace spreadsheet {
namespace {

std::string deflateRaw(const std::string& data, int level, int strategy = Z_DEFAULT_STRATEGY) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, strategy), Z_OK);
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// Text with long and short repeats, as a worksheet has, and some bytes that do not repeat.
std::string sampleText(std::size_t size) {
    std::mt19937 random(7);
    std::string text;
    while (text.size() < size) {
        text += "<c r=\"B" + std::to_string(text.size() % 977) + "\" s=\"3\"><v>" + std::to_string(random()) + "</v></c>";
        if (random() % 5 == 0) text += static_cast<char>(random());
    }
    text.resize(size);
    return text;
}

enum class Ending { End, Damaged, CutShort };

struct Outcome {
    std::string bytes;
    Ending ending;
};

// Drives an inflater as the archive does: input in pieces of `inPiece`, output in `outPiece`.
Outcome inflateAll(Inflater& inflater, const std::string& stream, std::size_t inPiece, std::size_t outPiece) {
    Outcome outcome{{}, Ending::CutShort};
    std::size_t taken = 0;
    std::string out(outPiece, '\0');
    for (;;) {
        if (inflater.inputLeft() == 0 && taken < stream.size()) {
            const std::size_t size = std::min(inPiece, stream.size() - taken);
            inflater.input(stream.data() + taken, size);
            taken += size;
        }
        std::size_t produced = 0;
        const Inflater::Step step = inflater.inflate(out.data(), out.size(), produced);
        outcome.bytes.append(out, 0, produced);
        if (step == Inflater::Step::End) return outcome.ending = Ending::End, outcome;
        if (step == Inflater::Step::Damaged) return outcome.ending = Ending::Damaged, outcome;
        if (inflater.inputLeft() == 0 && taken == stream.size() && produced < out.size()) return outcome;
    }
}

class InflaterKinds : public ::testing::TestWithParam<Inflater::Kind> {
protected:
    std::unique_ptr<Inflater> make() {
        auto inflater = Inflater::make(GetParam());
        if (!inflater) ADD_FAILURE() << "this build has no such inflater";
        return inflater;
    }
};

std::vector<Inflater::Kind> builtKinds() {
    std::vector<Inflater::Kind> kinds{Inflater::Kind::Zlib};
    if (Inflater::make(Inflater::Kind::Isal)) kinds.push_back(Inflater::Kind::Isal);
    return kinds;
}

TEST_P(InflaterKinds, ValidStreamsGiveTheirBytesInAnyPieces) {
    struct Case {
        const char* what;
        std::size_t size;
        int level;
        int strategy;
    };
    const Case cases[] = {
        {"empty", 0, 6, Z_DEFAULT_STRATEGY},
        {"one byte", 1, 6, Z_DEFAULT_STRATEGY},
        {"stored blocks", 70'000, 0, Z_DEFAULT_STRATEGY},  // two of them: one holds 65,535 bytes
        {"fixed codes", 50'000, 6, Z_FIXED},
        {"dynamic codes, fast", 300'000, 1, Z_DEFAULT_STRATEGY},
        {"dynamic codes, best", 300'000, 9, Z_DEFAULT_STRATEGY},
        {"repeats only", 200'000, 9, Z_RLE},
    };
    const std::size_t pieces[][2] = {{1u << 20, 1u << 20}, {1, 1u << 20}, {1u << 20, 1}, {7, 33}, {4096, 65536}};
    for (const Case& c : cases) {
        const std::string text = c.what == std::string("repeats only") ? std::string(c.size, 'x') : sampleText(c.size);
        const std::string stream = deflateRaw(text, c.level, c.strategy);
        for (const auto& [in, out] : pieces) {
            // A byte out at a time is slow on the large cases; the smaller ones cover it.
            if (out == 1 && c.size > 70'000) continue;
            SCOPED_TRACE(std::string(c.what) + ", in " + std::to_string(in) + ", out " + std::to_string(out));
            const auto inflater = make();
            const Outcome outcome = inflateAll(*inflater, stream, in, out);
            EXPECT_EQ(outcome.ending, Ending::End);
            EXPECT_TRUE(outcome.bytes == text) << outcome.bytes.size() << " bytes of " << text.size();
        }
    }
}

TEST_P(InflaterKinds, BytesAfterTheEndAreNotRead) {
    const std::string text = sampleText(10'000);
    const std::string stream = deflateRaw(text, 6) + "PK\x01\x02 whatever follows the entry";
    for (const std::size_t in : {std::size_t{1}, std::size_t{5}, stream.size()}) {
        const auto inflater = make();
        const Outcome outcome = inflateAll(*inflater, stream, in, 4096);
        EXPECT_EQ(outcome.ending, Ending::End);
        EXPECT_TRUE(outcome.bytes == text);
    }
}

TEST_P(InflaterKinds, AStreamCutShortNeverEnds) {
    const std::string text = sampleText(100'000);
    const std::string stream = deflateRaw(text, 6);
    for (const std::size_t keep : {std::size_t{0}, std::size_t{1}, stream.size() / 2, stream.size() - 1}) {
        SCOPED_TRACE(keep);
        const auto inflater = make();
        const Outcome outcome = inflateAll(*inflater, stream.substr(0, keep), 1000, 4096);
        EXPECT_NE(outcome.ending, Ending::End);
        EXPECT_TRUE(text.starts_with(outcome.bytes));
    }
}

TEST_P(InflaterKinds, BytesThatAreNotDeflateAreDamaged) {
    const std::string cases[] = {
        std::string("\x07", 1),                              // a last block of the reserved type
        std::string("\x01\x05\x00\x05\x00hello", 10),        // stored: the length's complement is wrong
        std::string("\x03\x02\x00\x00", 4),                  // fixed codes: a copy from before the start
        std::string("\x05\xE0") + std::string(12, '\xFF'),    // dynamic codes: an incomplete code-length code
    };
    for (const std::string& stream : cases) {
        SCOPED_TRACE(::testing::PrintToString(stream));
        const auto inflater = make();
        EXPECT_EQ(inflateAll(*inflater, stream, stream.size(), 4096).ending, Ending::Damaged);
    }
}

INSTANTIATE_TEST_SUITE_P(Built, InflaterKinds, ::testing::ValuesIn(builtKinds()),
                         [](const auto& info) { return info.param == Inflater::Kind::Zlib ? "zlib" : "isal"; });

// Where the build has both, a damaged entry must read the same whichever inflates it: each byte
// of a valid stream changed in turn, and both agree on the ending and the bytes before it.
TEST(Inflaters, AgreeOnDamagedStreams) {
    if (!Inflater::make(Inflater::Kind::Isal)) GTEST_SKIP() << "this build inflates with zlib only";
    const std::string text = sampleText(3'000);
    std::mt19937 random(11);
    for (const int level : {1, 6, 9}) {
        const std::string stream = deflateRaw(text, level);
        for (std::size_t at = 0; at < stream.size(); ++at) {
            std::string damaged = stream;
            damaged[at] = static_cast<char>(damaged[at] ^ (1 + random() % 255));
            const auto zlib = Inflater::make(Inflater::Kind::Zlib);
            const auto isal = Inflater::make(Inflater::Kind::Isal);
            const Outcome a = inflateAll(*zlib, damaged, damaged.size(), 1 << 16);
            const Outcome b = inflateAll(*isal, damaged, damaged.size(), 1 << 16);
            ASSERT_EQ(a.ending == Ending::End, b.ending == Ending::End) << "level " << level << ", byte " << at;
            if (a.ending == Ending::End) {
                ASSERT_TRUE(a.bytes == b.bytes) << "level " << level << ", byte " << at;
            }
        }
    }
}

}  // namespace
}  // namespace spreadsheet
