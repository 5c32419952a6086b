// Work on the player's files off the frame: encoding and writing a screenshot, replacing the
// best-run files. Each is a job for one worker thread, run in the order posted, so a slow disk
// or a sync never holds a frame up. A job reports its own outcome (one console line); it must
// not touch GL or the game's state, so it takes copies of what it writes.
//
// The worker runs at a lower scheduling priority than the game's threads (and the graphics
// driver's), so on a machine whose cores the frames keep busy the jobs take the time the frames
// leave over instead of the frames' own. The worker starts with the first job and stops when the
// object ends; `finish` waits until
// every job posted so far has run (the game's shut-down, and tests that read what was written).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class FileJobs {
public:
    // How much nicer the worker thread is than the thread that starts it (nice values end at
    // 19, the lowest priority).
    static constexpr int workerNicer = 10;

    FileJobs() = default;
    FileJobs(const FileJobs&) = delete;
    FileJobs& operator=(const FileJobs&) = delete;
    // Runs what is still queued, then joins the worker.
    ~FileJobs();

    // Queues `job`; false when it cannot be queued (no memory for it, or no worker thread can be
    // started), and it will not run. A job that runs out of memory (std::bad_alloc) costs the line
    //   A file job ran out of memory; what it was writing is lost.
    // and the worker goes on with the next.
    bool post(std::function<void()> job);
    // Returns once every job posted before the call has run.
    void finish();

private:
    void work();

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> queue;
    bool running = false;  // a job is out of the queue and not yet done
    bool stopping = false;
    std::thread worker;
};
