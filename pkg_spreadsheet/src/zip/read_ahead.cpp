/*
 * Runs a producer on its own thread so that bytes are ready before they are asked for. The thread
 * fills pieces into a bounded queue; read() copies from the oldest one, and its buffer then goes
 * back for reuse. An exception of the producer is kept and thrown to the reader after the queued
 * pieces.
 */
#include "zip/read_ahead.hpp"

#include <algorithm>
#include <cstring>
#include <utility>

namespace spreadsheet {

// The thread uses the other members at once, so the class must declare them before _thread. With
// zero piecesAhead the producer would wait forever; with zero pieceBytes the text would end at
// once.
ReadAhead::ReadAhead(Producer producer, std::size_t pieceBytes, std::size_t piecesAhead)
    : _producer(std::move(producer)),
      _pieceBytes(std::max<std::size_t>(pieceBytes, 1)),
      _piecesAhead(std::max<std::size_t>(piecesAhead, 1)),
      _thread([this] { _produce(); }) {}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard<std::mutex> guard(_lock);
        _stopping = true;
    }
    _changed.notify_all();
    // Waits out a producer call in progress: _stopping is looked at only between pieces.
    _thread.join();
}

void ReadAhead::_produce() {
    try {
        for (;;) {
            Piece piece;
            {
                std::unique_lock<std::mutex> guard(_lock);
                _changed.wait(guard, [&] { return _stopping || _ready.size() < _piecesAhead; });
                if (_stopping) return;
                if (!_spare.empty()) {
                    piece.bytes = std::move(_spare.back());
                    _spare.pop_back();
                }
            }
            // A reused buffer mostly has this size already: then resizing writes nothing.
            piece.bytes.resize(_pieceBytes);
            std::size_t filled = 0;
            while (filled < _pieceBytes) {
                const std::size_t got = _producer(piece.bytes.data() + filled, _pieceBytes - filled, piece.taken);
                // A partly filled piece is still queued and the next round asks again, so the
                // producer must keep returning 0 after its end.
                if (got == 0) break;
                filled += got;
            }
            piece.bytes.resize(filled);
            const bool last = filled == 0;
            {
                const std::lock_guard<std::mutex> guard(_lock);
                if (last) _finished = true;
                else _ready.push_back(std::move(piece));
            }
            _changed.notify_all();
            if (last) return;
        }
    } catch (...) {
        {
            const std::lock_guard<std::mutex> guard(_lock);
            _error = std::current_exception();
            _finished = true;
        }
        _changed.notify_all();
    }
}

bool ReadAhead::_next(std::uint64_t& taken) {
    std::unique_lock<std::mutex> guard(_lock);
    if (_current.bytes.capacity() > 0) _spare.push_back(std::move(_current.bytes));
    // Left empty so that after the end or an error a further read() comes back here and gets the
    // same answer.
    _current = Piece();
    _offset = 0;
    _changed.wait(guard, [&] { return !_ready.empty() || _finished; });
    if (_ready.empty()) {
        if (_error) std::rethrow_exception(_error);
        return false;
    }
    _current = std::move(_ready.front());
    _ready.pop_front();
    guard.unlock();
    _changed.notify_all();  // room for the producer
    taken += _current.taken;
    return true;
}

// With 1000-byte pieces, reads of 600 give 600, 400, 600. _current and _offset are used here
// without the lock, so only one thread may read.
std::size_t ReadAhead::read(char* out, std::size_t capacity, std::uint64_t& taken) {
    // One piece at a time: bytes copied are handed out before a later piece's error is thrown.
    if (capacity == 0) return 0;
    if (_offset == _current.bytes.size() && !_next(taken)) return 0;
    const std::size_t step = std::min(capacity, _current.bytes.size() - _offset);
    std::memcpy(out, _current.bytes.data() + _offset, step);
    _offset += step;
    return step;
}

}  // namespace spreadsheet
