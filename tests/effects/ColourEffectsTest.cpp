// The colour, alpha, fill and volume effects: one table over the curve-driven ones, then the
// fades, the pulse and the blink.
#include <cmath>
#include <functional>
#include <limits>

#include "JuiceFixture.h"
#include "platform/render/SpriteRenderer.h"

using namespace swish;
using swish::test::JuiceTest;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
AnimationCurve clampProbe() { return AnimationCurve({{0, 0, 0, 0}, {1, 0.2f, kInf, kInf}, {1.000001f, 0.9f, 0, 0}}); }

// One row per effect. call starts it on the fixture's target, read returns the one number it
// drives, and key names the object it registers under, which the tests use to query and cancel it.
struct ColourCase {
    const char* name;
    std::function<void(Juice&, JuiceTest&, float time, Juice::Curve, Juice::Callback)> call;
    std::function<float(JuiceTest&)> read;
    std::function<EngineObject*(JuiceTest&)> key;
    // What read returns before the call and after a full run; end has to match the target written
    // into the row's call.
    float start, end;
    // With a zero duration the effect finishes inside the call and leaves no registration behind.
    bool instant;
    float lastFactor;  // under clampProbe: 0.2 clamped, 0.9 not
    // The effect writes its target when it finishes or is cancelled, whatever the curve gave last.
    bool writesEnd;
    bool atEndOfFrame;  // its first step waits for the end of the call's frame
};

// For the two colour rows read watches a channel that really changes: red on the way from 1 to
// black, green on the way to magenta, whose red and blue are already 1.
const ColourCase kOps[] = {
    {"MoveSlider", [](Juice& j, JuiceTest& t, float d, Juice::Curve c, Juice::Callback cb) {
         j.MoveSlider(&t.w<Slider>(), d, 1, std::move(c), std::move(cb)); },
     [](JuiceTest& t) { return t.w<Slider>().value(); }, [](JuiceTest& t) -> EngineObject* { return &t.w<Slider>(); },
     0, 1, false, 0.9f, false, false},
    {"LerpImageColor", [](Juice& j, JuiceTest& t, float d, Juice::Curve c, Juice::Callback cb) {
         j.LerpImageColor(&t.w<Image>(), d, {0, 0, 0, 1}, true, std::move(c), std::move(cb)); },
     [](JuiceTest& t) { return t.w<Image>().color.r; }, [](JuiceTest& t) -> EngineObject* { return &t.w<Image>(); },
     1, 0, true, 0.2f, true, false},
    {"FillImage", [](Juice& j, JuiceTest& t, float d, Juice::Curve c, Juice::Callback cb) {
         j.FillImage(&t.w<Image>(), d, 0, std::move(c), std::move(cb)); },
     [](JuiceTest& t) { return t.w<Image>().fillAmount(); }, [](JuiceTest& t) -> EngineObject* { return &t.w<Image>(); },
     1, 0, false, 0.9f, false, true},
    {"LerpSpriteColor", [](Juice& j, JuiceTest& t, float d, Juice::Curve c, Juice::Callback cb) {
         j.LerpSpriteColor(&t.w<SpriteRenderer>(), d, {1, 0, 1, 1}, true, std::move(c), std::move(cb)); },
     [](JuiceTest& t) { return t.w<SpriteRenderer>().color.g; },
     [](JuiceTest& t) -> EngineObject* { return &t.w<SpriteRenderer>(); }, 1, 0, true, 0.2f, true, false},
    {"LerpMaterialProptery", [](Juice& j, JuiceTest& t, float d, Juice::Curve c, Juice::Callback cb) {
         j.LerpMaterialProptery(&t.material, d, Juice::MaterialPropertyType::Float, "_Glow", {}, 4, true, std::move(c),
                                std::move(cb)); },
     [](JuiceTest& t) { return t.material.getFloat("_Glow"); }, [](JuiceTest& t) -> EngineObject* { return &t.material; },
     0, 4, false, 0.2f, false, false},
    {"FadeVolume", [](Juice& j, JuiceTest& t, float d, Juice::Curve c, Juice::Callback cb) {
         j.FadeVolume(&t.w<AudioSource>(), d, 0, std::move(c), std::move(cb)); },
     [](JuiceTest& t) { return t.w<AudioSource>().volume; },
     [](JuiceTest& t) -> EngineObject* { return &t.w<AudioSource>(); }, 1, 0, false, 0.2f, false, false},
};

