// The built-in player's flight model must match the engine's physics, or it aims at the wrong
// place; and its solver must find the release point that drops a ball through the ring.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/ShotPlanner.h"
#include "court/SetmaxVelocity.h"
#include "platform/camera/Camera.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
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

// A shot from near the origin towards -z, seen by a camera 1.8 units up looking the same way.
AimProblem shotAt(RingPath ring) {
    AimProblem p;
    p.spawn = {0, 1.2f, 0};
    p.shotPoint = p.spawn;
    p.view.position = {0, 1.8f, 0};
    p.view.rotation = Quat::euler({0, 180, 0});
    p.ring = std::move(ring);
    return p;
}
RingPath still(Vec3 at) { return {{at, at}}; }

constexpr float kSpeed = 10.71f;

TEST(ShotPlanner, ScreenViewIsTheCamerasOwnMap) {
    test::TestEngine te;
    te->setScreenSize({1280, 720});
    SceneObject& o = te->scene().create("Cam");
    o.setPosition({1.5f, 1.8f, -7});
    o.setRotation(Quat::euler({8, 205, 0}));
    Camera& cam = o.addComponent<Camera>();
    ScreenView v{o.position(), o.rotation(), std::tan(cam.fieldOfView * mathf::kDeg2Rad * 0.5f), te->screenSize(), 12};
    for (Vec2 s : {Vec2{0, 0}, Vec2{640, 360}, Vec2{1280, 720}, Vec2{913.25f, 77.5f}}) {
        const Vec3 a = v.toWorld(s.x, s.y), b = cam.screenToWorldPoint({s.x, s.y, 12});
        // Bit for bit: the player's aim must be the shot controller's reading of the same point.
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
        EXPECT_EQ(a.z, b.z);
    }
}

