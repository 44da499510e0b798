#include <climits>
#include <stdexcept>

#include "JuiceFixture.h"
#include "effects/EffectRegistry.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "support/NoRefs.h"
#include <algorithm>
#include <cctype>
#include <utility>

using namespace swish;
using swish::test::JuiceTest;

namespace {

TEST(EffectId, OperationThenDecimalIdWithSign) {
    EXPECT_EQ(EffectRegistry::makeId("Tween", 42), "Tween42");
    EXPECT_EQ(EffectRegistry::makeId("Tween", -7), "Tween-7");
    EXPECT_EQ(EffectRegistry::makeId("Tween", 0), "Tween0");
    EXPECT_EQ(EffectRegistry::makeId("FadeGroup", INT32_MIN), "FadeGroup-2147483648");
    EXPECT_EQ(EffectRegistry::makeId("Blink", INT32_MAX), "Blink2147483647");
}

// A direct call registers under the name of the function that makes it.
std::string WobbleSign(Juice& j, EngineObject& o) { return j.RegisterObject(&o); }
std::string GlowSign(Juice& j, EngineObject& o) { return j.RegisterObject(&o); }

TEST_F(JuiceTest, RegisterNamesTheCallerAndRefusesTheSameIdTwice) {
    const std::string id = std::to_string(target->instanceId());
    EXPECT_EQ(WobbleSign(*juice, *target), "WobbleSign" + id);
    EXPECT_EQ(WobbleSign(*juice, *target), "");  // refused
    EXPECT_EQ(GlowSign(*juice, *target), "GlowSign" + id);
    EXPECT_TRUE(juice->ObjectRegistered(target, "WobbleSign" + id));
    EXPECT_TRUE(juice->ObjectRegistered(target, "GlowSign" + id));
    // The refusal changed nothing: one removal empties the id.
    EXPECT_TRUE(juice->DeregisterObject(target, "WobbleSign" + id, {}));
    EXPECT_FALSE(juice->ObjectRegistered(target, "WobbleSign" + id));
    EXPECT_TRUE(juice->ObjectRegistered(target, "GlowSign" + id));
    // Same operation, another target: its own id.
    SceneObject& other = make("Other");
    EXPECT_EQ(WobbleSign(*juice, other), "WobbleSign" + std::to_string(other.instanceId()));
}

TEST_F(JuiceTest, ObjectRegistered) {
    EXPECT_FALSE(juice->ObjectRegistered(target, ""));  // no registry yet
    EXPECT_FALSE(juice->registry().created());
    const std::string id = WobbleSign(*juice, *target);
    EXPECT_TRUE(juice->registry().created());
    EXPECT_TRUE(juice->ObjectRegistered(target, ""));
    EXPECT_TRUE(juice->ObjectRegistered(target, id));
    EXPECT_FALSE(juice->ObjectRegistered(target, "Other" + id));
    SceneObject& other = make("Other");
    EXPECT_FALSE(juice->ObjectRegistered(&other, ""));
    EXPECT_FALSE(juice->ObjectRegistered(nullptr, ""));
    Ref<SceneObject> gone = target;
    destroy(*target);
    EXPECT_FALSE(juice->ObjectRegistered(gone, id));
    EXPECT_FALSE(juice->ObjectRegistered(gone, ""));
}

// Every rule of DeregisterObject: what it returns, whether it queues, what stays registered.
struct DeregisterCase {
    const char* what;
    std::vector<const char*> registered;  // operations registered on the target before the call
    const char* remove;                   // operation whose id is removed; "" for the empty id
    bool destroyTarget;
    bool result;
    size_t queued;
    std::vector<const char*> left;  // operations still registered on the target afterwards
};

class Deregister : public JuiceTest, public ::testing::WithParamInterface<DeregisterCase> {};

TEST_P(Deregister, FollowsItsRules) {
    const DeregisterCase& c = GetParam();
    SceneObject& bystander = make("Bystander");
    juice->RegisterObjectAs(&bystander, "Tween");
    for (const char* op : c.registered) ASSERT_NE(juice->RegisterObjectAs(target, op), "");
    const int32_t targetId = target->instanceId();
    auto idOf = [&](const char* op) { return *op ? EffectRegistry::makeId(op, targetId) : std::string(); };
    Ref<SceneObject> t = target;
    if (c.destroyTarget) destroy(*target);
    EXPECT_EQ(juice->DeregisterObject(t, idOf(c.remove), note("cb")), c.result);
    EXPECT_EQ(juice->mCallbacks.size(), c.queued);
    if (!c.destroyTarget) {
        EXPECT_EQ(juice->ObjectRegistered(t, ""), !c.left.empty());
        for (const char* op : {"Tween", "Stretch", "Rotate"}) {
            const bool expected = std::find_if(c.left.begin(), c.left.end(), [&](const char* l) {
                                      return std::string(l) == op;
                                  }) != c.left.end();
            EXPECT_EQ(juice->ObjectRegistered(t, idOf(op)), expected) << op;
        }
    }
    // Another object's entry is never touched.
    EXPECT_TRUE(juice->ObjectRegistered(&bystander, EffectRegistry::makeId("Tween", bystander.instanceId())));
    te.step();
    EXPECT_EQ(calls.size(), c.queued);  // the queued callback runs at the next drain
}

INSTANTIATE_TEST_SUITE_P(
    Rules, Deregister,
    ::testing::Values(
        DeregisterCase{"destroyed target: nothing queued", {"Tween"}, "Tween", true, false, 0, {}},
        DeregisterCase{"no entry: queued, false", {}, "Tween", false, false, 1, {}},
        DeregisterCase{"listed id: removed, true", {"Tween", "Stretch"}, "Tween", false, true, 1, {"Stretch"}},
        DeregisterCase{"last id: entry goes", {"Tween"}, "Tween", false, true, 1, {}},
        DeregisterCase{"empty id: whole entry cleared", {"Tween", "Stretch"}, "", false, false, 1, {}},
        DeregisterCase{"unlisted id: whole entry cleared", {"Tween", "Stretch"}, "Rotate", false, false, 1, {}}),
    [](const ::testing::TestParamInfo<DeregisterCase>& tp) {
        std::string n = tp.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// Many ids on one object, some removed out of order, then the object's operations reused:
// each id answers for itself throughout, and a removed one can be registered again.
TEST_F(JuiceTest, ManyIdsOnOneObjectComeAndGoEachOnItsOwn) {
    const std::vector<std::string> ops{"Tween", "Stretch", "Rotate", "Scale", "Spin", "Fade"};
    std::vector<std::string> ids;
    for (const std::string& op : ops) ids.push_back(juice->RegisterObjectAs(target, op));
    auto listed = [&] {
        std::vector<bool> out;
        for (const std::string& id : ids) out.push_back(juice->ObjectRegistered(target, id));
        return out;
    };
    EXPECT_EQ(listed(), std::vector<bool>(6, true));
    EXPECT_TRUE(juice->DeregisterObject(target, ids[1], {}));
    EXPECT_TRUE(juice->DeregisterObject(target, ids[4], {}));
    EXPECT_TRUE(juice->DeregisterObject(target, ids[0], {}));
    EXPECT_EQ(listed(), (std::vector<bool>{false, false, true, true, false, true}));
    EXPECT_FALSE(juice->DeregisterObject(target, ids[4], {}));  // gone already: the whole entry goes
    EXPECT_EQ(listed(), std::vector<bool>(6, false));
    EXPECT_EQ(juice->RegisterObjectAs(target, "Stretch"), ids[1]);  // the same id again
    EXPECT_EQ(listed(), (std::vector<bool>{false, true, false, false, false, false}));
    EXPECT_EQ(juice->registry().entryCount(), 1u);
}

// An id is its operation's name and the object's instance id run together; only the whole
// text names it, however the digits could be split.
TEST_F(JuiceTest, AnIdIsItsWholeText) {
    const std::string digits = std::to_string(target->instanceId());
    ASSERT_EQ(juice->RegisterObjectAs(target, "Wave1"), "Wave1" + digits);
    EXPECT_TRUE(juice->ObjectRegistered(target, "Wave1" + digits));
    EXPECT_FALSE(juice->ObjectRegistered(target, "Wave" + digits));
    EXPECT_FALSE(juice->ObjectRegistered(target, "Wave1" + digits + "0"));
    EXPECT_FALSE(juice->ObjectRegistered(target, "Wave1"));
    EXPECT_FALSE(juice->ObjectRegistered(target, digits));
    // Another object's id with the same operation is not this object's.
    SceneObject& other = make("Other");
    EXPECT_FALSE(juice->ObjectRegistered(target, EffectRegistry::makeId("Wave1", other.instanceId())));
    // An unknown id on a listed object clears its entry, like any id not listed there.
    EXPECT_FALSE(juice->DeregisterObject(target, "Wave" + digits, {}));
    EXPECT_FALSE(juice->ObjectRegistered(target, ""));
}

TEST_F(JuiceTest, DeregisterQueuesAMissingCallbackToo) {
    juice->DeregisterObject(target, "", {});
    EXPECT_EQ(juice->mCallbacks.size(), 1u);
    te.step();  // the drain skips it
    EXPECT_TRUE(juice->mCallbacks.empty());
}

TEST_F(JuiceTest, ClearingTheEntryEndsEverySiblingEffect) {
    auto& rect = w<RectTransform>();
    juice->Tween(&rect, 5, {100, 0}, Juice::Curves::Linear(), note("tween"));
    juice->Stretch(&rect, 5, {300, 300}, Juice::Curves::Linear(), note("stretch"));
    EXPECT_TRUE(juice->ObjectRegistered(target, ""));
    EXPECT_FALSE(juice->DeregisterObject(target, "", note("clear")));
    te.step();  // the drain runs "clear"; both effects see the cleared entry at the frame's end
    EXPECT_EQ(calls, (std::vector<std::string>{"clear"}));
    te.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"clear", "tween", "stretch"}));
}

