/*
 * Puts zlib and, where the build has it, ISA-L behind one streaming interface. The caller lends
 * compressed bytes through input() and calls inflate() repeatedly, watching inputLeft() to know
 * when to lend more. Each class keeps its library's stream state between calls and translates the
 * library's result into a Step.
 */
#include "zip/inflater.hpp"

#include <algorithm>
#include <cstdint>
#include <new>

#include <zlib.h>
#if BRIEFING_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

namespace spreadsheet {
namespace {

// Both libraries count in 32 bits.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

// Not copyable, since two objects would end the same zlib state.
class ZlibInflater final : public Inflater {
public:
    ZlibInflater() {
        // Negative window bits tell zlib to expect raw deflate, with no zlib or gzip header and
        // trailer.
        if (inflateInit2(&_stream, -MAX_WBITS) != Z_OK) throw std::bad_alloc();
    }
    ~ZlibInflater() override { inflateEnd(&_stream); }
    ZlibInflater(const ZlibInflater&) = delete;
    ZlibInflater& operator=(const ZlibInflater&) = delete;

    void input(const char* data, std::size_t size) override {
        // The cast is for zlib's pointer type; the bytes are only read. Nothing is copied here, so
        // the stream points into the caller's buffer.
        _stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        _stream.avail_in = static_cast<uInt>(std::min(size, kMaxPiece));
    }
    std::size_t inputLeft() const override { return _stream.avail_in; }

    Step inflate(char* out, std::size_t capacity, std::size_t& produced) override {
        _stream.next_out = reinterpret_cast<Bytef*>(out);
        _stream.avail_out = static_cast<uInt>(std::min(capacity, kMaxPiece));
        const uInt before = _stream.avail_out;
        const int result = ::inflate(&_stream, Z_NO_FLUSH);
        // What was produced is how far the free room shrank: 4096 before and 1096 after means 3000
        // bytes. It is set before any outcome is returned, so the last bytes count at End too.
        produced = before - _stream.avail_out;
        if (result == Z_STREAM_END) return Step::End;
        // Tested before the general failure below, so that a shortage of memory is not reported as
        // damaged data.
        if (result == Z_MEM_ERROR) throw std::bad_alloc();
        // Z_BUF_ERROR: no progress was possible, which the caller tells by what is left.
        if (result != Z_OK && result != Z_BUF_ERROR) return Step::Damaged;
        return Step::More;
    }

private:
    z_stream _stream{};
};

#if BRIEFING_HAVE_ISAL
class IsalInflater final : public Inflater {
public:
    IsalInflater() : _state(std::make_unique<inflate_state>()) {
        isal_inflate_init(_state.get());
        _state->crc_flag = ISAL_DEFLATE;  // raw deflate, no checksum kept
    }

    void input(const char* data, std::size_t size) override {
        _state->next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(data));
        _state->avail_in = static_cast<std::uint32_t>(std::min(size, kMaxPiece));
    }
    std::size_t inputLeft() const override { return _state->avail_in; }

    Step inflate(char* out, std::size_t capacity, std::size_t& produced) override {
        _state->next_out = reinterpret_cast<std::uint8_t*>(out);
        _state->avail_out = static_cast<std::uint32_t>(std::min(capacity, kMaxPiece));
        const std::uint32_t before = _state->avail_out;
        const int result = isal_inflate(_state.get());
        produced = before - _state->avail_out;
        // Only negative codes are errors; stopping for want of input or room falls through to
        // More.
        if (result < 0) return Step::Damaged;
        // The last block decoded and every byte of it handed out.
        if (_state->block_state == ISAL_BLOCK_FINISH) return Step::End;
        return Step::More;
    }

private:
    std::unique_ptr<inflate_state> _state;  // large (its window and tables): not on the stack
};
#endif

}  // namespace

Inflater::Kind Inflater::fastest() {
#if BRIEFING_HAVE_ISAL
    return Kind::Isal;
#else
    return Kind::Zlib;
#endif
}

// Never null: fastest() names Isal under the same build condition that compiles IsalInflater.
std::unique_ptr<Inflater> Inflater::make() { return make(fastest()); }

std::unique_ptr<Inflater> Inflater::make(Kind kind) {
    switch (kind) {
    case Kind::Zlib:
        return std::make_unique<ZlibInflater>();
    case Kind::Isal:
#if BRIEFING_HAVE_ISAL
        return std::make_unique<IsalInflater>();
#else
        return nullptr;
#endif
    }
    // Reached only by a value outside the enumerators, as each case returns.
    return nullptr;
}

}  // namespace spreadsheet