TEST(ShotPlanner, RingPathInterpolatesAndHoldsItsEnds) {
    const RingPath r{{{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}};
    struct Case {
        float t;
        Vec3 at;
    } cases[] = {{-1, {0, 0, 0}}, {0, {0, 0, 0}}, {0.01f, {0.5f, 0, 0}}, {0.03f, {1, 1, 0}}, {5, {1, 2, 0}}};
    for (const Case& c : cases) {
        const Vec3 a = r.at(c.t);
        EXPECT_NEAR(a.x, c.at.x, 1e-5f) << c.t;
        EXPECT_NEAR(a.y, c.at.y, 1e-5f) << c.t;
    }
}

// The plain search: every step up to the end, the first downward pass through the plane.
std::optional<FlightSample> crossingByFullScan(const BallModel& m, Vec3 vel, float planeY, Vec3 from = {}) {
    std::optional<FlightSample> out;
    FlightSample prev{0, from, vel};
    predictFlight(m, from, vel, 4, [&](const FlightSample& s) {
        if (!out && s.vel.y < 0 && prev.pos.y >= planeY && s.pos.y < planeY) {
            const float k = (prev.pos.y - planeY) / (prev.pos.y - s.pos.y);
            out = FlightSample{prev.t + k * (s.t - prev.t), lerpUnclamped(prev.pos, s.pos, k),
                               lerpUnclamped(prev.vel, s.vel, k)};
        }
        prev = s;
        return true;
    });
    return out;
}

// The search stops once the ball is below the plane and falling; that must never change an
// answer, also for a ball so light that its brake overshoots and throws it back up.
TEST(ShotPlanner, CrossingIsTheFirstDescentThroughThePlane) {
    int crossings = 0;
    for (float mass : {0.6f, 0.01f, 0.005f})
        for (float vy : {-30.0f, -1.0f, 4.0f, 9.0f})
            for (float vz : {0.0f, 3.0f, 20.0f, 40.0f})
                for (float planeY : {-3.0f, -0.5f, 0.05f, 0.5f, 2.0f}) {
                    BallModel m;
                    m.mass = mass;
                    const Vec3 vel{0, vy, vz};
                    const auto a = descendingCrossing(m, {}, vel, planeY), b = crossingByFullScan(m, vel, planeY);
                    ASSERT_EQ(a.has_value(), b.has_value()) << mass << " " << vy << " " << vz << " " << planeY;
                    if (!a) continue;
                    ++crossings;
                    EXPECT_EQ(a->t, b->t);
                    EXPECT_EQ(a->pos.y, b->pos.y);
                    EXPECT_EQ(a->pos.z, b->pos.z);
                }
    EXPECT_GT(crossings, 10);
}

// With no search steps, a search flies its start alone and reports that flight's pass through
// the ring's plane. Flown side by side in blocks, stopped below the ring and read by halving,
// each must be the plain scan's, to the bit: for braked and unbraked launches, ones that never
// come down through the plane, and a ball so light that falling need not stay falling.
TEST(ShotPlanner, FlightsFlownTogetherCrossWhereAPlainScanDoes) {
    const Vec3 ring{0.3f, 2.874f, -8.5f};
    for (float mass : {0.6f, 0.005f}) {
        AimProblem p = shotAt(still(ring));
        p.ball.mass = mass;
        std::vector<AimStart> starts;
        for (float speed : {12.0f, 10.71f, 9.0f, 6.0f, 3.0f})
            for (float y : {0.0f, 200.0f, 400.0f, 560.0f, 700.0f})
                for (float x : {300.0f, 640.0f}) starts.push_back({speed, x, y});
        const auto found = solveAims(p, starts, 0);
        ASSERT_EQ(found.size(), starts.size());
        int crossed = 0, never = 0;
        for (size_t i = 0; i < starts.size(); ++i) {
            const AimStart& s = starts[i];
            const auto c = crossingByFullScan(p.ball, launchVelocity(p, s.speed, s.x, s.y), ring.y, p.spawn);
            ASSERT_EQ(c.has_value(), found[i].has_value()) << mass << " " << i;
            if (!c) {
                ++never;
                continue;
            }
            ++crossed;
            EXPECT_EQ(found[i]->flightTime, c->t) << mass << " " << i;
            const float dx = c->pos.x - ring.x, dz = c->pos.z - ring.z;
            EXPECT_EQ(found[i]->miss, std::sqrt(dx * dx + dz * dz)) << mass << " " << i;
        }
        EXPECT_GE(crossed, 5) << mass;
        EXPECT_GT(never, 3) << mass;
    }
}

TEST(ShotPlanner, SolverDropsTheBallThroughAStillRing) {
    const Vec3 ring{0.3f, 2.874f, -8.5f};
    AimProblem p = shotAt(still(ring));
    auto r = solveAim(p, kSpeed, 640, 500);
    ASSERT_TRUE(r);
    EXPECT_LT(r->miss, 0.02f);
    auto c = descendingCrossing(p.ball, p.spawn, launchVelocity(p, kSpeed, r->x, r->y), ring.y);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->pos.x, ring.x, 0.03f);
    EXPECT_NEAR(c->pos.z, ring.z, 0.03f);
    EXPECT_GT(r->entryDeg, 20);
}

TEST(ShotPlanner, SolverLeadsAMovingRing) {
    RingPath path;
    for (int i = 0; i <= 200; ++i) path.samples.push_back({0.8f * 0.02f * float(i), 2.874f, -8.5f});  // sliding sideways
    AimProblem p = shotAt(path);
    auto r = solveAim(p, kSpeed, 640, 500);
    ASSERT_TRUE(r);
    auto c = descendingCrossing(p.ball, p.spawn, launchVelocity(p, kSpeed, r->x, r->y), 2.874f);
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->pos.x, 0.8f * c->t, 0.03f) << "the ball meets the ring where it will be";
    EXPECT_GT(c->pos.x, 0.5f);
}

// The farthest out a ball at `speed` from `spawn` comes down through `planeY`, over a fine fan
// of elevations flown with the planner's own integration.
float farthestDescentByScan(const BallModel& m, Vec3 spawn, float speed, float planeY) {
    float best = 0;
    for (int i = 0; i <= 4000; ++i) {
        const float a = (-80.0f + 170.0f * float(i) / 4000) * mathf::kDeg2Rad;
        const auto c = descendingCrossing(m, spawn, {0, speed * std::sin(a), -speed * std::cos(a)}, planeY);
        if (c) best = std::fmax(best, spawn.z - c->pos.z);
    }
    return best;
}