TEST_F(JuiceTest, RemovingOneIdEndsItThenItsFinishEndsTheOther) {
    auto& rect = w<RectTransform>();
    juice->Tween(&rect, 5, {100, 0}, Juice::Curves::Linear(), note("tween"));
    juice->Stretch(&rect, 5, {300, 300}, Juice::Curves::Linear(), note("stretch"));
    EXPECT_TRUE(juice->DeregisterObject(target, EffectRegistry::makeId("Tween", target->instanceId()), {}));
    EXPECT_TRUE(juice->ObjectRegistered(target, ""));
    // End of the next frame: the tween sees its id gone and finishes; its own closing call no
    // longer finds the id and clears the entry, which the stretch (started after it, so
    // stepped after it in the same pass) already sees.
    te.step();
    te.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"tween", "stretch"}));
    EXPECT_FALSE(juice->ObjectRegistered(target, ""));
}

// ---- the drain ----

TEST_F(JuiceTest, DrainRunsInOrderSkippingMissingEntries) {
    juice->mCallbacks.push_back(note("a"));
    juice->mCallbacks.push_back({});
    juice->mCallbacks.push_back(note("b"));
    juice->mCallbacks.push_back(note("c"));
    te.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_TRUE(juice->mCallbacks.empty());
}

TEST_F(JuiceTest, CallbacksQueuedDuringTheDrainRunOnceAtTheNextDrain) {
    auto& text = w<Text>();
    juice->mCallbacks.push_back([&] {
        calls.push_back("first");
        juice->mCallbacks.push_back(note("appended"));
        // An instant path queues its callback from inside the drain.
        juice->Typewriter(&text, "hi", 0, false, {}, note("instant"));
    });
    juice->mCallbacks.push_back(note("second"));
    te.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second"}));
    te.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "appended", "instant"}));
    te.step(3);
    EXPECT_EQ(calls.size(), 4u);  // none ran twice
}