// The four TEST_P bodies below run once for each row of kOps.
class ColourOps : public JuiceTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourOps, RunsFromStartToEnd) {
    const ColourCase& c = GetParam();
    // Guards the row itself: if a widget's default value changed, the midpoint and end checks
    // below would mean nothing.
    ASSERT_EQ(c.read(*this), c.start);
    c.call(*juice, *this, 2, Juice::Curves::Linear(), note("done"));
    // Refused because the first call still holds the registration. Its callback must never run,
    // which is why calls ends up with "done" alone.
    c.call(*juice, *this, 2, Juice::Curves::Linear(), note("refused"));
    te.run(1);
    // Halfway through two seconds. One frame is 1/120 of the way, so the 3% tolerance allows for a
    // few frames of offset.
    EXPECT_NEAR(c.read(*this), (c.start + c.end) / 2, 0.03f * std::fabs(c.end - c.start));
    te.run(1.1f);
    // Just over a hundredth, because the slider and the fill may stop that close to their target.
    EXPECT_NEAR(c.read(*this), c.end, 0.011f * std::fabs(c.end - c.start));
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
}

TEST_P(ColourOps, ZeroDuration) {
    const ColourCase& c = GetParam();
    c.call(*juice, *this, 0, {}, note("done"));
    // An effect that is not instant stays registered after the call even with no duration, and
    // lets go in a later frame.
    EXPECT_EQ(juice->ObjectRegistered(c.key(*this), ""), !c.instant);
    // Effects that begin at once have written their end value by now, registered or not. FillImage
    // has not, since its first step waits for the end of the frame.
    if (c.instant || !c.atEndOfFrame) {
        EXPECT_NEAR(c.read(*this), c.end, 1e-5f);
    }
    te.step(3);
    EXPECT_NEAR(c.read(*this), c.end, 1e-5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
}

TEST_P(ColourOps, ClampedProgress) {
    const ColourCase& c = GetParam();
    c.call(*juice, *this, 1.01f, clampProbe(), note("done"));
    // Steps of 0.3 s do not divide 1.01 s: the elapsed time goes from 0.9 to 1.2, so the last raw
    // progress is about 1.19 and clamping makes a difference. The limit of 8 steps keeps an effect
    // that never ends from hanging the test.
    for (int i = 0; i < 8 && calls.empty(); ++i) te.step(1, 0.3f);
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
    // Colours land on their target at the finish whatever the last step wrote.
    const float f = c.writesEnd ? 1 : c.lastFactor;
    // For example, LerpMaterialProptery runs from 0 to 4 with factor 0.2 and rests at 0.8, while
    // FillImage runs from 1 to 0 with factor 0.9 and rests at 0.1.
    EXPECT_NEAR(c.read(*this), c.start + (c.end - c.start) * f, 1e-5f);
}

TEST_P(ColourOps, CancelledMidwayEndsAtTheNextStep) {
    const ColourCase& c = GetParam();
    c.call(*juice, *this, 2, Juice::Curves::Linear(), note("done"));
    te.run(1);
    const float mid = c.read(*this);
    // Cancelling takes effect at the effect's next step, and its own callback still runs once. The
    // value stays where it was unless the effect writes its end.
    juice->DeregisterObject(c.key(*this), "", {});
    te.step(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
    EXPECT_NEAR(c.read(*this), c.writesEnd ? c.end : mid, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Ops, ColourOps, ::testing::ValuesIn(kOps),
                         [](const ::testing::TestParamInfo<ColourCase>& p) { return std::string(p.param.name); });

TEST_F(JuiceTest, SliderAndFillStopWithinAHundredth) {
    // Both gaps are 0.005, under the hundredth at which these effects count as finished, so they
    // call back without moving the value.
    w<Slider>().setValue(0.995f);
    juice->MoveSlider(&w<Slider>(), 1, 1, {}, note("slider"));
    w<Image>().setFillAmount(0.005f);
    juice->FillImage(&w<Image>(), 1, 0, {}, note("fill"));
    te.step(2);
    EXPECT_EQ(w<Slider>().value(), 0.995f);
    EXPECT_EQ(w<Image>().fillAmount(), 0.005f);
    EXPECT_EQ(calls, (std::vector<std::string>{"slider", "fill"}));
}

TEST_F(JuiceTest, FillImageStartsAtTheEndOfTheCallsFrameAndNeedsItsImageThen) {
    SceneObject& other = make("Other");
    juice->FillImage(other.getComponent<Image>(), 1, 0, {}, note("fill"));
    EXPECT_TRUE(juice->ObjectRegistered(other.getComponent<Image>(), ""));
    // The call has registered the image but not yet taken a step. With the image gone by then, the
    // effect ends without its callback.
    destroy(other);
    te.step(3);
    EXPECT_TRUE(calls.empty());
}

TEST_F(JuiceTest, MaterialAllowMultipleAndUnknownType) {
    juice->LerpMaterialProptery(&material, 1, Juice::MaterialPropertyType::Color, "_Color", {1, 0, 0, 1}, 0, true, {},
                                note("colour"));
    // Both _Glow calls are turned down while the colour lerp runs, this one despite its extra
    // argument, so the property is never created on the material.
    juice->LerpMaterialProptery(&material, 1, Juice::MaterialPropertyType::Float, "_Glow", {}, 1, true, {},
                                note("refused"), true);
    juice->LerpMaterialProptery(&material, 1, Juice::MaterialPropertyType::Float, "_Glow", {}, 1, true, {},
                                note("refused too"));  // same id as the first
    te.run(1.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"colour"}));
    EXPECT_EQ(material.getColor("_Color"), (Color{1, 0, 0, 1}));
    EXPECT_FALSE(material.hasFloat("_Glow"));
    // Accepted, as the colour lerp is over by now. An unknown type writes no property, but the
    // effect still lasts its time and calls back.
    juice->LerpMaterialProptery(&material, 0.5f, static_cast<Juice::MaterialPropertyType>(7), "_Glow", {}, 1, true, {},
                                note("odd"));
    te.run(0.6f);
    EXPECT_FALSE(material.hasFloat("_Glow"));
    EXPECT_EQ(calls.back(), "odd");
}

// ---- the fades ----

TEST_F(JuiceTest, FadeGroupRampsThenLandsOnTheClampedTarget) {
    auto& g = w<CanvasGroup>();
    juice->FadeGroup(&g, 1, 0, true, note("fade"));
    EXPECT_EQ(g.alpha, 1);  // the first write is the start alpha
    float last = 1;
    while (calls.empty()) {
        te.step();
        // Sampled only while the fade is registered, so last holds the ramp's final value and not
        // the landing write. It has to be close to 0 but above it, which shows that the finish
        // writes the target separately.
        if (juice->ObjectRegistered(&g, "")) last = g.alpha;
    }
    EXPECT_GT(last, 0);
    EXPECT_LT(last, 0.05f);
    EXPECT_EQ(g.alpha, 0);
    g.alpha = 0;
    // The ramp clamps the target 1.5 to 1 and lands there.
    juice->FadeGroup(&g, 1, 1.5f, true, {});
    te.run(1.1f);
    EXPECT_EQ(g.alpha, 1);
    juice->FadeGroup(&g, 0, 1.5f, true, {});
    EXPECT_EQ(g.alpha, 1.5f);  // the instant path writes it unclamped
}

TEST_F(JuiceTest, FadeGroupOnRealTimeGoesOnAtTimeScaleZero) {
    auto& g = w<CanvasGroup>();
    te->time().setTimeScale(0);
    // The fourth argument picks the clock: false runs on real time, true follows the time scale.
    // At scale 0 this fade is halfway after 0.5 s while the scaled one stays near its start.
    juice->FadeGroup(&g, 1, 0, false, note("real"));
    SceneObject& other = make("Other");
    juice->FadeGroup(other.getComponent<CanvasGroup>(), 1, 0, true, note("scaled"));
    te.run(0.5f);
    EXPECT_NEAR(g.alpha, 0.5f, 0.03f);
    const float held = other.getComponent<CanvasGroup>()->alpha;
    te.run(0.6f);
    EXPECT_EQ(g.alpha, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"real"}));
    EXPECT_EQ(other.getComponent<CanvasGroup>()->alpha, held);  // scaled time stood still
    EXPECT_GT(held, 0.95f);
}

