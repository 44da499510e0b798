// Collision begins and trigger entries: once per begin, to both objects, with the relative
// velocity at the contact; a body resting on or in something is not a new begin every step.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"
#include "platform/scene/Scene.h"

namespace swish::test {
namespace {

struct DropCase {
    const char* name;
    float dropHeight;  // from the ball's lowest point to the floor
    bool continuous;
};

class BallDrop : public ::testing::TestWithParam<DropCase> {};

// Runs in two stages: up to the top of the first bounce, where exactly one begin must be logged on
// both sides, then on until the ball rests, where the count must stop growing.
TEST_P(BallDrop, BouncesOnceAtFirstTouchWithImpactSpeedThenRests) {
    const DropCase& c = GetParam();
    TestEngine te;
    // The floor is 1 thick and centred at -0.5, so its top is y = 0. A ball centre at r +
    // dropHeight then leaves a gap of dropHeight below the ball.
    SceneObject& floor = makeBox(*te, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    auto& floorLog = floor.addComponent<ContactLog>();
    const float r = 0.5f;
    Ball ball = makeBall(*te, "Ball", {0, r + c.dropHeight, 0}, r, c.continuous);
    Vec3 speedBefore{};
    ball.log->onHit = [&](ContactLog& self, const Collision&) {
        // Keeps the velocity of the first hit only, so later, slower bounces cannot overwrite it.
        // This relies on the log having added the hit before it calls the handler.
        if (self.collisions.size() == 1) speedBefore = self.velocities.back();
    };

    // Until the ball first turns down again after the first touch.
    bool rising = false;
    int frames = 0;
    // Stopping when the ball turns down again ends the loop before a second touch could add
    // another begin. The limit of 400 steps ends it for a ball that never bounces.
    while (frames < 400) {
        te.step(1, kStep);
        ++frames;
        const float vy = ball.body->velocity().y;
        if (!ball.log->collisions.empty() && vy > 0) rising = true;
        if (rising && vy < 0) break;
    }
    ASSERT_TRUE(rising) << "the ball never bounced";
    EXPECT_EQ(ball.log->collisions.size(), 1u) << "first touch must be one begin";
    // ASSERT, because the first entry of each log is read below. The ball's own log cannot be
    // empty here: rising is set only once it holds a hit.
    ASSERT_EQ(floorLog.collisions.size(), 1u) << "the floor hears of it too";

    const ContactLog::Hit& hit = ball.log->collisions[0];
    EXPECT_EQ(hit.other, "Floor");
    const float impact = speedBefore.length();
    EXPECT_NEAR(hit.relativeVelocity.length(), impact, 0.02f * impact);
    // Free fall gives sqrt(2 x g x h): about 6.26 for a drop of 2 and 9.90 for 5. The 5 per cent
    // allows for motion in whole steps.
    EXPECT_NEAR(impact, std::sqrt(2 * 9.81f * c.dropHeight), 0.05f * impact);
    EXPECT_LT(hit.relativeVelocity.y, -0.9f * impact) << "ball's velocity minus the floor's points down";
    EXPECT_NEAR(hit.normal.y, 1, 1e-3f) << "normal points from the floor to the ball";
    EXPECT_NEAR(hit.point.y, 0, 0.05f);
    const ContactLog::Hit& mirrored = floorLog.collisions[0];
    EXPECT_EQ(mirrored.other, "Ball");
    // The floor sees the same contact from its side, so relative velocity and normal both change
    // sign.
    EXPECT_NEAR(mirrored.relativeVelocity.y, -hit.relativeVelocity.y, 1e-5f);
    EXPECT_NEAR(mirrored.normal.y, -1, 1e-3f);

    // Settles; resting contact is no stream of begins.
    te.run(5.0f, kStep);
    // The number of bounces on the way to rest is left open; what matters is that three more
    // seconds add none, to either log.
    const size_t settled = ball.log->collisions.size();
    te.run(3.0f, kStep);
    EXPECT_EQ(ball.log->collisions.size(), settled);
    EXPECT_EQ(floorLog.collisions.size(), settled);
    EXPECT_LT(ball.body->velocity().length(), 0.01f);
    EXPECT_NEAR(ball.obj->position().y, r, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Drops, BallDrop,
                         ::testing::Values(DropCase{"TwoUnits", 2, false}, DropCase{"TwoUnitsContinuous", 2, true},
                                           DropCase{"FiveUnitsContinuous", 5, true},
                                           DropCase{"HalfUnit", 0.5f, false}),
                         [](const auto& i) { return std::string(i.param.name); });

struct TriggerCase {
    const char* name;
    Vec3 start, velocity;
    bool gravity;
    Vec3 triggerCenter, triggerSize;
    int entries;
};

class TriggerEntry : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(TriggerEntry, ReportsEachEntryOnceToBothSides) {
    const TriggerCase& c = GetParam();
    TestEngine te;
    makeBox(*te, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& trigger = makeBox(*te, "Goal", c.triggerCenter, c.triggerSize, true);
    auto& goalLog = trigger.addComponent<ContactLog>();
    Ball ball = makeBall(*te, "Ball", c.start, 0.25f, true);
    ball.body->setUseGravity(c.gravity);
    ball.body->setVelocity(c.velocity);

    // Long enough for the ball to reach the volume and, in the resting case, to stay in it for
    // many steps, which must still count as one entry.
    te.run(6.0f, kStep);
    EXPECT_EQ(int(ball.log->triggers.size()), c.entries);
    EXPECT_EQ(int(goalLog.triggers.size()), c.entries);
    for (auto& n : ball.log->triggers) EXPECT_EQ(n, "Goal");
    for (auto& n : goalLog.triggers) EXPECT_EQ(n, "Ball") << "a static trigger meets no static collider";
    EXPECT_EQ(ball.log->hitsWith("Goal"), 0) << "a trigger is no collision";
    EXPECT_TRUE(goalLog.collisions.empty());
}

// In RestsInside the trigger spans y from -0.25 to 1.25, so it holds the resting ball and also
// overlaps the floor, which must not be reported. In FallsBeside it starts at x = 2, while the
// ball reaches only to 0.25. The thin sheet is 0.05 thick and the ball covers 12 x kStep in one
// step, 0.24 at a step of 0.02.
INSTANTIATE_TEST_SUITE_P(
    Triggers, TriggerEntry,
    ::testing::Values(
        TriggerCase{"FallsThrough", {0, 5, 0}, {}, true, {0, 3, 0}, {2, 0.5f, 2}, 1},
        TriggerCase{"RestsInside", {0, 2, 0}, {}, true, {0, 0.5f, 0}, {3, 1.5f, 3}, 1},
        TriggerCase{"FallsBeside", {0, 5, 0}, {}, true, {3, 3, 0}, {2, 0.5f, 2}, 0},
        // A fast ball is not stopped by the trigger's volume and still crosses a thin one.
        TriggerCase{"FastThroughThinSheet", {-4, 2, 0}, {12, 0, 0}, false, {0, 2, 0}, {0.05f, 2, 2}, 1}),
    [](const auto& i) { return std::string(i.param.name); });

// A handler may deactivate or destroy its own object: later components are skipped.
struct HandlerCase {
    const char* name;
    bool destroy;
};
class HandlerSideEffects : public ::testing::TestWithParam<HandlerCase> {};

TEST_P(HandlerSideEffects, LaterReceiversOfAGoneObjectHearNothing) {
    TestEngine te;
    makeBox(*te, "Goal", {0, 3, 0}, {2, 0.5f, 2}, true);
    Ball ball = makeBall(*te, "Ball", {0, 5, 0}, 0.25f);
    const bool destroy = GetParam().destroy;
    // Runs while the trigger entry is still being delivered to the ball's components. Destroying
    // the object takes this log with it, so nothing may use self afterwards.
    ball.log->onTrigger = [&](ContactLog& self, Collider&) {
        if (destroy) self.engine().scene().destroyImmediate(self.object());
        else self.object().setActive(false);
    };
    int laterCalls = 0;
    // Added after the log that makeBall attached, so its turn comes once the first handler has
    // already removed or deactivated the object.
    auto& later = ball.obj->addComponent<ContactLog>();
    later.onTrigger = [&](ContactLog&, Collider&) { ++laterCalls; };
    // Tells whether the object still exists after the run: false once destroyed, true when it is
    // merely inactive. The plain pointer in ball.obj could not answer that.
    Ref<SceneObject> ref(ball.obj);
    // The scene has no floor, and the ray also passes through the goal's volume. The last check
    // expects no hit along the same line, so triggers must not count and the hit here has to be
    // the ball.
    const int before = te->physics().raycast({0, 10, 0}, {0, -1, 0}, 20) ? 1 : 0;
    ASSERT_EQ(before, 1) << "the ray first meets the ball";
    te.run(2.0f, kStep);
    EXPECT_EQ(laterCalls, 0);
    EXPECT_EQ(bool(ref), !destroy);
    EXPECT_FALSE(te->physics().raycast({0, 10, 0}, {0, -1, 0}, 20)) << "nothing of the ball is left in the world";
}

INSTANTIATE_TEST_SUITE_P(Effects, HandlerSideEffects,
                         ::testing::Values(HandlerCase{"Deactivates", false}, HandlerCase{"Destroys", true}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace swish::test