TEST_F(JuiceTest, AThrowingCallbackLosesNoneAfterIt) {
    juice->mCallbacks.push_back(note("a"));
    juice->mCallbacks.push_back([] { throw std::runtime_error("boom"); });
    juice->mCallbacks.push_back(note("b"));
    juice->mCallbacks.push_back(note("c"));
    EXPECT_THROW(juice->update(), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    ASSERT_EQ(juice->mCallbacks.size(), 2u);
    juice->update();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
}

// ---- Delay and NextFrame ----

struct DelayCase {
    bool debug;
    bool destroyCaller;
    bool runs;
    bool warns;
};
class DelayRules : public JuiceTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DelayRules, DropsTheCallbackOfADestroyedCaller) {
    const DelayCase& c = GetParam();
    Juice::Instance = nullptr;
    SceneObject& holder = te->scene().create("DebugJuice");
    Juice& j = holder.addComponent<Juice>();
    ASSERT_EQ(Juice::Instance, &j);  // the newest is the one reached
    te->registry().find("Juice")->field("debug")->apply(j, c.debug, test::NoRefs());
    SceneObject& caller = make("Caller");
    j.Delay(2, note("fired"), &caller);
    caller.setName("Renamed");  // the warning names it as it was when the delay began
    te.run(1);
    if (c.destroyCaller) destroy(caller);
    te.run(0.9f);
    EXPECT_TRUE(calls.empty());
    te.run(0.2f);
    EXPECT_EQ(!calls.empty(), c.runs);
    const auto& warnings = te->log().warnings();
    const std::string text = "Passed a caller (Caller), and the caller has since been destroyed. Not invoking callback!";
    EXPECT_EQ(std::count(warnings.begin(), warnings.end(), text), c.warns ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Callers, DelayRules,
                         ::testing::Values(DelayCase{false, false, true, false}, DelayCase{true, false, true, false},
                                           DelayCase{false, true, false, false}, DelayCase{true, true, false, true}));

TEST_F(JuiceTest, DelayWithoutCallerAlwaysRunsAndStandsStillAtTimeScaleZero) {
    juice->Delay(0.5f, note("delay"));
    te->time().setTimeScale(0);
    te.run(2);
    EXPECT_TRUE(calls.empty());
    te->time().setTimeScale(1);
    te.run(0.55f);
    EXPECT_EQ(calls, (std::vector<std::string>{"delay"}));
}

TEST_F(JuiceTest, NextFrameEndsAtTheEndOfTheFrameEvenAtTimeScaleZero) {
    te->time().setTimeScale(0);
    // Called from a per-frame call, it runs after that frame's drawing, not in the next frame.
    auto& probe = te->scene().create("Probe");
    struct Caller : Component {
        using Component::Component;
        std::function<void()> onUpdate;
        void update() override {
            if (onUpdate) std::exchange(onUpdate, {})();
        }
    };
    auto& c = probe.addComponent<Caller>();
    int64_t ranInFrame = -1, calledInFrame = -1;
    c.onUpdate = [&] {
        calledInFrame = te->time().frameCount();
        juice->NextFrame([&] { ranInFrame = te->time().frameCount(); });
    };
    te.step();
    EXPECT_GE(calledInFrame, 0);
    EXPECT_EQ(ranInFrame, calledInFrame);
}

TEST_F(JuiceTest, NextFrameDropsSilentlyWhenItsCallerGoes) {
    te->registry().find("Juice")->field("debug")->apply(*juice, true, test::NoRefs());
    SceneObject& caller = make("Caller");
    juice->NextFrame(note("next"), &caller);
    destroy(caller);
    te.step(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(te->log().warnings().empty());
}

}  // namespace