TEST_F(JuiceTest, CancelledFadeJumpsToItsTarget) {
    auto& g = w<CanvasGroup>();
    juice->FadeGroup(&g, 2, 0.25f, true, note("fade"));
    te.run(0.5f);
    // Cancels by the fade's own id, built from the effect's name and the group's instance id. The
    // ramp is at about 1 - 0.75 * 0.25 = 0.81 by then, so reaching 0.25 two frames later is a
    // jump.
    juice->DeregisterObject(&g, EffectRegistry::makeId("FadeGroup", g.instanceId()), {});
    te.step(2);
    EXPECT_EQ(g.alpha, 0.25f);
    EXPECT_EQ(calls, (std::vector<std::string>{"fade"}));
}

TEST_F(JuiceTest, FadeSpriteKeepsItsColourAndEndsOnTheUnclampedAlpha) {
    auto& s = w<SpriteRenderer>();
    s.color = {1, 0, 0.5f, 1};
    juice->FadeSprite(&s, 1, 0, true, {});
    // 70 frames cover the one-second fade and its finish, so the colour is checked on the ramp's
    // writes and on the last one.
    for (int i = 0; i < 70; ++i) {
        te.step();
        EXPECT_EQ(s.color.r, 1);
        EXPECT_EQ(s.color.g, 0);
        EXPECT_EQ(s.color.b, 0.5f);
    }
    EXPECT_EQ(s.color, (Color{1, 0, 0.5f, 0}));
    juice->FadeSprite(&s, 0.5f, 1.5f, true, {});
    te.run(0.6f);
    EXPECT_EQ(s.color.a, 1.5f);  // the ramp aimed at 1, the finish writes what was passed
}

