#include "app/files/file_jobs.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Jobs run in the order posted, off the posting thread, and finish() waits for all of them,
// including one that is slow (a disk sync).
TEST(FileJobs, RunsInOrderOffTheCallerAndFinishWaits) {
    FileJobs jobs;
    std::vector<int> order;
    std::atomic<bool> offCaller{true};
    const std::thread::id caller = std::this_thread::get_id();
    for (int i = 0; i < 5; ++i) {
        jobs.post([&, i] {
            if (std::this_thread::get_id() == caller) offCaller = false;
            if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            order.push_back(i);
        });
    }
    jobs.finish();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(offCaller);
}

// Jobs still queued when the object ends are run, not dropped: a record posted at the last
// frame is still written.
TEST(FileJobs, EndingRunsWhatIsQueued) {
    std::atomic<int> done{0};
    {
        FileJobs jobs;
        jobs.post([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            ++done;
        });
        jobs.post([&] { ++done; });
    }
    EXPECT_EQ(done, 2);
}

// finish() with nothing posted returns at once, and the worker can be used again after it.
TEST(FileJobs, FinishWithoutJobsAndReuse) {
    FileJobs jobs;
    jobs.finish();
    int ran = 0;
    jobs.post([&] { ++ran; });
    jobs.finish();
    jobs.post([&] { ++ran; });
    jobs.finish();
    EXPECT_EQ(ran, 2);
}

// Catches a worker that competes with the frames' threads at their own priority: a screenshot's
// encoding then slows the frames after it on a machine whose cores the drawing keeps busy.
TEST(FileJobs, TheWorkerRunsNicerThanTheThreadThatStartedIt) {
    const auto niceOf = [] {
        return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    };
    const int caller = niceOf();
    int worker = caller;
    FileJobs jobs;
    jobs.post([&] { worker = niceOf(); });
    jobs.finish();
    EXPECT_EQ(worker, std::min(19, caller + FileJobs::workerNicer));
}

}  // namespace
