#pragma once
// Owns suspended timed sequences and pending delayed calls, and resumes them at their moment
// of the frame order. A sequence or delayed call whose component is gone is dropped; a
// sequence whose object was deactivated was already destroyed by stopFor().
//
// Waiting sequences are filed by the moment that can resume them (after a physics step, in
// the frame, at its end), so a pass looks only at its own. A pass takes its whole list and
// files what it resumes into a fresh one: a sequence started or refiled during a pass waits
// for a later one. Within a pass sequences resume in the order they were started.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/runtime/Sequence.h"

namespace swish {

class Component;
class Time;

class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();

    // Takes the sequence, runs it to its first wait and files it.
    void start(Component& owner, Sequence seq);
    void stopFor(const Component& owner);
    void invoke(Component& owner, std::string method, float delay);
    void cancelInvokes(const Component& owner);
    void clear();

    // Frame-order entry points.
    void resumeFixedStep();
    void resumeFrame();  // next-frame, scaled and real waits, then delayed calls
    void resumeEndOfFrame();

    size_t liveSequences() const { return live_; }
    // Sequences and delayed calls scheduled so far (each new one counts, whatever became of it).
    uint64_t scheduledCount() const { return nextOrder_; }
    size_t pendingInvokes() const { return invokes_.size(); }

private:
    // A waiting sequence; the rest of what is known of it is in its frame (SequenceFiling).
    struct Entry {
        Sequence::Handle h;  // null: stopped during a pass, or moved on
        const Component* ownerKey;
    };
    enum ListId { kFixedStep, kInFrame, kEndOfFrame, kListCount };
    struct WaitList {
        std::vector<Entry> entries;  // in start order unless `sorted` is false; each knows its place
        uint64_t maxOrder = 0;
        bool sorted = true;
        int passes = 0;      // passes under way
        bool holes = false;  // some entry's handle is null (stopped); the next pass drops them
        void push(Entry e);
    };
    struct Invoke {
        Ref<Component> owner;
        const Component* ownerKey;
        std::string method;
        double due;
        uint64_t order;
        uint64_t filedPhase;
    };
    bool run(Entry e);  // resumes once; false when it ended (and is destroyed)
    ListId file(Sequence::Handle h);
    static ListId listOf(WaitKind kind);
    void destroy(Sequence::Handle h);
    static void unlink(Sequence::Handle h);  // from its owner's sequences
    // Drops the holes from `from` on and tells the entries that moved where they are now.
    static void compact(WaitList& l, size_t from);
    bool running(Sequence::Handle h) const;
    // Destroys the doomed, already out of every list, in start order.
    void destroyDoomed(std::vector<std::pair<uint64_t, Sequence::Handle>>& doomed);
    void sweepIfIdle();
    template <class Due>
    void resume(ListId list, Due due);

    const Time& time_;
    WaitList lists_[kListCount];
    std::vector<Entry> running_;  // innermost last
    std::vector<std::pair<uint64_t, Sequence::Handle>> doomed_;  // storage for the stops
    size_t live_ = 0;
    std::vector<Invoke> invokes_;
    std::vector<size_t> dueScratch_;
    uint64_t nextOrder_ = 0;
    uint64_t phase_ = 0;
    int depth_ = 0;
    bool dirty_ = false;  // some delayed call is done or cancelled and waits for a sweep
};

}  // namespace swish