// ---- the pulse ----

TEST_F(JuiceTest, PulseGroupFollowsItsSineAndStopsWithoutAFinalWrite) {
    auto& g = w<CanvasGroup>();
    // A period of 2 s between 0.2 and 0.8, for 4 s. Starting upwards means starting at the low
    // end: the alpha peaks at 1 s, is low at 2 s and peaks again at 3 s.
    juice->PulseGroup(&g, 2, 0.2f, 0.8f, true, 4);
    EXPECT_NEAR(g.alpha, 0.2f, 1e-6f);
    te.step(60);  // the step at the end of frame 60 writes for 1 s of time passed
    EXPECT_NEAR(g.alpha, 0.8f, 1e-4f);
    te.step(60);
    EXPECT_NEAR(g.alpha, 0.2f, 1e-4f);
    te.step(60);
    EXPECT_NEAR(g.alpha, 0.8f, 1e-4f);
    // Frame 235 is at 3.92 s, still inside the duration; ten more reach 4.08 s, past it.
    te.step(55);
    EXPECT_TRUE(juice->ObjectRegistered(&g, ""));
    te.step(10);
    EXPECT_FALSE(juice->ObjectRegistered(&g, ""));  // 4 s passed
    // A value the pulse would not leave behind, so a late write would show.
    g.alpha = 0.33f;
    te.step(5);
    EXPECT_EQ(g.alpha, 0.33f);
}

TEST_F(JuiceTest, PulseGroupFallsWithoutUp) {
    auto& g = w<CanvasGroup>();
    // With up false the swing starts at the high end and is at the low end half a period later.
    juice->PulseGroup(&g, 2, 0.2f, 0.8f, false, 4);
    EXPECT_NEAR(g.alpha, 0.8f, 1e-6f);
    te.step(60);
    EXPECT_NEAR(g.alpha, 0.2f, 1e-4f);
}

TEST_F(JuiceTest, PulseGroupWithLowNotBelowHighNeverTouchesTheAlpha) {
    auto& g = w<CanvasGroup>();
    g.alpha = 0.5f;
    juice->PulseGroup(&g, 2, 0.8f, 0.2f, true, 4);
    EXPECT_FALSE(juice->ObjectRegistered(&g, ""));  // registered and let go inside the call
    te.step(10);
    EXPECT_EQ(g.alpha, 0.5f);
}

TEST_F(JuiceTest, EndlessPulseOutlivesItsIdAndAcceptsASecond) {
    auto& g = w<CanvasGroup>();
    // A duration of 0 makes the pulse endless. Deregistering frees its id but does not stop it, so
    // a second pulse can start and both keep running.
    juice->PulseGroup(&g, 2, 0.2f, 0.8f, true, 0);
    juice->DeregisterObject(&g, "", {});
    te.step(30);
    EXPECT_NEAR(g.alpha, 0.5f, 1e-3f);  // still swinging: a quarter period in
    juice->PulseGroup(&g, 1, 0, 0.1f, true, 0);  // accepted now; both write the alpha
    EXPECT_TRUE(juice->ObjectRegistered(&g, ""));
    te.step(60 * 5);
    EXPECT_GT(te->scheduler().liveSequences(), 1u);
}

