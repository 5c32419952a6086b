// The file worker: one thread that runs the posted file jobs in order, off the frame.
#include "app/files/file_jobs.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

FileJobs fileJobs;

FileJobs::~FileJobs() {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
}

void FileJobs::post(std::function<void()> job) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(job));
        if (!worker.joinable()) worker = std::thread(&FileJobs::work, this);
    }
    changed.notify_all();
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
        job();
        lock.lock();
        running = false;
        changed.notify_all();
    }
}
