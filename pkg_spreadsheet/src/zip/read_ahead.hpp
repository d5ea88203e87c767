#pragma once
// Runs a producer of bytes on a thread of its own, a few pieces ahead of the one who reads
// them, so that inflating the next piece of an entry overlaps parsing the previous one. At most
// `piecesAhead` pieces of `pieceBytes` wait at once, so memory stays bounded whatever the entry.
// What the producer throws reaches the reader after every byte produced before it; the reader
// stops the producer by letting the ReadAhead go.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace spreadsheet {

class ReadAhead {
public:
    // Fills `out` with up to `capacity` bytes, 0 only at the end, and adds to `taken` what it
    // consumed to make them (the compressed bytes of an entry), for the reader's progress.
    using Producer = std::function<std::size_t(char* out, std::size_t capacity, std::uint64_t& taken)>;

    ReadAhead(Producer producer, std::size_t pieceBytes, std::size_t piecesAhead);
    // Stops the producer at its next piece and waits for it.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Up to `capacity` bytes into `out`, 0 only at the end; adds to `taken` what the pieces
    // begun here consumed. Throws what the producer threw once the bytes before it are read.
    std::size_t read(char* out, std::size_t capacity, std::uint64_t& taken);

private:
    struct Piece {
        std::string bytes;
        std::uint64_t taken = 0;
    };

    void _produce();
    // The next piece, waiting for it; false at the end.
    bool _next(std::uint64_t& taken);

    Producer _producer;
    std::size_t _pieceBytes;
    std::size_t _piecesAhead;

    // Shared between the two threads, under _lock.
    std::mutex _lock;
    std::condition_variable _changed;
    std::deque<Piece> _ready;
    std::vector<std::string> _spare;  // buffers of read pieces, for the producer to fill again
    std::exception_ptr _error;        // what the producer threw, after the pieces in _ready
    bool _finished = false;           // the producer gave its last piece (or threw)
    bool _stopping = false;

    // The reader's own.
    Piece _current;
    std::size_t _offset = 0;

    std::thread _thread;  // last: started once everything it uses exists
};

}  // namespace spreadsheet