TEST_F(JuiceTest, PulseGroupWithAZeroPeriodHoldsItsStartAlpha) {
    auto& g = w<CanvasGroup>();
    // A zero period must not reach the alpha as a division by zero; a NaN would fail each
    // comparison below.
    juice->PulseGroup(&g, 0, 0.2f, 0.8f, true, 1);
    for (int i = 0; i < 30; ++i) {
        te.step();
        EXPECT_EQ(g.alpha, 0.2f);
    }
    te.run(1);
    EXPECT_FALSE(juice->ObjectRegistered(&g, ""));
}

// ---- the blink ----

TEST_F(JuiceTest, BlinkTimings) {
    auto& g = w<CanvasGroup>();
    // A second id on the same group. The end of Blink clears the group's whole entry, so this one
    // has to go too.
    const std::string sibling = juice->RegisterObjectAs(&g, "Probe");
    juice->Blink(&g, 3, 0.2f, 0.5f, note("blink"));
    const float t0 = te->time().time();
    std::vector<std::pair<float, float>> changes;  // (seconds since the call, alpha)
    float was = g.alpha;
    // Steps of 0.01 s keep the timing error within the 0.011 tolerance, and 300 of them reach 3 s,
    // beyond the expected end at 2.1 s.
    for (int i = 0; i < 300 && calls.empty(); ++i) {
        te.step(1, 0.01f);
        if (g.alpha != was) changes.emplace_back(te->time().time() - t0, g.alpha);
        was = g.alpha;
    }
    // Each of the three pulses waits 0.5 s lit and then 0.2 s dark, so one takes 0.7 s and all
    // three 2.1 s.
    const std::vector<std::pair<float, float>> expected = {{0.5f, 0}, {0.7f, 1}, {1.2f, 0},
                                                           {1.4f, 1}, {1.9f, 0}, {2.1f, 1}};
    ASSERT_EQ(changes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(changes[i].first, expected[i].first, 0.011f) << i;
        EXPECT_EQ(changes[i].second, expected[i].second) << i;
    }
    // Ends lit, its callback run at once in the frame of the last change, the entry cleared.
    EXPECT_EQ(calls, (std::vector<std::string>{"blink"}));
    EXPECT_FALSE(juice->ObjectRegistered(&g, sibling));
}

TEST_F(JuiceTest, BlinkWithNoPulsesEndsInsideTheCall) {
    auto& g = w<CanvasGroup>();
    // With no pulses to run, Blink still clears the group's entry, this id included, and leaves
    // the alpha alone.
    juice->RegisterObjectAs(&g, "Probe");
    g.alpha = 0.4f;
    juice->Blink(&g, 0, 0.2f, 0.5f, note("blink"));
    EXPECT_EQ(calls, (std::vector<std::string>{"blink"}));
    EXPECT_FALSE(juice->ObjectRegistered(&g, ""));
    EXPECT_EQ(g.alpha, 0.4f);
}

TEST_F(JuiceTest, BlinkRefusedWhileOneRunsAndEndsSilentlyWithItsGroup) {
    SceneObject& other = make("Other");
    juice->Blink(other.getComponent<CanvasGroup>(), 2, 0.1f, 0.1f, note("first"));
    juice->Blink(other.getComponent<CanvasGroup>(), 2, 0.1f, 0.1f, note("refused"));
    // 0.15 s falls in the first dark phase, so the group is destroyed with the blink half done.
    // Neither callback may run afterwards.
    te.run(0.15f);
    destroy(other);
    te.run(1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(JuiceTest, FillImageReadsItsStartAtTheEndOfTheCallsFrame) {
    auto& img = w<Image>();
    juice->FillImage(&img, 1, 0, {}, {});
    img.setFillAmount(0.5f);  // before its first step: that is where it starts from
    // The first step only takes 0.5 as the start and moves nothing; half of the one-second run
    // later the fill is about 0.25.
    te.step();
    EXPECT_EQ(img.fillAmount(), 0.5f);
    te.run(0.5f);
    EXPECT_NEAR(img.fillAmount(), 0.25f, 0.02f);
}

}  // namespace
