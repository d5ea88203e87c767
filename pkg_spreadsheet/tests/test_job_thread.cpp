/*
 * Drives a worker thread that takes closures from a bounded queue, and checks their order, the
 * blocking of a full queue, the passing on of a job's exception and what is dropped when the
 * worker is destroyed. hand() adds a job, finish() waits for the jobs and rethrows. Promises tell
 * a test that a job is running before it relies on that.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "util/job_thread.hpp"

using spreadsheet::JobThread;

namespace {

TEST(JobThread, RunsJobsInOrderOnAThreadOfItsOwn) {
    std::vector<int> done;  // touched by the jobs only, until finish()
    std::vector<std::thread::id> threads;
    JobThread thread(3);
    for (int i = 0; i < 200; ++i)
        thread.hand([&done, &threads, i] {
            done.push_back(i);
            threads.push_back(std::this_thread::get_id());
        });
    thread.finish();
    ASSERT_EQ(done.size(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(done[i], i);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    // Finishing again with nothing handed over returns at once.
    thread.finish();
}

TEST(JobThread, HandingOverWaitsWhileTheJobsAheadWait) {
    JobThread thread(2);
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran = 0;
    thread.hand([&started, released, &ran] {
        started.set_value();
        released.wait();
        ++ran;
    });
    // Once the first job runs it no longer takes one of the two waiting places, so the next two
    // hand() calls return and the fourth job has to wait.
    started.get_future().wait();
    thread.hand([&ran] { ++ran; });
    thread.hand([&ran] { ++ran; });  // two wait now
    std::atomic<bool> handed = false;
    std::thread late([&] {
        thread.hand([&ran] { ++ran; });
        handed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(handed);
    release.set_value();
    late.join();
    EXPECT_TRUE(handed);
    thread.finish();
    EXPECT_EQ(ran, 4);
}

TEST(JobThread, AJobThatThrowsDropsTheJobsBehindIt) {
    JobThread thread(8);
    std::atomic<int> ran = 0;
    thread.hand([&ran] { ++ran; });
    thread.hand([] { throw std::runtime_error("job failed"); });
    for (int i = 0; i < 5; ++i) thread.hand([&ran] { ++ran; });
    EXPECT_THROW(thread.finish(), std::runtime_error);
    // One job before the throw and five behind it would make six, so less than six shows that some
    // were dropped.
    EXPECT_LT(ran, 6);
    EXPECT_GE(ran, 1);
    thread.hand([&ran] { ++ran; });  // dropped as well
    EXPECT_THROW(thread.finish(), std::runtime_error);
}

TEST(JobThread, LettingItGoDropsWhatHasNotBegun) {
    std::atomic<int> ran = 0;
    std::promise<void> started;
    {
        JobThread thread(4);
        thread.hand([&] {
            started.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            ++ran;
        });
        for (int i = 0; i < 4; ++i) thread.hand([&ran] { ++ran; });
        // Without this wait the scope could end before the first job began, and that job would be
        // dropped too.
        started.get_future().wait();
    }
    // The running job ended; the four behind it never began.
    EXPECT_EQ(ran, 1);
}

}  // namespace
