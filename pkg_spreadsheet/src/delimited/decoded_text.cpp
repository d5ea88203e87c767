#include "delimited/decoded_text.hpp"

#include "pkg_core/errors.hpp"
#include "pkg_core/text.hpp"
#include "util/byte_scan.hpp"

namespace spreadsheet {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Windows-1252 meanings of 0x80-0x9F; 0 where that code page leaves the byte undefined, so that
// it keeps its Latin-1 meaning.
constexpr char16_t kWindows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Latin-1, except that 0x80-0x9F read as Windows-1252 where it defines them (curly quotes,
// dashes, the euro sign and the ellipsis that spreadsheet programs on Windows write; the C1
// controls would otherwise vanish or be trimmed away).
char32_t singleByteCodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte < 0xA0 && kWindows1252[byte - 0x80] != 0) return kWindows1252[byte - 0x80];
    return byte;
}

// Strict UTF-8. ASCII cannot occur inside a multi-byte sequence, so the text is valid when every
// maximal run of non-ASCII bytes is; the ASCII stretches between them are skipped word by word.
bool isUtf8(std::string_view bytes) {
    const char* data = bytes.data();
    const std::size_t n = bytes.size();
    for (std::size_t p = 0; (p = bytescan::findNonAscii(data, p, n)) < n;) {
        std::size_t end = bytescan::findAscii(data, p, n);
        if (!core::isValidUtf8(bytes.substr(p, end - p))) return false;
        p = end;
    }
    return true;
}

TextBuffer singleByteToUtf8(std::string_view bytes) {
    std::size_t size = 0;
    for (char c : bytes) {
        char32_t code = singleByteCodePoint(static_cast<unsigned char>(c));
        size += code < 0x80 ? 1 : code < 0x800 ? 2 : 3;
    }
    TextBuffer text(size);
    char* out = text.data();
    for (char c : bytes) {
        out = core::writeUtf8(out, singleByteCodePoint(static_cast<unsigned char>(c)));
    }
    return text;
}

// The Unicode forms a delimited file may be written in, told by its byte order mark.
enum class WideForm { None, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

WideForm wideFormOf(std::string_view bytes) {
    // The UTF-32 little-endian mark begins with the UTF-16 one: it is looked for first.
    if (bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4))) return WideForm::Utf32Le;
    if (bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4))) return WideForm::Utf32Be;
    if (bytes.starts_with("\xFF\xFE")) return WideForm::Utf16Le;
    if (bytes.starts_with("\xFE\xFF")) return WideForm::Utf16Be;
    return WideForm::None;
}

std::size_t utf8Length(char32_t code) { return code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4; }

// Calls `emit` with each code point of UTF-16 or UTF-32 text after its mark. A lone surrogate,
// a code unit beyond U+10FFFF and a last unit cut short each give U+FFFD, as text decoders do,
// so that the rest of the file still reads.
template <class Emit>
void forEachWideCodePoint(std::string_view bytes, WideForm form, Emit&& emit) {
    constexpr char32_t kReplacement = 0xFFFD;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    if (form == WideForm::Utf32Le || form == WideForm::Utf32Be) {
        const bool le = form == WideForm::Utf32Le;
        std::size_t p = 4;
        for (; p + 4 <= n; p += 4) {
            const char32_t c = le ? (char32_t{b[p]} | char32_t{b[p + 1]} << 8 | char32_t{b[p + 2]} << 16 | char32_t{b[p + 3]} << 24)
                                  : (char32_t{b[p]} << 24 | char32_t{b[p + 1]} << 16 | char32_t{b[p + 2]} << 8 | char32_t{b[p + 3]});
            emit(c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) ? kReplacement : c);
        }
        if (p < n) emit(kReplacement);
        return;
    }
    const bool le = form == WideForm::Utf16Le;
    auto unit = [&](std::size_t p) -> char32_t { return le ? (b[p] | b[p + 1] << 8) : (b[p] << 8 | b[p + 1]); };
    std::size_t p = 2;
    while (p + 2 <= n) {
        const char32_t u = unit(p);
        p += 2;
        if (u >= 0xD800 && u <= 0xDBFF && p + 2 <= n) {
            const char32_t low = unit(p);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                p += 2;
                emit(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        emit(u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
    }
    if (p < n) emit(kReplacement);
}

TextBuffer wideToUtf8(std::string_view bytes, WideForm form) {
    std::size_t size = 0;
    forEachWideCodePoint(bytes, form, [&](char32_t c) { size += utf8Length(c); });
    TextBuffer text(size);
    char* out = text.data();
    forEachWideCodePoint(bytes, form, [&](char32_t c) { out = core::writeUtf8(out, c); });
    return text;
}

}  // namespace

DecodedText readDecodedText(const std::string& file) {
    TextBuffer bytes;
    bool read = false;
    try {
        bytes = core::platform::readFile(file);
        read = true;
    } catch (const core::FileSystemError&) {
        // Retried below as single-byte text, where a second failure goes to the caller.
    }
    // Excel's "Unicode text" and several database tools write UTF-16 (or UTF-32) with a mark;
    // no such mark is valid UTF-8, so these files went to the single-byte reading before.
    if (read) {
        if (const WideForm form = wideFormOf(bytes.view()); form != WideForm::None) {
            DecodedText decoded{wideToUtf8(bytes.view(), form), 0};
            bytes = TextBuffer();
            return decoded;
        }
    }
    if (read && isUtf8(bytes.view())) {
        const std::size_t bodyStart = bytes.view().starts_with(kUtf8ByteOrderMark) ? kUtf8ByteOrderMark.size() : 0;
        return DecodedText{std::move(bytes), bodyStart};
    }
    if (!read) bytes = core::platform::readFile(file);
    DecodedText decoded{singleByteToUtf8(bytes.view()), 0};
    bytes = TextBuffer();
    return decoded;
}

}  // namespace spreadsheet
