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
    const unsigned cores = std::thread::hardware_concurrency();
    return std::min(cap, cores > 1 ? cores - 1 : 0u);
}

void WorkerPool::drain(std::unique_lock<std::mutex>& lock) {
    while (job_ && next_ < count_) {
        const size_t i = next_++;
        const std::function<void(size_t)>& fn = *job_;
        lock.unlock();
        fn(i);
        lock.lock();
        if (++finished_ == count_) done_.notify_all();
    }
}

void WorkerPool::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    uint64_t seen = generation_;
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || generation_ != seen; });
        if (stop_) return;
        seen = generation_;
        drain(lock);
    }
}

void WorkerPool::run(size_t n, const std::function<void(size_t)>& fn) {
    if (n == 0) return;
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = &fn;
    next_ = 0;
    count_ = n;
    finished_ = 0;
    ++generation_;
    if (!workers_.empty()) wake_.notify_all();
    drain(lock);
    done_.wait(lock, [&] { return finished_ == count_; });
    job_ = nullptr;
}

}  // namespace swish