// Skipping a speed is only right when no release at it could hit: the bound must never claim a
// ring is out of reach that some launch brings the ball to, and it must catch the plainly far.
TEST(ShotPlanner, OutOfReachOnlyWhenNoLaunchComesNearTheRing) {
    constexpr float kTol = 0.05f;
    struct Case {
        float speed, distance, height;
    } cases[] = {// just within reach of the best launch (the scan's reach plus the tolerance), and beyond
                 {9, 6.0f, 2.874f},     {9, 6.26f, 2.874f},   {9, 6.45f, 2.874f},  {9, 8.5f, 2.874f},
                 {8.5f, 6.43f, 2.0f},   {8.5f, 7.4f, 2.0f},   {7, 4.83f, 1.3f},    {7, 5.6f, 0.5f},
                 {6, 3.0f, 2.874f},     {6, 8.5f, 2.874f},    {3, 1.0f, 2.874f},
                 // braked launches
                 {10.7f, 9.1f, 2.874f}, {12, 11.0f, 2.874f},  {9.4f, 6.98f, 2.874f}};
    int caught = 0;
    for (const Case& c : cases) {
        const AimProblem p = shotAt(still({0, c.height, -c.distance}));
        const float reach = farthestDescentByScan(p.ball, p.spawn, c.speed, c.height);
        const bool out = ringOutOfReach(p, c.speed, kTol);
        if (reach >= c.distance - kTol) {
            EXPECT_FALSE(out) << c.speed << " m/s reaches " << reach << " of " << c.distance;
        }
        caught += out;
    }
    EXPECT_GE(caught, 4) << "plainly far rings are caught";
    EXPECT_TRUE(ringOutOfReach(shotAt(still({0, 2.874f, -8.5f})), 6, kTol));
}

// A moving ring is within reach when any part of its path is, between samples too.
TEST(ShotPlanner, OutOfReachReadsTheWholeRingPath) {
    struct Case {
        const char* what;
        RingPath path;
    } cases[] = {
        {"comes nearer later", {{{0, 2.874f, -10}, {0, 2.874f, -8}, {0, 2.874f, -6}}}},
        {"passes by between two samples", {{{-10, 2.874f, -6}, {10, 2.874f, -6}}}},
        {"dips lower later", {{{0, 2.874f, -6.6f}, {0, 1.5f, -6.6f}}}},
    };
    for (const Case& c : cases) EXPECT_FALSE(ringOutOfReach(shotAt(c.path), 9, 0.05f)) << c.what;
    EXPECT_TRUE(ringOutOfReach(shotAt(RingPath{{{-10, 2.874f, -8}, {10, 2.874f, -8}}}), 9, 0.05f));
}

// Searches made together fly side by side in blocks of lanes; each must come out exactly as
// made alone, wherever in a block it fell, whether it hits, gives up or never comes down.
TEST(ShotPlanner, SearchesTogetherAreTheSearchesAlone) {
    RingPath path;
    for (int i = 0; i <= 200; ++i) path.samples.push_back({0.3f + 0.8f * 0.02f * float(i), 2.874f, -8.5f});
    const AimProblem p = shotAt(path);
    std::vector<AimStart> starts;
    for (float speed : {12.0f, 11.1f, 10.3f, 9.4f, 9.0f, 7.5f, 3.0f})
        for (float gy : {100.0f, 396.0f, 540.0f, 648.0f, 700.0f}) starts.push_back({speed, 640 + gy / 10, gy});
    const auto together = solveAims(p, starts);
    ASSERT_EQ(together.size(), starts.size());
    int hits = 0, misses = 0;
    for (size_t i = 0; i < starts.size(); ++i) {
        const auto alone = solveAim(p, starts[i].speed, starts[i].x, starts[i].y);
        ASSERT_EQ(alone.has_value(), together[i].has_value()) << i;
        if (!alone) continue;
        EXPECT_EQ(alone->x, together[i]->x) << i;
        EXPECT_EQ(alone->y, together[i]->y) << i;
        EXPECT_EQ(alone->miss, together[i]->miss) << i;
        EXPECT_EQ(alone->flightTime, together[i]->flightTime) << i;
        EXPECT_EQ(alone->entryDeg, together[i]->entryDeg) << i;
        (alone->miss < 0.05f ? hits : misses) += 1;
    }
    EXPECT_GT(hits, 5);
    EXPECT_GT(misses, 2);
}

}  // namespace
}  // namespace swish
