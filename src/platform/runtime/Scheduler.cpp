#include "platform/runtime/Scheduler.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/engine/Engine.h"
#include "platform/runtime/Time.h"
#include "platform/scene/Component.h"

namespace swish {

namespace {
// Waits end when the clock is within this of their due time: a 3 s wait at 1/60 s frames ends
// on frame 180, not 181, despite rounding in the sum of frame times.
constexpr double kDueSlack = 1e-6;

// How far ahead of a pass its frames are fetched: enough resumes to cover a miss to memory.
constexpr size_t kPrefetchAhead = 16;
// A resume reads its frame from end to end (an effect's runs to five lines, its locals past the
// promise), so all of it is asked for. Past the end of a smaller frame lie the pool's next
// frames, which the same pass mostly reads next.
constexpr size_t kPrefetchLines = 5;
// The fetches are inlined by force: GCC finds a function that only fetches ahead free of side
// effects and drops the calls to it altogether.
[[gnu::always_inline]] inline void prefetchFrame(Sequence::Handle h) {
    if (!h) return;
    const char* frame = static_cast<const char*>(h.address());
    for (size_t i = 0; i < kPrefetchLines; ++i) __builtin_prefetch(frame + i * SlabPool::kLine);
}
// What a resume writes first (an effect's target) is asked for later, once its frame, which
// names it, has had time to arrive.
constexpr size_t kTouchAhead = kPrefetchAhead / 2;
[[gnu::always_inline]] inline void prefetchTouched(Sequence::Handle h, const Component* owner) {
    if (!h) return;
    // A sequence mostly works on its own component's fields, past the common part.
    const char* own = reinterpret_cast<const char*>(owner) + sizeof(Component);
    __builtin_prefetch(own);
    __builtin_prefetch(own + SlabPool::kLine - 1);
    for (const void* at : h.promise().touches.at)
        if (const char* t = static_cast<const char*>(at)) {
            __builtin_prefetch(t);
            __builtin_prefetch(t + SlabPool::kLine - 1);  // it may straddle two lines
        }
}
}  // namespace

Scheduler::~Scheduler() { clear(); }

void Scheduler::WaitList::push(Entry e) {
    SequenceFiling& f = e.h.promise().filing;
    if (f.order < maxOrder) sorted = false;
    else maxOrder = f.order;
    f.place = static_cast<uint32_t>(entries.size());
    entries.push_back(e);
}

void Scheduler::unlink(Sequence::Handle h) {
    Sequence::promise_type& p = h.promise();
    if (p.prevOfOwner) p.prevOfOwner->nextOfOwner = p.nextOfOwner;
    else if (Component* c = p.filing.owner.get()) c->sequences_ = p.nextOfOwner;  // gone: so is the head
    if (p.nextOfOwner) p.nextOfOwner->prevOfOwner = p.prevOfOwner;
    p.prevOfOwner = p.nextOfOwner = nullptr;
}

void Scheduler::destroy(Sequence::Handle h) {
    unlink(h);
    h.destroy();
    --live_;
}

void Scheduler::compact(WaitList& l, size_t from) {
    std::vector<Entry>& v = l.entries;
    size_t kept = from;
    for (size_t i = from; i < v.size(); ++i) {
        if (!v[i].h) continue;
        if (kept != i) {
            v[kept] = v[i];
            v[kept].h.promise().filing.place = static_cast<uint32_t>(kept);
        }
        ++kept;
    }
    v.resize(kept);
}

bool Scheduler::running(Sequence::Handle h) const {
    for (const Entry& r : running_)
        if (r.h == h) return true;
    return false;
}

void Scheduler::destroyDoomed(std::vector<std::pair<uint64_t, Sequence::Handle>>& doomed) {
    // The lists are settled before any frame goes: a frame's destructors may start or stop
    // sequences. Frames go in start order, as they were started.
    for (auto& d : doomed) unlink(d.second);
    live_ -= doomed.size();
    std::sort(doomed.begin(), doomed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& d : doomed) d.second.destroy();
    doomed.clear();
}

void Scheduler::clear() {
    std::vector<std::pair<uint64_t, Sequence::Handle>> doomed;
    doomed.swap(doomed_);
    for (WaitList& l : lists_) {
        for (Entry& e : l.entries)
            if (e.h) doomed.emplace_back(e.h.promise().filing.order, e.h);
        if (l.passes == 0) {
            l.entries.clear();
            l.maxOrder = 0;
            l.holes = false;
            continue;
        }
        // A pass is working through this list by index: leave holes for it to skip.
        for (Entry& e : l.entries) e.h = {};
        l.holes = true;
    }
    // A sequence that is running right now is destroyed once it suspends; destroying a
    // running coroutine frame would be undefined.
    for (const Entry& r : running_) r.h.promise().filing.stopped = true;
    destroyDoomed(doomed);
    if (doomed.capacity() > doomed_.capacity()) doomed.swap(doomed_);
    invokes_.clear();
    dirty_ = false;
}

Scheduler::ListId Scheduler::file(Sequence::Handle h) {
    Sequence::promise_type& p = h.promise();
    SequenceFiling& f = p.filing;
    f.kind = p.wait.kind;
    // Between frames counts as the end of the frame just run, so that a sequence started from
    // outside (the runner, a test) and waiting for the next frame resumes in the coming one.
    f.frame = time_.inFrame() ? time_.frameCount() : time_.frameCount() - 1;
    switch (f.kind) {
        case WaitKind::ScaledSeconds: f.due = time_.timeAsDouble() + p.wait.seconds; break;
        case WaitKind::RealSeconds: f.due = time_.realtimeAsDouble() + p.wait.seconds; break;
        default: f.due = 0; break;
    }
    p.wait = {};
    return listOf(f.kind);
}

Scheduler::ListId Scheduler::listOf(WaitKind kind) {
    // A wait of no known kind lands in the frame's list, whose pass never ends it.
    switch (kind) {
        case WaitKind::FixedStep: return kFixedStep;
        case WaitKind::EndOfFrame: return kEndOfFrame;
        default: return kInFrame;
    }
}

bool Scheduler::run(Entry e) {
    running_.push_back(e);
    e.h.resume();
    running_.pop_back();
    if (e.h.done() || e.h.promise().filing.stopped) {
        destroy(e.h);
        return false;
    }
    return true;
}

void Scheduler::start(Component& owner, Sequence seq) {
    if (!seq.valid()) return;
    if (owner.destroyed() || !owner.enabledState()) {
        // Nothing would ever stop it: sequences end on deactivation, which has already happened.
        owner.engine().log().warning("sequence not started: '" + owner.name() + "' is inactive");
        return;  // `seq` destroys the unstarted frame
    }
    const Entry e{seq.release(), &owner};
    SequenceFiling& f = e.h.promise().filing;
    f.owner = Ref<Component>(owner);
    f.order = nextOrder_++;
    Sequence::promise_type& p = e.h.promise();
    p.nextOfOwner = owner.sequences_;
    if (owner.sequences_) owner.sequences_->prevOfOwner = &p;
    owner.sequences_ = &p;
    ++live_;
    if (run(e)) lists_[file(e.h)].push(e);
    sweepIfIdle();
}

void Scheduler::stopFor(const Component& owner) {
    if (!owner.sequences_) return;
    std::vector<std::pair<uint64_t, Sequence::Handle>> doomed;
    doomed.swap(doomed_);
    for (Sequence::promise_type* p = owner.sequences_; p; p = p->nextOfOwner) {
        const auto h = Sequence::Handle::from_promise(*p);
        // One running right now (it deactivated its own object) is destroyed once it suspends.
        if (running(h)) {
            p->filing.stopped = true;
            continue;
        }
        // Its entry becomes a hole: erasing it here would make a scene's teardown quadratic.
        WaitList& l = lists_[listOf(p->filing.kind)];
        assert(p->filing.place < l.entries.size() && l.entries[p->filing.place].h == h);
        l.entries[p->filing.place].h = {};
        l.holes = true;
        doomed.emplace_back(p->filing.order, h);
    }
    destroyDoomed(doomed);
    if (doomed.capacity() > doomed_.capacity()) doomed.swap(doomed_);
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
    invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const Invoke& i) { return !i.ownerKey; }),
                   invokes_.end());
}

