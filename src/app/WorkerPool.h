#pragma once
// A few threads for independent pieces of one job. run(n, fn) calls fn(0..n-1), each index
// exactly once, spread over the workers and the calling thread, and returns when all are done;
// results go to slots the caller owns, so the outcome never depends on which thread ran what.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace swish {

class WorkerPool {
public:
    // `threads` workers besides the caller; 0 runs everything on the caller.
    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Workers for this machine: one less than its cores, at most `cap`.
    static unsigned sizeForMachine(unsigned cap);

    void run(size_t n, const std::function<void(size_t)>& fn);
    unsigned threads() const { return unsigned(workers_.size()); }

private:
    void work();
    // Takes indices of the current job until none is left.
    void drain(std::unique_lock<std::mutex>& lock);

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(size_t)>* job_ = nullptr;
    size_t next_ = 0, count_ = 0, finished_ = 0;
    uint64_t generation_ = 0;
    bool stop_ = false;
};

}  // namespace swish
