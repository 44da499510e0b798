// How the game's ball bounces off the court's materials: the floor (a box), the backboard (a
// thin box) and the rim (small spheres). The numbers are what the general convex contact test
// gave before sphere-box contacts went through Bullet's closed-form algorithm; the ball must
// still feel the same, within a few per cent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "support/TestEngine.h"

namespace swish {
namespace {

constexpr float kStep = 0.02f;

// The match's ball: a unit sphere collider scaled to radius 0.4.
RigidBody& ball(Engine& e, Vec3 at, Vec3 velocity) {
    SceneObject& o = e.scene().create("Ball");
    o.setPosition(at);
    o.setLocalScale({0.8f, 0.8f, 0.8f});
    auto& rb = o.addComponent<RigidBody>();
    rb.setMass(0.6f);
    rb.setContinuous(true);
    rb.setAngularDrag(0.05f);
    auto& s = o.addComponent<SphereCollider>();
    s.setRadius(0.5f);
    s.setBounciness(0.72f);
    s.setFriction(0.6f);
    rb.setVelocity(velocity);
    return rb;
}

void box(Engine& e, Vec3 at, Vec3 scale, float bounciness, float friction) {
    SceneObject& o = e.scene().create("Box");
    o.setPosition(at);
    o.setLocalScale(scale);
    auto& b = o.addComponent<BoxCollider>();
    b.setSize({1, 1, 1});
    b.setBounciness(bounciness);
    b.setFriction(friction);
}

// Highest point of the ball's centre after its first bounce (once it rises again).
float apexAfterBounce(test::TestEngine& te, RigidBody& rb) {
    bool falling = false, rising = false;
    float apex = -1e9f;
    for (int i = 0; i < 300; ++i) {
        te.step(1, kStep);
        const float vy = rb.velocity().y;
        if (vy < -0.1f) falling = true;
        if (falling && vy > 0.1f) rising = true;
        if (rising) apex = std::max(apex, rb.object().position().y);
        if (rising && vy < 0) break;
    }
    return apex;
}

// Each surface and how the ball meets it; `today` is what the convex algorithm gave.
struct Case {
    const char* what;
    float (*measure)();
    float today;
};

// Floor: the game's floor box; the ball dropped from 3 units, or thrown down at it at a slant
// (friction turns some of the speed into spin).
float floorDrop(Vec3 velocity) {
    test::TestEngine te;
    box(*te, {0, -0.5f, -2}, {40, 1, 40}, 0.7f, 0.6f);
    return apexAfterBounce(te, ball(*te, {0.3f, 3, 0}, velocity));
}

// Backboard: thrown flat at it, the fastest the ball comes back; at its face or its top edge.
float backboard(float height) {
    test::TestEngine te;
    box(*te, {0, 3.6f, 0}, {3.6f, 2.3f, 0.12f}, 0.55f, 0.4f);
    RigidBody& rb = ball(*te, {0.2f, height, -3}, {0, 2, 7});
    float rebound = 0;
    for (int i = 0; i < 60; ++i) {
        te.step(1, kStep);
        rebound = std::min(rebound, rb.velocity().z);
    }
    return -rebound;
}

// Rim: one bar of the ring, the ball dropped onto it a little off its top.
float rim() {
    test::TestEngine te;
    SceneObject& bar = te->scene().create("Rim");
    auto& s = bar.addComponent<SphereCollider>();
    s.setRadius(0.042f);
    s.setBounciness(0.72f);
    s.setFriction(0.6f);
    return apexAfterBounce(te, ball(*te, {0, 2.5f, 0.12f}, {}));
}

TEST(BounceFeel, FloorBackboardAndRimGiveTheBouncesTheyDid) {
    const Case cases[] = {
        {"floor, dropped (apex)", [] { return floorDrop({}); }, 1.7747f},
        {"floor, at a slant (apex)", [] { return floorDrop({4, -3, 1}); }, 2.0294f},
        {"backboard, face (speed back)", [] { return backboard(3.6f); }, 4.545f},
        {"backboard, top edge (speed back)", [] { return backboard(4.95f); }, 2.5214f},
        {"rim (apex)", rim, 1.2837f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.measure(), c.today, 0.03f * c.today) << c.what;
}

}  // namespace
}  // namespace swish
