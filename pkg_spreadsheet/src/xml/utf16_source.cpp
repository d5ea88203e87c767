/*
 * Wraps a byte source so that a text beginning as UTF-16 is handed out as UTF-8. The first read
 * takes up to four bytes and settles the encoding for good; after that, either those bytes are
 * replayed and reads go straight to the wrapped source, or pieces of 64 KiB pass through a
 * converter into a buffer that the reads drain. Everything between reads lives in one shared state
 * object, so the reads must come one after another.
 */
#include "xml/utf16_source.hpp"

#include <algorithm>
#include <cstring>
#include <memory>

#include "pkg_core/errors.hpp"
#include "pkg_spreadsheet/messages.hpp"

namespace spreadsheet::xml {
namespace {

enum class Encoding { Other, Utf16LE, Utf16BE };

// The encoding the first bytes say, and how many of them are a byte order mark.
Encoding encodingOf(std::string_view head, std::size_t& markBytes) {
    markBytes = 0;
    if (head.starts_with("\xFF\xFE")) {
        markBytes = 2;
        return Encoding::Utf16LE;
    }
    if (head.starts_with("\xFE\xFF")) {
        markBytes = 2;
        return Encoding::Utf16BE;
    }
    // The length is given because the pattern holds zero bytes: built from the bare literal, the
    // view would stop at the first of them. No mark is counted here, so these four bytes are
    // converted as text.
    if (head.starts_with(std::string_view("<\0?\0", 4))) return Encoding::Utf16LE;
    if (head.starts_with(std::string_view("\0<\0?", 4))) return Encoding::Utf16BE;
    return Encoding::Other;
}

// Expects a code point up to 0x10FFFF that is no surrogate, which convert() ensures. Example for
// three bytes: 0x20AC gives 0xE0|0x2, 0x80|0x02, 0x80|0x2C, that is E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

[[noreturn]] void failUtf16() { throw core::FormatError(std::string(messages::kInvalidUtf16)); }

// Converts UTF-16 bytes in pieces, keeping what a piece cuts in half for the next one.
class Utf16Converter {
public:
    explicit Utf16Converter(bool bigEndian) : _bigEndian(bigEndian) {}

    // Converts `bytes` after what was kept; at the end nothing may be left over.
    void convert(std::string_view bytes, std::string& out, bool atEnd) {
        _kept.append(bytes);
        std::size_t p = 0;
        while (p + 2 <= _kept.size()) {
            const char32_t unit = _unit(p);
            // A pair is consumed whole below, so a low surrogate met here has no high one before
            // it.
            if (unit >= 0xDC00 && unit <= 0xDFFF) failUtf16();
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                // The low half has not arrived yet: the high one stays in _kept and is looked at
                // again with the next piece.
                if (p + 4 > _kept.size()) break;
                const char32_t low = _unit(p + 2);
                if (low < 0xDC00 || low > 0xDFFF) failUtf16();
                // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                appendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                p += 4;
                continue;
            }
            appendUtf8(out, unit);
            p += 2;
        }
        // At most three bytes remain: an odd one, or a high surrogate with or without one byte of
        // its partner.
        _kept.erase(0, p);
        if (atEnd && !_kept.empty()) failUtf16();
    }

private:
    char32_t _unit(std::size_t at) const {
        const auto first = static_cast<unsigned char>(_kept[at]);
        const auto second = static_cast<unsigned char>(_kept[at + 1]);
        return _bigEndian ? static_cast<char32_t>(first << 8 | second) : static_cast<char32_t>(second << 8 | first);
    }

    bool _bigEndian;
    std::string _kept;
};

struct ConvertingSource {
    PullReader::Source source;
    std::string head;        // the first bytes, read to tell the encoding
    bool started = false;
    Encoding encoding = Encoding::Other;
    std::unique_ptr<Utf16Converter> converter;
    std::string raw;
    std::string converted;
    std::size_t taken = 0;   // of `converted`
    bool ended = false;

    std::size_t operator()(char* out, std::size_t capacity) {
        if (!started) _start();
        if (encoding == Encoding::Other) {
            // On this path `taken` counts the bytes of head already replayed.
            if (taken < head.size()) {
                const std::size_t n = std::min(capacity, head.size() - taken);
                std::memcpy(out, head.data() + taken, n);
                taken += n;
                return n;
            }
            return source(out, capacity);
        }
        // Loops because a piece may convert to nothing, such as a single byte, and returning 0
        // would tell the reader that the text is over. The empty last piece is still converted, as
        // that is what finds a cut-off unit.
        while (taken == converted.size() && !ended) {
            converted.clear();
            taken = 0;
            raw.resize(std::size_t{1} << 16);
            const std::size_t got = source(raw.data(), raw.size());
            ended = got == 0;
            converter->convert(std::string_view(raw.data(), got), converted, ended);
        }
        const std::size_t n = std::min(capacity, converted.size() - taken);
        std::memcpy(out, converted.data() + taken, n);
        taken += n;
        return n;
    }

    // The source may give fewer bytes than asked for, so it is called until four are there or the
    // text ends.
    void _start() {
        started = true;
        char piece[4];
        while (head.size() < 4) {
            const std::size_t got = source(piece, 4 - head.size());
            if (got == 0) break;
            head.append(piece, got);
        }
        std::size_t markBytes = 0;
        encoding = encodingOf(head, markBytes);
        if (encoding == Encoding::Other) return;
        converter = std::make_unique<Utf16Converter>(encoding == Encoding::Utf16BE);
        // Not marked as the end even for a very short text: the later read that gets 0 bytes
        // checks what is left over.
        converter->convert(std::string_view(head).substr(markBytes), converted, false);
    }
};

}  // namespace

PullReader::Source utf8Source(PullReader::Source source) {
    // std::function needs a copyable callable, and ConvertingSource is move-only through its
    // unique_ptr. Copies of the returned source share one position in the text.
    auto converting = std::make_shared<ConvertingSource>();
    converting->source = std::move(source);
    return [converting](char* out, std::size_t capacity) { return (*converting)(out, capacity); };
}

}  // namespace spreadsheet::xml
