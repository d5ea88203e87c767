#pragma once
// Runs jobs one after another on a thread of its own, in the order they are handed over. Whoever
// hands them over waits while `jobsAhead` jobs wait already, so what the jobs hold stays bounded.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace spreadsheet {

class JobThread {
public:
    explicit JobThread(std::size_t jobsAhead);
    // Drops the jobs not begun and waits for the one running.
    ~JobThread();
    JobThread(const JobThread&) = delete;
    JobThread& operator=(const JobThread&) = delete;

    void hand(std::function<void()> job);
    // Waits until every job handed over has run; throws what a job threw, after which the jobs
    // behind it were dropped.
    void finish();

private:
    void _run();

    std::size_t _jobsAhead;
    std::mutex _lock;
    std::condition_variable _changed;
    std::deque<std::function<void()>> _waiting;
    bool _running = false;  // a job taken from _waiting has not ended yet
    bool _stopping = false;
    std::exception_ptr _error;

    std::thread _thread;  // last: started once everything it uses exists
};

}  // namespace spreadsheet
