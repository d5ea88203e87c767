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
