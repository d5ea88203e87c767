#pragma once
// The text of a delimited file as UTF-8: decoded by its byte order mark when it begins with a
// UTF-16 or UTF-32 one; else its bytes when they are valid UTF-8, else each byte read as one
// character (Latin-1, with Windows-1252's meanings for 0x80-0x9F where it has them).
#include <cstddef>
#include <string>
#include <string_view>

#include "pkg_core/platform.hpp"

namespace spreadsheet {

// Pages of its own, so that the part a parse has passed goes back to the system early.
using TextBuffer = core::platform::PageBuffer;

struct DecodedText {
    TextBuffer text;
    std::size_t bodyStart = 0;  // past a UTF-8 byte order mark

    // The part that holds the lines.
    std::string_view body() const { return text.view().substr(bodyStart); }
};

// FileSystemError naming the path and the reason when the file cannot be read.
DecodedText readDecodedText(const std::string& file);

}  // namespace spreadsheet
