#include "platform/runtime/Scheduler.h"

#include <algorithm>

#include "platform/runtime/Component.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Time.h"

namespace swish {

namespace {
// Waits end when the clock is within this of their due time: a 3 s wait at 1/60 s frames ends
// on frame 180, not 181, despite rounding in the sum of frame times.
constexpr double kDueSlack = 1e-6;
}  // namespace

Scheduler::~Scheduler() { clear(); }

void Scheduler::clear() {
    for (auto& e : seqs_)
        if (e.h) e.h.destroy();
    seqs_.clear();
    invokes_.clear();
    dirty_ = false;
}

void Scheduler::file(Entry& e) {
    e.wait = e.h.promise().wait;
    e.h.promise().wait = {};
    // Between frames counts as the end of the frame just run, so that a sequence started from
    // outside (the runner, a test) and waiting for the next frame resumes in the coming one.
    e.frame = time_.inFrame() ? time_.frameCount() : time_.frameCount() - 1;
    e.filedPhase = phase_;
    switch (e.wait.kind) {
        case WaitKind::ScaledSeconds: e.due = time_.timeAsDouble() + e.wait.seconds; break;
        case WaitKind::RealSeconds: e.due = time_.realtimeAsDouble() + e.wait.seconds; break;
        default: e.due = 0; break;
    }
}

void Scheduler::run(Entry& e) {
    running_.push_back(&e);
    e.h.resume();
    running_.pop_back();
    if (e.h.done() || e.dead) {
        e.h.destroy();
        e.h = {};
        e.dead = true;
        dirty_ = true;
    } else {
        file(e);
    }
}

void Scheduler::start(Component& owner, Sequence seq) {
    if (!seq.valid()) return;
    if (owner.destroyed() || !owner.enabledState()) {
        // Nothing would ever stop it: sequences end on deactivation, which has already happened.
        owner.engine().log().warning("sequence not started: '" + owner.name() + "' is inactive");
        return;  // `seq` destroys the unstarted frame
    }
    Sequence::Handle h = seq.release();
    ++depth_;  // no sweeping while an index into seqs_ is held
    seqs_.push_back(Entry{Ref<Component>(owner), &owner, h, {}, 0, 0, nextOrder_++, false, 0});
    // Resume through a local copy: the sequence may start others, growing the vector.
    size_t idx = seqs_.size() - 1;
    Entry tmp = std::move(seqs_[idx]);
    seqs_[idx].h = {};
    seqs_[idx].dead = true;
    run(tmp);
    if (!tmp.dead) seqs_[idx] = std::move(tmp);
    --depth_;
    sweepIfIdle();
}

void Scheduler::stopFor(const Component& owner) {
    bool found = false;
    for (auto& e : seqs_) {
        if (e.ownerKey != &owner || e.dead) continue;
        if (e.h) e.h.destroy();
        e.h = {};
        e.dead = true;
        found = true;
    }
    dirty_ |= found;
    // A sequence that is running right now (it deactivated its own object) is destroyed once
    // it suspends; destroying a running coroutine frame would be undefined.
    for (Entry* r : running_)
        if (r->ownerKey == &owner) r->dead = true;
    if (found) sweepIfIdle();
}

void Scheduler::invoke(Component& owner, std::string method, float delay) {
    invokes_.push_back(Invoke{Ref<Component>(owner), &owner, std::move(method),
                              time_.timeAsDouble() + delay, nextOrder_++, phase_});
}

void Scheduler::cancelInvokes(const Component& owner) {
    for (auto& i : invokes_)
        if (i.ownerKey == &owner) {
            i.ownerKey = nullptr;
            dirty_ = true;
        }
}

void Scheduler::sweepIfIdle() {
    if (depth_ > 0 || !dirty_) return;
    dirty_ = false;
    seqs_.erase(std::remove_if(seqs_.begin(), seqs_.end(), [](const Entry& e) { return e.dead; }), seqs_.end());
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const Invoke& i) { return !i.ownerKey; }),
                   invokes_.end());
}

template <class Pred>
void Scheduler::resumeWhere(Pred pred) {
    ++phase_;
    ++depth_;
    const uint64_t phase = phase_;
    // Entries started or refiled during this pass carry this phase and wait for a later one.
    for (size_t i = 0; i < seqs_.size(); ++i) {
        if (seqs_[i].dead || seqs_[i].filedPhase >= phase) continue;
        if (!seqs_[i].owner) {  // component destroyed without a stop
            seqs_[i].h.destroy();
            seqs_[i].h = {};
            seqs_[i].dead = true;
            dirty_ = true;
            continue;
        }
        if (!pred(seqs_[i])) continue;
        Entry tmp = std::move(seqs_[i]);
        seqs_[i].h = {};
        seqs_[i].dead = true;
        run(tmp);
        if (!tmp.dead) seqs_[i] = std::move(tmp);
    }
    --depth_;
    sweepIfIdle();
}

void Scheduler::resumeFixedStep() {
    resumeWhere([](const Entry& e) { return e.wait.kind == WaitKind::FixedStep; });
}

void Scheduler::resumeFrame() {
    const int64_t frame = time_.frameCount();
    const double now = time_.timeAsDouble(), real = time_.realtimeAsDouble();
    resumeWhere([&](const Entry& e) {
        if (e.frame >= frame) return false;
        switch (e.wait.kind) {
            case WaitKind::NextFrame: return true;
            case WaitKind::ScaledSeconds: return now + kDueSlack >= e.due;
            case WaitKind::RealSeconds: return real + kDueSlack >= e.due;
            default: return false;
        }
    });

    // Delayed calls whose scaled delay has run out, earliest first, ties in scheduling order.
    ++depth_;
    const uint64_t phase = ++phase_;
    // The list keeps its storage between frames (a nested pass gets its own).
    std::vector<size_t> due;
    due.swap(dueScratch_);
    due.clear();
    for (size_t i = 0; i < invokes_.size(); ++i)
        if (invokes_[i].ownerKey && invokes_[i].filedPhase < phase && now + kDueSlack >= invokes_[i].due)
            due.push_back(i);
    std::sort(due.begin(), due.end(), [&](size_t a, size_t b) {
        if (invokes_[a].due != invokes_[b].due) return invokes_[a].due < invokes_[b].due;
        return invokes_[a].order < invokes_[b].order;
    });
    // Indices stay valid: nothing is swept while depth_ > 0, new calls only append. A call
    // cancelled by an earlier one in this pass must not fire.
    for (size_t i : due) {
        Invoke& inv = invokes_[i];
        if (!inv.ownerKey) continue;
        inv.ownerKey = nullptr;
        dirty_ = true;
        Component* c = inv.owner.get();
        std::string method = std::move(inv.method);
        if (c) c->engine().callMethod(*c, method);
    }
    due.swap(dueScratch_);
    --depth_;
    sweepIfIdle();
}

void Scheduler::resumeEndOfFrame() {
    resumeWhere([](const Entry& e) { return e.wait.kind == WaitKind::EndOfFrame; });
}

}  // namespace swish
