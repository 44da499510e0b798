// Timed sequences and delayed calls: when they end, what stops them, and that stopping them
// destroys their frames.
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "Recorder.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "support/TestEngine.h"

namespace swish::test {
namespace {

// Counts its resumptions in count, and live follows the lifetime of its frame through the guard.
// The loop has no exit, so live can drop back to 0 just by the frame being destroyed from outside.
Sequence countFrames(int* live, int* count) {
    FrameGuard g(live);
    for (;;) {
        co_await NextFrame{};
        ++*count;
    }
}

enum class Stop { DeactivateSelf, DeactivateParent, DestroySelf, DestroyParent };

struct StopCase {
    const char* name;
    Stop how;
};

class SequenceStop : public ::testing::TestWithParam<StopCase> {};

// Starts an endless sequence on a child object, stops it in one of four ways, and checks the guard
// (frame destroyed) as well as the scheduler's own count (entry gone).
TEST_P(SequenceStop, EndsTheSequenceAndFreesItsFrame) {
    TestEngine te;
    auto& parent = te->scene().create("Parent");
    auto& child = te->scene().create("Child", &parent);
    auto& r = child.addComponent<Recorder>();
    int live = 0, count = 0;
    te.step();
    // The body runs at once up to its first wait, so count is still 0 here and the three steps
    // bring it to 3.
    r.startSequence(countFrames(&live, &count));
    te.step(3);
    ASSERT_EQ(count, 3);
    ASSERT_EQ(live, 1);
    switch (GetParam().how) {
        case Stop::DeactivateSelf: child.setActive(false); break;
        case Stop::DeactivateParent: parent.setActive(false); break;
        case Stop::DestroySelf: te->scene().destroy(child); break;
        case Stop::DestroyParent: te->scene().destroy(parent); break;
    }
    te.step(3);
    EXPECT_EQ(live, 0);
    // A destroyed object goes at the end of the frame; the sequence still ran in it.
    const bool destroyed = GetParam().how == Stop::DestroySelf || GetParam().how == Stop::DestroyParent;
    // Destruction leaves the object alive for one more frame, so the count goes from 3 to 4;
    // deactivation takes effect at once and it stays at 3.
    EXPECT_EQ(count, destroyed ? 4 : 3);
    EXPECT_EQ(te->scheduler().liveSequences(), 0u);
    if (!destroyed) {  // coming back does not revive it
        // Each case switched off one of the two objects; setting both active covers either case.
        parent.setActive(true);
        child.setActive(true);
        te.step(3);
        EXPECT_EQ(count, 3);
    }
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Ways, SequenceStop,
                         ::testing::Values(StopCase{"DeactivateSelf", Stop::DeactivateSelf},
                                           StopCase{"DeactivateParent", Stop::DeactivateParent},
                                           StopCase{"DestroySelf", Stop::DestroySelf},
                                           StopCase{"DestroyParent", Stop::DestroyParent}),
                         [](const auto& p) { return std::string(p.param.name); });

// Stops itself while its own body is running. The frame cannot be destroyed under running code, so
// the stop shows at the next wait: "after" is logged, "never" is not.
Sequence deactivateOwnObject(Recorder& r, int* live) {
    FrameGuard g(live);
    co_await NextFrame{};
    r.object().setActive(false);
    r.rec("after");  // the body runs on to its next wait
    co_await NextFrame{};
    r.rec("never");
}

Sequence startInner(Recorder& r, int* live) {
    FrameGuard g(live);
    // The nested sequence runs to its first wait before this call returns, so both guards are
    // counted by the time the outer start returns and live is 2.
    r.startSequence(deactivateOwnObject(r, live));  // nested start while this one runs
    co_await WaitSeconds{10};
    r.rec("never2");
}

TEST(Sequence, ThatDeactivatesItsOwnObjectEndsCleanly) {
    TestEngine te;
    std::vector<std::string> log;
    auto& r = te->scene().create("R").addComponent<Recorder>();
    r.log = &log;
    r.recordFixed = false;
    int live = 0;
    te.step();
    r.startSequence(startInner(r, &live));
    EXPECT_EQ(live, 2);
    // The first of these steps is frame 1, where the inner sequence deactivates the object. The
    // outer wait of 10 seconds is far from over, so it can end early just by being stopped.
    te.step(3);
    EXPECT_EQ(live, 0);
    // Deactivating stops every sequence of the component, also the outer one waiting.
    EXPECT_EQ(log, (std::vector<std::string>{"0:start", "0:update", "0:late", "1:update", "1:after"}));
}

// A start on an inactive object is refused with one warning, not put off: after the object is
// activated again the count stays 0.
TEST(Sequence, OnAnInactiveObjectIsNotStarted) {
    TestEngine te;
    auto& o = te->scene().create("R");
    auto& r = o.addComponent<Recorder>();
    o.setActive(false);
    int live = 0, count = 0;
    r.startSequence(countFrames(&live, &count));
    EXPECT_EQ(live, 0);  // never entered, frame freed
    EXPECT_EQ(te->scheduler().liveSequences(), 0u);
    ASSERT_EQ(te->log().warnings().size(), 1u);
    o.setActive(true);
    te.step(2);
    EXPECT_EQ(count, 0);
}

// ---- the order within a pass ---------------------------------------------------------------

// Three components a, b, c whose sequences write "<frame>:<label>" into one log.
struct Three {
    TestEngine te;
    std::vector<std::string> log;
    Recorder* r[3];
    int live = 0;
    Three() {
        const char* labels[] = {"a", "b", "c"};
        for (int i = 0; i < 3; ++i) {
            r[i] = &te->scene().create(labels[i]).addComponent<Recorder>();
            r[i]->label = labels[i];
        }
        // Runs frame 0 here, so sequences started by a test make their first entries in frame 1.
        te.step();
    }
    void rec(const Recorder& x) { log.push_back(std::to_string(x.frame()) + ":" + x.label); }
};

// Waits twice per frame, so it joins the end-of-frame waiters anew each time, later than those
// that never left.
Sequence nextFrameThenEnd(Three& t, Recorder& r) {
    FrameGuard g(&t.live);
    for (;;) {
        co_await NextFrame{};
        co_await EndOfFrame{};
        t.rec(r);
    }
}
// The callback is taken by value so that it lives in the coroutine frame; a reference to the
// caller's temporary would dangle after the first wait.
Sequence atEveryEnd(Three& t, Recorder& r, std::function<void()> each = {}) {
    FrameGuard g(&t.live);
    for (;;) {
        co_await EndOfFrame{};
        t.rec(r);
        // Runs after the entry is written, so a sequence's own line comes before the effects of
        // its callback.
        if (each) each();
    }
}

TEST(SequencePass, ResumesInStartOrderWhereverEachWaitedBefore) {
    Three t;
    // a reaches the end of the frame by way of the frame's pass, after b and c already wait there.
    t.r[0]->startSequence(nextFrameThenEnd(t, *t.r[0]));
    t.r[1]->startSequence(atEveryEnd(t, *t.r[1]));
    t.r[2]->startSequence(atEveryEnd(t, *t.r[2]));
    t.te.step(2);
    // Had the order followed when each began waiting, a would come last in frame 1; it comes first
    // because it was started first.
    EXPECT_EQ(t.log, (std::vector<std::string>{"1:a", "1:b", "1:c", "2:a", "2:b", "2:c"}));
}

TEST(SequencePass, OneStartedDuringThePassWaitsForTheNext) {
    Three t;
    bool started = false;
    t.r[1]->startSequence(atEveryEnd(t, *t.r[1], [&] {
        // exchange returns the old value: false on the first call, which goes on to start a, and
        // true on later ones, which return.
        if (std::exchange(started, true)) return;
        t.r[0]->startSequence(atEveryEnd(t, *t.r[0]));  // the same moment, an earlier object
    }));
    t.r[2]->startSequence(atEveryEnd(t, *t.r[2]));
    t.te.step(2);
    // a is started during frame 1's pass and has no entry there. In frame 2 it comes after b and
    // c, since start order counts, not the order in which the objects were created.
    EXPECT_EQ(t.log, (std::vector<std::string>{"1:b", "1:c", "2:b", "2:c", "2:a"}));
}

TEST(SequencePass, OnesStoppedDuringThePassBeforeAndAfterTheirTurnGoForGood) {
    Three t;
    for (Recorder* x : t.r)
        x->startSequence(atEveryEnd(t, *x, [&t, x] {
            // Acts just once, on b's turn in frame 2. x is captured by value because the loop
            // variable is gone when the callback runs.
            if (x != t.r[1] || x->frame() != 2) return;
            t.r[0]->object().setActive(false);  // resumed already in this pass
            t.r[2]->object().setActive(false);  // still to come
        }));
    ASSERT_EQ(t.live, 3);
    t.te.step(3);
    // In frame 2 a has already logged when it is stopped, while c is stopped before its turn and
    // has no "2:c". From frame 3 on b is alone.
    EXPECT_EQ(t.log, (std::vector<std::string>{"1:a", "1:b", "1:c", "2:a", "2:b", "3:b"}));
    EXPECT_EQ(t.live, 1);
    EXPECT_EQ(t.te->scheduler().liveSequences(), 1u);
}

// When does a 3-second wait (or delay) started in frame 0 end? Frame times do not sum to
// exactly 3, so the due test needs slack, or a wait ends a frame late.
enum class Wait { Scaled, Real, Invoke, Destroy };
struct DueCase {
    const char* name;
    Wait kind;
    float timeScale, dt;
    int64_t frame;  // -1: not within 600 frames
};

class WaitEnds : public ::testing::TestWithParam<DueCase> {};

// Writes the frame in which the wait ended; if it never ends, out keeps the caller's -1.
Sequence waitThenMark(Wait kind, int64_t* out, Engine& e) {
    if (kind == Wait::Scaled) co_await WaitSeconds{3};
    else co_await WaitRealSeconds{3};
    *out = e.time().frameCount();
}

TEST_P(WaitEnds, OnTheFrameItsTimeIsReached) {
    const DueCase& c = GetParam();
    TestEngine te;
    // Invoke finds its method by name through the registry, so the type must be registered first.
    Recorder::registerIn(te->registry());
    te->time().setTimeScale(c.timeScale);
    auto& o = te->scene().create("R");
    auto& r = o.addComponent<Recorder>();
    Ref<SceneObject> obj(o);
    int64_t ended = -1;
    // Starting from the start callback places the beginning of the wait inside frame 0, from which
    // the expected frames are counted.
    r.onStart = [&](Recorder& self) {
        switch (c.kind) {
            case Wait::Scaled:
            case Wait::Real: self.startSequence(waitThenMark(c.kind, &ended, *te)); break;
            case Wait::Invoke: self.invoke("ping", 3); break;
            case Wait::Destroy: te->scene().destroy(self.object(), 3); break;
        }
    };
    // The engine is new, so step i runs frame i. At 1/60 s per frame, 3 seconds are reached in
    // frame 180.
    for (int i = 0; i < 600 && ended < 0; ++i) {
        te.step(1, c.dt);
        // The kind is tested first, so r is not read in the Destroy cases, where the component may
        // already be gone.
        if (c.kind == Wait::Invoke && r.pings > 0) ended = i;
        if (c.kind == Wait::Destroy && !obj) ended = i;
    }
    EXPECT_EQ(ended, c.frame);
}

// At half speed a frame adds 1/120 s of scaled time, so 3 seconds take 360 frames, while the real
// wait still takes 180. At scale 0 scaled time stands still and the loop runs out with -1.
INSTANTIATE_TEST_SUITE_P(
    Cases, WaitEnds,
    ::testing::Values(DueCase{"Scaled60", Wait::Scaled, 1, 1.0f / 60, 180},
                      DueCase{"Real60", Wait::Real, 1, 1.0f / 60, 180},
                      DueCase{"Invoke60", Wait::Invoke, 1, 1.0f / 60, 180},
                      DueCase{"Destroy60", Wait::Destroy, 1, 1.0f / 60, 180},
                      // 0.02f is a little under 0.02: 150 frames sum to just under 3.
                      DueCase{"Scaled50", Wait::Scaled, 1, 1.0f / 50, 150},
                      DueCase{"Invoke50", Wait::Invoke, 1, 1.0f / 50, 150},
                      DueCase{"Destroy50", Wait::Destroy, 1, 1.0f / 50, 150},
                      DueCase{"ScaledHalf", Wait::Scaled, 0.5f, 1.0f / 60, 360},
                      DueCase{"RealHalf", Wait::Real, 0.5f, 1.0f / 60, 180},
                      DueCase{"InvokeHalf", Wait::Invoke, 0.5f, 1.0f / 60, 360},
                      DueCase{"DestroyHalf", Wait::Destroy, 0.5f, 1.0f / 60, 360},
                      DueCase{"ScaledStopped", Wait::Scaled, 0, 1.0f / 60, -1},
                      DueCase{"RealStopped", Wait::Real, 0, 1.0f / 60, 180},
                      DueCase{"InvokeStopped", Wait::Invoke, 0, 1.0f / 60, -1},
                      DueCase{"DestroyStopped", Wait::Destroy, 0, 1.0f / 60, -1}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Sequence, ScaledWaitResumesWhenTimeRunsAgain) {
    TestEngine te;
    auto& r = te->scene().create("R").addComponent<Recorder>();
    int64_t ended = -1;
    te.step();
    te->time().setTimeScale(0);
    r.startSequence(waitThenMark(Wait::Scaled, &ended, *te));  // started in frame 1's gap
    te.step(300);
    EXPECT_EQ(ended, -1);
    te->time().setTimeScale(1);
    te.step(180);
    // Frames 1 to 300 add no scaled time; frames 301 to 480 add 180/60 = 3 seconds.
    EXPECT_EQ(ended, 480);
}

struct Canceller : Component {
    explicit Canceller(SceneObject& o) : Component(o) {}
    Ref<Recorder> victim;
    // Cancels the victim's pending calls; those of other components stay, as a's ping shows below.
    void cancel() { victim->cancelInvoke(); }
};

TEST(DelayedCall, DueTogetherFireEarliestFirstAndCancelledOnesDoNot) {
    TestEngine te;
    Recorder::registerIn(te->registry());
    te->registry().add<Canceller>("Canceller").method("cancel", &Canceller::cancel);
    std::vector<std::string> log;
    auto& a = te->scene().create("A").addComponent<Recorder>();
    auto& b = te->scene().create("B").addComponent<Recorder>();
    a.log = b.log = &log;
    a.recordFixed = b.recordFixed = false;
    a.label = "a.";
    b.label = "b.";
    te.step();
    // Drops the entries of frame 0, so the log compared below holds frame 1 alone.
    log.clear();
    // All due within the next 0.1 s frame: by due time, not by the order of asking.
    a.invoke("pong", 0.05f);
    a.invoke("ping", 0.03f);
    b.invoke("ping", 0.04f);
    te.step(1, 0.1f);
    // Due times 0.03, 0.04 and 0.05 give a.ping, b.ping, a.pong, though pong was asked for first.
    // Delayed calls run between update and late update.
    EXPECT_EQ(log, (std::vector<std::string>{"1:a.update", "1:b.update", "1:a.ping", "1:b.ping", "1:a.pong",
                                             "1:a.late", "1:b.late"}));
    // A delayed call that cancels another one due in the same pass.
    log.clear();
    auto& k = te->scene().create("K").addComponent<Canceller>();
    k.victim = &b;
    a.invoke("ping", 0.03f);
    b.invoke("ping", 0.04f);
    // Asked for last but due first, at 0.01, so it removes b's ping, due at 0.04, while the same
    // pass is still under way.
    k.invoke("cancel", 0.01f);
    te.step(1, 0.1f);
    EXPECT_EQ(log, (std::vector<std::string>{"2:a.update", "2:b.update", "2:a.ping", "2:a.late", "2:b.late"}));
    EXPECT_EQ(te->scheduler().pendingInvokes(), 0u);
}

TEST(DelayedCall, SurvivesDeactivationButNotDestruction) {
    TestEngine te;
    Recorder::registerIn(te->registry());
    auto& on = te->scene().create("On").addComponent<Recorder>();
    auto& gone = te->scene().create("Gone").addComponent<Recorder>();
    // The plain reference dangles once the object is destroyed; the Ref tests false instead and
    // does not keep the component alive.
    Ref<Recorder> goneRef(gone);
    on.invoke("ping", 0.5f);
    gone.invoke("ping", 0.5f);
    on.object().setActive(false);
    te->scene().destroy(gone.object());
    // 60 steps cover 1 second, past the 0.5 second delay. The destroyed object is gone long before
    // its call is due.
    te.step(60);
    EXPECT_EQ(on.pings, 1);
    EXPECT_FALSE(goneRef);
    // One call has fired and the other was dropped with its component, so neither is left pending.
    EXPECT_EQ(te->scheduler().pendingInvokes(), 0u);
}

TEST(DelayedCall, OfAnUnregisteredMethodWarnsAndDoesNothing) {
    TestEngine te;
    Recorder::registerIn(te->registry());
    auto& r = te->scene().create("R").addComponent<Recorder>();
    r.invoke("nosuch", 0);
    te.step();
    // Asserted rather than expected, because the next line reads the first element.
    ASSERT_EQ(te->log().warnings().size(), 1u);
    EXPECT_NE(te->log().warnings()[0].find("nosuch"), std::string::npos);
    EXPECT_EQ(te->scheduler().pendingInvokes(), 0u);
}

}  // namespace
}  // namespace swish::test