template <class Due>
void Scheduler::resume(ListId id, Due due) {
    WaitList& l = lists_[id];
    // Only the frame order starts passes, and never one inside another of the same moment.
    assert(l.passes == 0 && "a pass started from within a pass of the same moment");
    if (l.passes > 0) return;
    if (l.holes) {
        compact(l, 0);
        l.holes = false;
    }
    if (l.entries.empty()) {
        l.maxOrder = 0;
        return;
    }
    if (!l.sorted) {
        std::sort(l.entries.begin(), l.entries.end(), [](const Entry& a, const Entry& b) {
            return a.h.promise().filing.order < b.h.promise().filing.order;
        });
        for (size_t i = 0; i < l.entries.size(); ++i) l.entries[i].h.promise().filing.place = static_cast<uint32_t>(i);
        l.sorted = true;
    }
    // The pass works through the list in place, by index: a resume may start sequences, which
    // are appended past `n` and wait for a later pass, or stop some, which leaves holes.
    ++l.passes;
    std::vector<Entry>& v = l.entries;
    const size_t n = v.size();
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        // Each resume starts by reading its frame, then what it works on: asking for a later
        // one's frame now, and for what that names a little later, keeps a big list from
        // waiting on memory each time.
        if (i + kPrefetchAhead < n) prefetchFrame(v[i + kPrefetchAhead].h);
        if (i + kTouchAhead < n) prefetchTouched(v[i + kTouchAhead].h, v[i + kTouchAhead].ownerKey);
        const Entry e = v[i];
        v[i].h = {};  // in flight: running_ holds it while it runs
        if (!e.h) continue;
        const SequenceFiling& f = e.h.promise().filing;
        if (!f.owner) {  // component destroyed without a stop
            destroy(e.h);
            continue;
        }
        if (due(f)) {
            if (!run(e)) continue;
            const ListId to = file(e.h);
            if (to != id) {
                lists_[to].push(e);
                continue;
            }
        }
        if (kept != i) e.h.promise().filing.place = static_cast<uint32_t>(kept);
        v[kept++] = e;  // still in start order
    }
    --l.passes;
    // What was filed into this list during the pass follows what it kept.
    if (kept != n) {
        v.erase(v.begin() + static_cast<ptrdiff_t>(kept), v.begin() + static_cast<ptrdiff_t>(n));
        for (size_t i = kept; i < v.size(); ++i)
            if (v[i].h) v[i].h.promise().filing.place = static_cast<uint32_t>(i);
    }
    if (l.holes) {
        compact(l, 0);
        l.holes = false;
    }
    if (v.empty()) l.maxOrder = 0;
}

void Scheduler::resumeFixedStep() {
    resume(kFixedStep, [](const SequenceFiling&) { return true; });
}

void Scheduler::resumeFrame() {
    const int64_t frame = time_.frameCount();
    const double now = time_.timeAsDouble(), real = time_.realtimeAsDouble();
    resume(kInFrame, [&](const SequenceFiling& e) {
        if (e.frame >= frame) return false;
        switch (e.kind) {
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
    resume(kEndOfFrame, [](const SequenceFiling&) { return true; });
}

}  // namespace swish
