/*
 * Drives the easing curves and the object tweens through a headless test engine and checks where
 * objects stand after a counted number of frames. A tween call registers work on a scene object,
 * te.step advances it, and the object's position, scale or rotation is read back, with
 * tween::count telling whether anything still runs. Unless a test passes its own frame time, the
 * counts rest on 60 steps to a second, so a 0.5 s tween takes 30. Each test builds its own engine,
 * and nothing carries over between them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Quat.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"
#include "support/TestEngine.h"

using namespace swish;
using namespace swish::test;

namespace {
// The curves whose ends and direction are checked below; a new EaseType gets those checks only
// once it is listed here.
constexpr EaseType kAll[] = {
    EaseType::Linear,       EaseType::EaseInQuad,   EaseType::EaseOutQuad,   EaseType::EaseInOutQuad,
    EaseType::EaseInCubic,  EaseType::EaseOutCubic, EaseType::EaseInOutCubic, EaseType::EaseInExpo,
    EaseType::EaseOutExpo,  EaseType::EaseInOutExpo, EaseType::EaseInSine,   EaseType::EaseOutSine,
    EaseType::EaseInOutSine,
};
}  // namespace

TEST(Ease, ExactEndsKnownMiddlesAndNeverBackwards) {
    struct Case {
        EaseType type;
        float t, want;
    };
    // The wanted values come from the closed forms. EaseInExpo at 0.5 is 2^(10 * (0.5 - 1)) = 2^-5
    // = 0.03125, and EaseInOutExpo at 0.25 is half of that, 0.015625. EaseInOutCubic at 0.75
    // mirrors 0.25: 1 - 0.0625 = 0.9375.
    const Case cases[] = {
        {EaseType::Linear, 0.3f, 0.3f},          {EaseType::EaseInQuad, 0.5f, 0.25f},
        {EaseType::EaseOutQuad, 0.5f, 0.75f},     {EaseType::EaseInOutQuad, 0.25f, 0.125f},
        {EaseType::EaseInCubic, 0.5f, 0.125f},    {EaseType::EaseOutCubic, 0.5f, 0.875f},
        {EaseType::EaseInOutCubic, 0.25f, 0.0625f}, {EaseType::EaseInOutCubic, 0.75f, 0.9375f},
        {EaseType::EaseInExpo, 0.5f, 0.03125f},   {EaseType::EaseOutExpo, 0.5f, 0.96875f},
        {EaseType::EaseOutExpo, 0.1f, 0.5f},      {EaseType::EaseInOutExpo, 0.25f, 0.015625f},
        {EaseType::EaseInOutExpo, 0.5f, 0.5f},    {EaseType::EaseInSine, 0.5f, 1 - std::sqrt(0.5f)},
        {EaseType::EaseOutSine, 0.5f, std::sqrt(0.5f)}, {EaseType::EaseInOutSine, 0.5f, 0.5f},
    };
    for (const Case& c : cases) EXPECT_NEAR(ease(c.type, c.t), c.want, 1e-6f) << int(c.type) << " at " << c.t;
    for (EaseType e : kAll) {
        // Compared exactly because the bare exponential misses its ends: 2^-10 is about 0.001, not
        // 0. Times outside 0 to 1 must hold the nearer end.
        EXPECT_EQ(ease(e, 0), 0.0f) << int(e);
        EXPECT_EQ(ease(e, 1), 1.0f) << int(e);
        EXPECT_EQ(ease(e, -0.5f), 0.0f) << int(e);
        EXPECT_EQ(ease(e, 1.5f), 1.0f) << int(e);
        float last = 0;
        for (int i = 1; i <= 1000; ++i) {
            const float v = ease(e, float(i) / 1000);
            // Equal neighbours pass, since a flat stretch is allowed and only a step back fails.
            EXPECT_GE(v, last) << int(e) << " at " << i;
            last = v;
        }
    }
}

TEST(Tween, MoveToReachesItsTargetExactlyAtItsTime) {
    // Frame times whose sums fall a little short of the time or run a little past it.
    for (int fps : {60, 50, 30}) {
        TestEngine te;
        const float dt = 1.0f / float(fps);
        // Whole at each rate: 90, 75 and 45 frames.
        const int frames = fps * 3 / 2;  // 1.5 s
        SceneObject& panel = te->scene().create("Panel");
        // With uneven values like these, from + (to - from) can round to something other than to,
        // so the exact comparison at the end needs the target itself to be written.
        const Vec3 from{-1920.37f, 40.11f, 0.3f}, to{960.2f, 580.9f, -7.7f};
        panel.setPosition(from);
        tween::moveTo(panel, {.position = to, .easetype = EaseType::EaseOutExpo, .time = 1.5f});
        EXPECT_EQ(tween::count(panel), 1);
        te.step(frames / 10, dt);
        // At 60 fps this is 9 frames, 0.15 s of 1.5 s, so t = 0.1 and the eased share is 1 - 2^-1,
        // half the way.
        const float t = float(frames / 10) * dt / 1.5f;
        EXPECT_NEAR(panel.position().x, from.x + (to.x - from.x) * (1 - std::exp2(-10 * t)), 0.05f) << fps;
        te.step(frames - frames / 10 - 1, dt);  // one frame short: close, not there
        EXPECT_NE(panel.position(), to) << fps;
        // One frame before the end at 60 fps, about 2^-9.9 of a path some 2931 units long is left,
        // roughly 3 units.
        EXPECT_LT(distance(panel.position(), to), 10.0f) << fps;
        EXPECT_EQ(tween::count(panel), 1) << fps;
        te.step(1, dt);
        EXPECT_EQ(panel.position(), to) << fps;
        EXPECT_EQ(tween::count(panel), 0) << fps;
        // A finished tween must not write to the object again.
        te.step(10, dt);
        EXPECT_EQ(panel.position(), to) << fps;
    }
}

TEST(Tween, RealTimeRunsAtTimeScaleZeroAndScaledTimeWaits) {
    TestEngine te;
    SceneObject& options = te->scene().create("OptionsPanel");
    SceneObject& ball = te->scene().create("Ball");
    te->time().setTimeScale(0);
    options.setLocalScale({0.01f, 0.01f, 0.01f});
    tween::scaleTo(options, {.scale = {1, 1, 1}, .easetype = EaseType::EaseOutExpo, .time = 0.5f,
                             .looptype = LoopType::None, .ignoretimescale = true});
    // Leaves ignoretimescale at its default, so this one stands still while the scale is 0.
    tween::moveTo(ball, {.position = {5, 0, 0}, .time = 0.5f});
    te.step(15);
    EXPECT_GT(options.localScale().x, 0.5f);
    EXPECT_LT(options.localScale().x, 1.0f);
    te.step(15);
    EXPECT_EQ(options.localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(ball.position(), (Vec3{0, 0, 0}));
    EXPECT_EQ(tween::count(ball), 1);
    te->time().setTimeScale(0.5f);  // scaled time runs at half speed
    // At half speed the 0.5 s move needs 60 frames, and the 59th must still fall short.
    te.step(59);
    EXPECT_NE(ball.position(), (Vec3{5, 0, 0}));
    te.step();
    EXPECT_EQ(ball.position(), (Vec3{5, 0, 0}));
}

TEST(Tween, ANewTweenReplacesTheRunningOneOfItsKind) {
    TestEngine te;
    SceneObject& o = te->scene().create("O");
    tween::moveTo(o, {.position = {10, 0, 0}, .easetype = EaseType::Linear, .time = 1});
    tween::scaleTo(o, {.scale = {2, 2, 2}, .easetype = EaseType::Linear, .time = 1});
    tween::shakeRotation(o, {.amount = {0, 0, 5}, .time = 1});
    EXPECT_EQ(tween::count(o), 3);
    te.step(30);
    EXPECT_NEAR(o.position().x, 5, 1e-4f);
    tween::moveTo(o, {.position = {5, 10, 0}, .easetype = EaseType::Linear, .time = 1});
    // Still three: the second move took the first one's place, while the scale and the shake were
    // left alone.
    EXPECT_EQ(tween::count(o), 3);
    te.step(30);
    EXPECT_NEAR(o.position().y, 5, 1e-4f);  // the new move, from where the old one left it
    // Had the old move gone on, x would be 10 by now.
    EXPECT_NEAR(o.position().x, 5, 1e-4f);
    EXPECT_EQ(o.localScale(), (Vec3{2, 2, 2}));  // the scale ran its own course
    te.step(30);
    EXPECT_EQ(o.position(), (Vec3{5, 10, 0}));
    EXPECT_EQ(tween::count(o), 0);
}

TEST(Tween, DelayAndZeroTime) {
    TestEngine te;
    SceneObject& o = te->scene().create("O");
    // A zero time takes effect inside the call, without a step, and leaves nothing running.
    tween::moveTo(o, {.position = {3, 0, 0}, .time = 0});
    EXPECT_EQ(o.position(), (Vec3{3, 0, 0}));
    EXPECT_EQ(tween::count(o), 0);
    tween::moveTo(o, {.position = {6, 0, 0}, .easetype = EaseType::Linear, .time = 0.5f, .delay = 0.5f});
    te.step(29);
    EXPECT_EQ(o.position(), (Vec3{3, 0, 0}));
    o.setPosition({4, 0, 0});  // moved during the delay: the tween starts from here
    te.step(16);
    // Frame 45 is 15 frames past the 30-frame delay, halfway from 4 to 6. A start taken at the
    // call would give 4.5.
    EXPECT_NEAR(o.position().x, 5, 1e-4f);
    te.step(15);
    EXPECT_EQ(o.position(), (Vec3{6, 0, 0}));
}

TEST(Tween, EndsWithItsObject) {
    TestEngine te;
    SceneObject& parent = te->scene().create("Parent");
    SceneObject& child = te->scene().create("Child", &parent);
    tween::moveTo(child, {.position = {1, 0, 0}, .time = 1});
    tween::shakeRotation(child, {.amount = {0, 0, 10}, .time = 1, .looptype = LoopType::PingPong});
    te.step(20);
    parent.setActive(false);  // deactivation stops them; the shake lets go at rest
    EXPECT_EQ(tween::count(child), 0);
    // The child was never turned, so its rest rotation is the identity.
    EXPECT_EQ(child.localRotation(), Quat::identity());
    const Vec3 held = child.position();
    parent.setActive(true);
    // Longer than the 40 frames the move had left, so a tween that resumed on reactivation would
    // show.
    te.step(60);
    EXPECT_EQ(child.position(), held);
    // On an inactive object a tween does nothing.
    parent.setActive(false);
    tween::moveTo(child, {.position = {9, 9, 9}, .time = 0});
    EXPECT_EQ(child.position(), held);
    parent.setActive(true);
    // Destroyed with its object.
    tween::moveTo(child, {.position = {2, 0, 0}, .time = 1});
    te->scene().destroy(parent);
    // Runs past the full second of the move, so a tween outliving its object would get the chance
    // to touch it.
    te.step(90);
    EXPECT_EQ(te->scene().find("Child"), nullptr);
}

TEST(Tween, PingPongMoveGoesThereAndBackForever) {
    TestEngine te;
    SceneObject& o = te->scene().create("O");
    tween::moveTo(o, {.position = {10, 0, 0}, .easetype = EaseType::Linear, .time = 1, .looptype = LoopType::PingPong});
    // Frames counted from the start, not between checks. One leg lasts 60 frames and there and
    // back 120, so frame 600 ends the fifth round trip at 0 and frame 660 is at the far end.
    const std::pair<int, float> checks[] = {{30, 5}, {60, 10}, {90, 5}, {120, 0}, {150, 5}, {600, 0}, {660, 10}};
    int at = 0;
    for (auto [frame, x] : checks) {
        te.step(frame - at);
        at = frame;
        EXPECT_NEAR(o.position().x, x, 1e-3f) << "frame " << frame;
    }
    EXPECT_EQ(tween::count(o), 1);
}

// The idle wobble: a ping-pong shake about z that never ends, stays within its amount and
// comes back to rest at the end of every cycle.
TEST(Tween, PingPongShakeNeverEnds) {
    for (EaseType e : {EaseType::EaseInOutCubic, EaseType::EaseInExpo}) {
        TestEngine te;
        SceneObject& button = te->scene().create("PlayButton");
        // A rest rotation other than the identity shows that the shake is applied on top of it.
        const Quat rest = Quat::euler(0, 0, 30);
        button.setLocalRotation(rest);
        tween::shakeRotation(button, {.amount = {0, 0, 2}, .easetype = e, .time = 1, .looptype = LoopType::PingPong});
        float widest = 0;
        // Holds frames 1 to 60 at indices 0 to 59, so frame 61 is compared with index 0. A shake's
        // cycle is one time long, unlike the ping-pong move, which needs two.
        std::vector<Quat> firstCycle;
        for (int f = 1; f <= 600; ++f) {
            te.step();
            ASSERT_EQ(tween::count(button), 1) << "frame " << f;
            // Every cycle is the first one over again.
            if (f <= 60) firstCycle.push_back(button.localRotation());
            else ASSERT_LT(Quat::angle(firstCycle[(f - 1) % 60], button.localRotation()), 1e-3f) << "frame " << f;
            const float off = Quat::angle(rest, button.localRotation());
            widest = std::max(widest, off);
            ASSERT_LE(off, 2.0f + 1e-3f) << "frame " << f;
            // Only about z.
            const Vec3 fwd = button.localRotation() * Vec3::forward();
            // A turn about z leaves the forward axis alone, while a tilt of even 2 degrees about x
            // or y would drop z to about 0.9994.
            ASSERT_NEAR(fwd.z, 1.0f, 1e-6f);
            if (f % 60 == 0) {
                ASSERT_LT(Quat::angle(rest, button.localRotation()), 1e-3f) << "frame " << f;
            }
        }
        // A button that never moved would pass all the checks in the loop, so it must also swing
        // past half its amount.
        EXPECT_GT(widest, 1.0f) << int(e);
    }
}

TEST(Tween, AShakeWithoutLoopEndsAtRest) {
    TestEngine te;
    SceneObject& o = te->scene().create("O");
    const Quat rest = Quat::euler(10, 20, 30);
    o.setLocalRotation(rest);
    // Read back so that the exact comparison at the end is with what the object really holds.
    const Quat stored = o.localRotation();
    tween::shakeRotation(o, {.amount = {5, 5, 5}, .time = 0.5f});
    te.step(4);
    EXPECT_GT(Quat::angle(rest, o.localRotation()), 0.5f);
    // Replacing a running shake takes up the same rest rotation, not the shaken one.
    tween::shakeRotation(o, {.amount = {5, 5, 5}, .time = 0.5f});
    // The full 30 frames of the second shake, which counts its time from its own start.
    te.step(30);
    EXPECT_EQ(tween::count(o), 0);
    EXPECT_EQ(o.localRotation(), stored);
}
