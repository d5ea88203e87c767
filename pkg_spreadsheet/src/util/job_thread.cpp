/*
 * Jobs pass from the handing thread to the worker through one queue, and one mutex guards that
 * queue, the flags and the error. A single condition variable serves the waits for room, for work
 * and for idleness, hence notify_all throughout. The first error sticks: later jobs are turned
 * away, and every finish() rethrows it.
 */
#include "util/job_thread.hpp"

#include <algorithm>
#include <utility>

namespace spreadsheet {

// At least 1: with 0, hand() would wait forever, as no queue is shorter than that.
JobThread::JobThread(std::size_t jobsAhead)
    : _jobsAhead(std::max<std::size_t>(jobsAhead, 1)), _thread([this] { _run(); }) {}

JobThread::~JobThread() {
    {
        const std::lock_guard<std::mutex> guard(_lock);
        _stopping = true;
        _waiting.clear();
    }
    _changed.notify_all();
    _thread.join();
}

void JobThread::hand(std::function<void()> job) {
    std::unique_lock<std::mutex> guard(_lock);
    _changed.wait(guard, [&] { return _waiting.size() < _jobsAhead; });
    if (_error) return;  // dropped: finish() reports the error
    _waiting.push_back(std::move(job));
    guard.unlock();
    _changed.notify_all();
}

void JobThread::finish() {
    std::unique_lock<std::mutex> guard(_lock);
    _changed.wait(guard, [&] { return _waiting.empty() && !_running; });
    if (_error) std::rethrow_exception(_error);
}

void JobThread::_run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> guard(_lock);
            _changed.wait(guard, [&] { return _stopping || !_waiting.empty(); });
            if (_stopping) return;
            job = std::move(_waiting.front());
            _waiting.pop_front();
            // Set under the same lock as the pop, so finish() cannot see an empty queue and
            // nothing running before this job has begun.
            _running = true;
        }
        _changed.notify_all();  // room for the next job
        std::exception_ptr error;
        try {
            job();
        } catch (...) {
            error = std::current_exception();
        }
        job = nullptr;  // what the job held is freed on this thread, outside the lock
        {
            const std::lock_guard<std::mutex> guard(_lock);
            _running = false;
            if (error) {
                _error = error;
                _waiting.clear();
            }
        }
        _changed.notify_all();
    }
}

}  // namespace spreadsheet
