// The order of one frame: physics steps (fixed calls, then sequences waiting for the step),
// first activation, per-frame calls, sequences and delayed calls, after-frame calls, end of
// frame; and how the time scale moves each of them.
#include <gtest/gtest.h>

#include "Recorder.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "support/TestEngine.h"

namespace swish::test {
namespace {

Sequence everyFrame(Recorder& r) {
    for (;;) {
        co_await NextFrame{};
        r.rec("next");
    }
}
Sequence everyEndOfFrame(Recorder& r) {
    for (;;) {
        co_await EndOfFrame{};
        r.rec("end");
    }
}
Sequence everyFixedStep(Recorder& r) {
    for (;;) {
        co_await NextFixedStep{};
        r.rec("fixedseq");
    }
}
Sequence afterScaled(Recorder& r, float s) {
    co_await WaitSeconds{s};
    r.rec("scaled");
}
Sequence afterReal(Recorder& r, float s) {
    co_await WaitRealSeconds{s};
    r.rec("real");
}

struct OrderCase {
    float timeScale;
    std::vector<std::string> expected;  // frames 0..3
};

class FrameOrder : public ::testing::TestWithParam<OrderCase> {};

// dt 0.02 is one fixed step of scaled time at scale 1, half of one at 0.5, none at 0. All
// timed waits and the delayed call are 0.03 s, started in frame 0's start call.
TEST_P(FrameOrder, CallsSequencesAndDelayedCallsInTheirPhase) {
    const OrderCase& c = GetParam();
    TestEngine te;
    Recorder::registerIn(te->registry());
    std::vector<std::string> log;
    te->time().setTimeScale(c.timeScale);
    auto& r = te->scene().create("R").addComponent<Recorder>();
    r.log = &log;
    r.onStart = [](Recorder& self) {
        self.startSequence(everyFrame(self));
        self.startSequence(everyEndOfFrame(self));
        self.startSequence(everyFixedStep(self));
        self.startSequence(afterScaled(self, 0.03f));
        self.startSequence(afterReal(self, 0.03f));
        self.invoke("ping", 0.03f);
    };
    te.step(4, 0.02f);
    EXPECT_EQ(log, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    TimeScales, FrameOrder,
    ::testing::Values(
        OrderCase{1.0f,
                  {"0:start", "0:update", "0:late", "0:end",  //
                   "1:fixed", "1:fixedseq", "1:update", "1:next", "1:late", "1:end",
                   "2:fixed", "2:fixedseq", "2:update", "2:next", "2:scaled", "2:real", "2:ping", "2:late", "2:end",
                   "3:fixed", "3:fixedseq", "3:update", "3:next", "3:late", "3:end"}},
        // Scaled time runs at 0.01 per frame: a physics step every other frame, the scaled
        // wait and the delayed call end in frame 3, the real wait still in frame 2.
        OrderCase{0.5f,
                  {"0:start", "0:update", "0:late", "0:end",  //
                   "1:fixed", "1:fixedseq", "1:update", "1:next", "1:late", "1:end",  //
                   "2:update", "2:next", "2:real", "2:late", "2:end",
                   "3:fixed", "3:fixedseq", "3:update", "3:next", "3:scaled", "3:ping", "3:late", "3:end"}},
        // Stopped time: no physics step, no scaled wait, no delayed call; frames, the end of
        // the frame and real time go on.
        OrderCase{0.0f,
                  {"0:start", "0:update", "0:late", "0:end",  //
                   "1:update", "1:next", "1:late", "1:end",   //
                   "2:update", "2:next", "2:real", "2:late", "2:end",  //
                   "3:update", "3:next", "3:late", "3:end"}}),
    [](const auto& p) { return "scale" + std::to_string(int(p.param.timeScale * 100)); });

// A component added during another's update starts at the next frame's first activation,
// before that frame's per-frame calls; one added during a start call starts in the same pass.
TEST(FrameOrder, StartsOfComponentsAddedDuringTheFrame) {
    TestEngine te;
    std::vector<std::string> log;
    auto& a = te->scene().create("A").addComponent<Recorder>();
    a.log = &log;
    a.label = "a.";
    a.recordFixed = false;
    a.onStart = [&](Recorder& self) {
        auto& b = self.object().addComponent<Recorder>();
        b.log = &log;
        b.label = "b.";
        b.recordFixed = false;
    };
    a.onUpdate = [&](Recorder& self) {
        if (self.updates != 1) return;
        auto& c = te->scene().create("C").addComponent<Recorder>();
        c.log = &log;
        c.label = "c.";
    };
    te.step(2);
    const std::vector<std::string> expected{"0:a.start", "0:b.start", "0:a.update", "0:b.update", "0:a.late",
                                            "0:b.late",  "1:c.start", "1:a.update", "1:b.update", "1:c.update",
                                            "1:a.late",  "1:b.late",  "1:c.late"};
    EXPECT_EQ(log, expected);
}

// A template copy made during a frame starts before the next physics step, ahead of the first
// activation: its fixed-step call and its body's step never run unstarted.
TEST(FrameOrder, TemplateCopiesStartBeforeTheNextPhysicsStep) {
    TestEngine te;
    std::vector<std::string> log;
    Template& tmpl = te->scene().addAsset<Template>("copy", [&](Engine& e) -> SceneObject& {
        SceneObject& o = e.scene().create("Copy");
        auto& c = o.addComponent<Recorder>();
        c.log = &log;
        c.label = "c.";
        return o;
    });
    auto& a = te->scene().create("A").addComponent<Recorder>();
    a.log = &log;
    a.label = "a.";
    a.recordFixed = false;
    a.onUpdate = [&](Recorder& self) {
        if (self.updates == 1) te->scene().instantiate(tmpl, {}, Quat::identity());
    };
    te.step(2);  // frame 1 runs one physics step
    const std::vector<std::string> expected{"0:a.start", "0:a.update", "0:a.late",  "1:c.start", "1:c.fixed",
                                            "1:a.update", "1:c.update", "1:a.late", "1:c.late"};
    EXPECT_EQ(log, expected);
}

}  // namespace
}  // namespace swish::test
