#pragma once
// Timed sequences as C++20 coroutines. A sequence suspends on one of the waits below; the
// engine's scheduler owns the suspended frame and resumes it at the matching moment of the
// frame order, or destroys it when its component's object is deactivated or destroyed.
//
//   Sequence PrepareLastShot() {
//       slideIn(panel);
//       co_await WaitSeconds{3.0f};
//       panel->setActive(false);
//   }
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/core/Ref.h"
#include "platform/runtime/Coroutine.h"
#include "platform/runtime/SlabPool.h"

namespace swish {

class Component;

// Small types: every waiting sequence carries these in its frame, and a big scene walks
// thousands of frames each pass.
enum class WaitKind : uint8_t { None, ScaledSeconds, RealSeconds, NextFrame, EndOfFrame, FixedStep };

struct WaitRequest {
    WaitKind kind = WaitKind::None;
    float seconds = 0;  // what the waits take; added to the clock as a double
};

// Up to two places a sequence reads first when it resumes, for a pass to fetch ahead: hints,
// never read through (they may have gone stale by then).
struct Touches {
    const void* at[2];
};

// What the scheduler keeps of a started sequence. It lives in the sequence's own frame, which
// every resume touches anyway, so the scheduler's lists stay small.
struct SequenceFiling {
    Ref<Component> owner;
    uint64_t order = 0;   // start order, kept across resumes
    int64_t frame = 0;    // frame in which it suspended
    double due = 0;       // scaled or real time at which the wait ends
    WaitKind kind = WaitKind::None;
    bool stopped = false;  // stopped while running: destroyed once it suspends
    uint32_t place = 0;    // index of its entry in the list it waits in
};

class Sequence {
public:
    struct promise_type {
        WaitRequest wait;
        SequenceFiling filing;
        // The owner's other live sequences: stopping one component's sequences walks these
        // instead of every waiting one, so tearing a scene down stays linear.
        promise_type* prevOfOwner = nullptr;
        promise_type* nextOfOwner = nullptr;
        // What the next resume is about to read and write first (an effect's target and its
        // registry entry), set at each wait: a pass fetches it ahead along with the frame. Null:
        // nothing worth fetching.
        Touches touches{};
        // Frames come from the pool, next to the ones made before them. AddressSanitizer would
        // see a pooled frame as part of a slab: there they come from the heap, so a leaked or
        // reused one is still reported.
#ifndef SWISH_ADDRESS_SANITIZER
        static void* operator new(size_t size) { return sequenceFrames().allocate(size); }
        static void operator delete(void* p, size_t size) noexcept { sequenceFrames().deallocate(p, size); }
#endif
        Sequence get_return_object() {
            return Sequence{co::coroutine_handle<promise_type>::from_promise(*this)};
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }
    bool valid() const { return bool(h_); }

private:
    Handle h_;
};

namespace detail {
struct WaitAwaiter {
    WaitRequest req;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().wait = req;
        h.promise().touches = {};
    }
    void await_resume() const noexcept {}
};
// A wait for a moment of the frame carries nothing: the frame keeps no copy of a request to
// hand over at every suspension, which is most of them. The moments are their own awaiters,
// since the compiler keeps the awaitable in the frame of every sequence that waits on it.
template <WaitKind Kind>
struct MomentAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().wait = {Kind, 0};
        h.promise().touches = {};
    }
    void await_resume() const noexcept {}
};
// The same naming what the sequence writes first when it resumes (an effect's target): a pass
// asks for it ahead along with the frame. A hint only, never read through.
template <WaitKind Kind>
struct TouchingAwaiter {
    Touches touches;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const noexcept {
        h.promise().wait = {Kind, 0};
        h.promise().touches = touches;
    }
    void await_resume() const noexcept {}
};
}  // namespace detail

// Waits a number of scaled seconds (stands still while the time scale is 0).
struct WaitSeconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::ScaledSeconds, seconds}}; }
};
// Waits a number of real seconds, whatever the time scale.
struct WaitRealSeconds {
    float seconds;
    detail::WaitAwaiter operator co_await() const { return {{WaitKind::RealSeconds, seconds}}; }
};
// Resumes after the per-frame calls of the next frame.
struct NextFrame : detail::MomentAwaiter<WaitKind::NextFrame> {
    static detail::TouchingAwaiter<WaitKind::NextFrame> touching(Touches t) { return {t}; }
};
// Resumes at the end of this frame, after drawing.
struct EndOfFrame : detail::MomentAwaiter<WaitKind::EndOfFrame> {
    static detail::TouchingAwaiter<WaitKind::EndOfFrame> touching(Touches t) { return {t}; }
};
// Resumes right after the next physics step.
struct NextFixedStep : detail::MomentAwaiter<WaitKind::FixedStep> {
    static detail::TouchingAwaiter<WaitKind::FixedStep> touching(Touches t) { return {t}; }
};

}  // namespace swish
