// The built-in player's flight model must match the engine's physics, or it aims at the wrong
// place; and its solver must find the release point that drops a ball through the ring.
#include <gtest/gtest.h>

#include <cmath>

#include "app/ShotPlanner.h"
#include "court/SetmaxVelocity.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "support/TestEngine.h"

namespace swish {
namespace {

TEST(ShotPlanner, SpeedForHoldMatchesTheShotTable) {
    struct Case {
        float hold, speed;
    } cases[] = {{0.1f, 12}, {0.2f, 12}, {0.25f, 75.0f / 7}, {0.375f, 7.5f}, {0.5f, 30.0f / 7}, {0.55f, 3}, {0.9f, 3}};
    for (const Case& c : cases) EXPECT_NEAR(shotSpeedForHold(c.hold), c.speed, 1e-4f) << "hold " << c.hold;
}

TEST(ShotPlanner, WithoutBrakeTheFlightIsTheBallisticOne) {
    BallModel m;
    m.maxVelocity = 1e9f;  // never brakes
    FlightSample last{};
    predictFlight(m, {0, 0, 0}, {0, 5, 4}, 0.5f, [&](const FlightSample& s) {
        last = s;
        return true;
    });
    EXPECT_NEAR(last.t, 0.5f, 1e-5f);
    EXPECT_NEAR(last.vel.y, 5 - 9.81f * 0.5f, 1e-4f);
    EXPECT_NEAR(last.pos.z, 2.0f, 1e-4f);
    // Semi-implicit Euler lands a little below the exact parabola, by g * t * step / 2.
    EXPECT_NEAR(last.pos.y, 5 * 0.5f - 0.5f * 9.81f * 0.25f - 0.5f * 9.81f * 0.5f * 0.02f, 1e-3f);
}

// The model against the engine: a real ball with the real brake, launched the way a shot is.
TEST(ShotPlanner, PredictionFollowsTheEnginesBall) {
    test::TestEngine te;
    SceneObject& ball = te->scene().create("Ball");
    ball.setPosition({0, 1, 0});
    RigidBody& body = ball.addComponent<RigidBody>();
    body.setMass(0.6f);
    ball.addComponent<SphereCollider>().setRadius(0.4f);
    ball.addComponent<SetmaxVelocity>().maxVelocity = 9;
    const Vec3 v0{0, 8.5f, -7.2f};
    body.setVelocity(v0);

    BallModel m;
    std::vector<FlightSample> predicted;
    predictFlight(m, {0, 1, 0}, v0, 1.0f, [&](const FlightSample& s) {
        predicted.push_back(s);
        return true;
    });
    // 50 steps of 0.02 s: frames of 1/50 s make one step each.
    for (size_t i = 0; i < predicted.size(); ++i) {
        te.step(1, 0.02f);
        // The brake starts one step late in the engine (the component starts after the first
        // step); the model allows for that within a few centimetres.
        EXPECT_NEAR(ball.position().y, predicted[i].pos.y, 0.05f) << "step " << i;
        EXPECT_NEAR(ball.position().z, predicted[i].pos.z, 0.05f) << "step " << i;
    }
}

// A shot from the origin with a camera-like screen: 1280 x 720 pixels onto a plane 12 units ahead.
AimProblem shotAt(std::function<Vec3(float)> ringAt) {
    AimProblem p;
    p.spawn = {0, 1.2f, 0};
    p.shotPoint = p.spawn;
    p.speed = 10.71f;
    p.lift = 100.0f / p.speed;
    p.screenToWorld = [](float x, float y) { return Vec3{(x - 640) / 60.0f, 1.8f + (y - 360) / 60.0f, -12}; };
    p.ringAt = std::move(ringAt);
    return p;
}

TEST(ShotPlanner, SolverDropsTheBallThroughAStillRing) {
    const Vec3 ring{0.3f, 2.874f, -8.5f};
    AimProblem p = shotAt([ring](float) { return ring; });
    auto r = solveAim(p, 640, 500);
    ASSERT_TRUE(r);
    EXPECT_LT(r->miss, 0.02f);
    auto c = descendingCrossing(p.ball, p.spawn, launchVelocity(p, r->x, r->y), ring.y);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->pos.x, ring.x, 0.03f);
    EXPECT_NEAR(c->pos.z, ring.z, 0.03f);
    EXPECT_GT(r->entryDeg, 20);
}

TEST(ShotPlanner, SolverLeadsAMovingRing) {
    AimProblem p = shotAt([](float t) { return Vec3{0.8f * t, 2.874f, -8.5f}; });  // sliding sideways
    auto r = solveAim(p, 640, 500);
    ASSERT_TRUE(r);
    auto c = descendingCrossing(p.ball, p.spawn, launchVelocity(p, r->x, r->y), 2.874f);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->pos.x, 0.8f * c->t, 0.03f) << "the ball meets the ring where it will be";
    EXPECT_GT(c->pos.x, 0.5f);
}

}  // namespace
}  // namespace swish
