#pragma once
// A few threads for independent pieces of one job. map(n, task) returns task(0..n-1) in index
// order, computed by the workers and the calling thread together; the outcome never depends on
// which thread ran what.
//
// The caller never waits for a worker that the machine has put aside: once no index is left
// to hand out, it computes the ones still running elsewhere itself, and the first result to
// arrive is kept. So a task must be a pure function of its index (both give the same result),
// and it must own what it reads: a late worker may still be running it after map returns.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
    unsigned threads() const { return unsigned(workers_.size()); }

    template <class T>
    std::vector<T> map(size_t n, std::function<T(size_t)> task);

private:
    struct Job {
        explicit Job(size_t count) : n(count), state(new std::atomic<uint8_t>[count]) {
            for (size_t i = 0; i < n; ++i) state[i] = kPending;
        }
        virtual ~Job() = default;
        virtual void compute(size_t i) = 0;  // computes, and keeps the result if it is the first
        // The first finisher of index i takes it; returns false to a later one.
        bool claimResult(size_t i) {
            uint8_t s = state[i].load();
            while (s == kPending && !state[i].compare_exchange_weak(s, kStoring)) {}
            return s == kPending;
        }
        void stored(size_t i) { state[i].store(kDone, std::memory_order_release); }
        static constexpr uint8_t kPending = 0, kStoring = 1, kDone = 2;
        const size_t n;
        std::atomic<size_t> next{0};
        std::unique_ptr<std::atomic<uint8_t>[]> state;
    };
    template <class T>
    struct TypedJob final : Job {
        TypedJob(size_t count, std::function<T(size_t)> t) : Job(count), task(std::move(t)), results(count) {}
        void compute(size_t i) override {
            T v = task(i);
            if (!claimResult(i)) return;
            results[i] = std::move(v);
            stored(i);
        }
        std::function<T(size_t)> task;
        std::vector<T> results;
    };

    void work();
    void post(const std::shared_ptr<Job>& job);
    // The caller's share: fresh indices, then the ones still running on workers.
    void help(Job& job);
    void retire();

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::shared_ptr<Job> job_;
    uint64_t generation_ = 0;
    bool stop_ = false;
};

template <class T>
std::vector<T> WorkerPool::map(size_t n, std::function<T(size_t)> task) {
    auto job = std::make_shared<TypedJob<T>>(n, std::move(task));
    if (n == 0) return {};
    post(job);
    help(*job);
    retire();
    return std::move(job->results);
}

}  // namespace swish
