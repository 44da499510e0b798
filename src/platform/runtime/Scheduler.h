#pragma once
// Owns suspended timed sequences and pending delayed calls, and resumes them at their moment
// of the frame order. A sequence or delayed call whose component is gone is dropped; a
// sequence whose object was deactivated was already destroyed by stopFor().
#include <string>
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

    size_t liveSequences() const { return seqs_.size(); }
    // Sequences and delayed calls scheduled so far (each new one counts, whatever became of it).
    uint64_t scheduledCount() const { return nextOrder_; }
    size_t pendingInvokes() const { return invokes_.size(); }

private:
    struct Entry {
        Ref<Component> owner;
        const Component* ownerKey;
        Sequence::Handle h;
        WaitRequest wait;
        double due = 0;        // scaled or real time at which the wait ends
        int64_t frame = 0;     // frame in which it suspended
        uint64_t order = 0;    // start order, kept across resumes
        bool dead = false;
        uint64_t filedPhase = 0;
    };
    struct Invoke {
        Ref<Component> owner;
        const Component* ownerKey;
        std::string method;
        double due;
        uint64_t order;
        uint64_t filedPhase;
    };
    void run(Entry& e);  // resume once and refile or finish
    void file(Entry& e);
    void sweepIfIdle();
    template <class Pred>
    void resumeWhere(Pred pred);

    const Time& time_;
    std::vector<Entry> seqs_;
    std::vector<Invoke> invokes_;
    std::vector<size_t> dueScratch_;
    uint64_t nextOrder_ = 0;
    uint64_t phase_ = 0;
    int depth_ = 0;
    bool dirty_ = false;  // some entry is dead or cancelled and waits for a sweep
    std::vector<Entry*> running_;
};

}  // namespace swish
