#include "app/WorkerPool.h"

#include <algorithm>

namespace swish {

WorkerPool::WorkerPool(unsigned threads) {
    workers_.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

unsigned WorkerPool::sizeForMachine(unsigned cap) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 0;  // the web build has no threads: the calling thread does every aim
#endif
    const unsigned cores = std::thread::hardware_concurrency();
    return std::min(cap, cores > 1 ? cores - 1 : 0u);
}

void WorkerPool::work() {
    uint64_t seen = 0;
    for (;;) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || (job_ && generation_ != seen); });
            if (stop_) return;
            seen = generation_;
            job = job_;
        }
        // The job stays alive while this worker holds it, even after its caller moved on.
        for (size_t i; (i = job->next.fetch_add(1)) < job->n;) job->compute(i);
    }
}

void WorkerPool::post(const std::shared_ptr<Job>& job) {
    if (workers_.empty()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = job;
        ++generation_;
    }
    wake_.notify_all();
}

void WorkerPool::help(Job& job) {
    for (size_t i; (i = job.next.fetch_add(1)) < job.n;) job.compute(i);
    for (size_t i = 0; i < job.n; ++i)
        if (job.state[i].load(std::memory_order_acquire) == Job::kPending) job.compute(i);
    // Only a result being stored elsewhere can be missing now.
    for (size_t i = 0; i < job.n; ++i)
        while (job.state[i].load(std::memory_order_acquire) != Job::kDone) std::this_thread::yield();
}

void WorkerPool::retire() {
    if (workers_.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    job_.reset();
}

}  // namespace swish
