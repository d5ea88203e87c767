#pragma once
// Raw deflate (as a ZIP entry holds it), inflated piece by piece, with no checksum: ISA-L's
// streaming inflate where the build has it, zlib's otherwise. Both give the same bytes for
// the same stream; what either finds damaged, the archive reads as a damaged entry.
#include <cstddef>
#include <memory>

namespace spreadsheet {

class Inflater {
public:
    enum class Kind { Zlib, Isal };
    enum class Step {
        More,     // the stream goes on: more input, more room, or both
        End,      // the stream's end was reached (bytes after it are never looked at)
        Damaged,  // the bytes are not deflate
    };

    // The fastest inflater of the build.
    static std::unique_ptr<Inflater> make();
    // That kind, or null when the build lacks it.
    static std::unique_ptr<Inflater> make(Kind kind);
    static Kind fastest();

    virtual ~Inflater() = default;
    // Compressed bytes to go on with, once the last ones were taken (inputLeft() is 0). They
    // must stay where they are until taken.
    virtual void input(const char* data, std::size_t size) = 0;
    virtual std::size_t inputLeft() const = 0;
    // Inflates into `out`, at most `capacity` bytes (up to 1 GiB at a time); `produced` says
    // how many. Throws std::bad_alloc when the inflater runs out of memory.
    virtual Step inflate(char* out, std::size_t capacity, std::size_t& produced) = 0;
};

}  // namespace spreadsheet
