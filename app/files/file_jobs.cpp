// The file worker: one thread that runs the posted file jobs in order, off the frame.
#include "app/files/file_jobs.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <new>
#include <system_error>
#include <utility>

FileJobs::~FileJobs() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
}

bool FileJobs::post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The worker first: a job queued with no worker to run it would hold finish() for ever.
        try {
            if (!worker.joinable()) worker = std::thread(&FileJobs::work, this);
            queue.push_back(std::move(job));
        } catch (const std::system_error&) {
            return false;
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    changed.notify_all();
    return true;
}

void FileJobs::finish() {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [this] { return queue.empty() && !running; });
}

void FileJobs::work() {
    // Linux keeps a nice value per thread: this one only. Failing to lower it changes nothing
    // but the order the cores are shared in, so the result is not checked.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, thread,
                std::min(19, getpriority(PRIO_PROCESS, thread) + workerNicer));
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || !queue.empty(); });
        if (queue.empty()) return;  // stopping, with nothing left to do
        std::function<void()> job = std::move(queue.front());
        queue.pop_front();
        running = true;
        lock.unlock();
        // An exception leaving the thread would end the game; running short of memory costs the
        // job's file only.
        try {
            job();
        } catch (const std::bad_alloc&) {
            std::cout << "A file job ran out of memory; what it was writing is lost.\n"
                      << std::flush;
        }
        job = nullptr;
        lock.lock();
        running = false;
        changed.notify_all();
    }
}
