// How the game's ball bounces off the court's materials: the floor (a box), the backboard (a
// thin box) and the rim (small spheres). The numbers are what the general convex contact test
// gave before sphere-box contacts went through Bullet's closed-form algorithm, and for the whole
// ring what one collision object per rim sphere gave before the spheres came to share one; the
// ball must still feel the same, within a few per cent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "PhysicsFixture.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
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

// The whole ring as the hoop builds it: twelve spheres of 0.042 on a circle of 1.046 around
// (0, 3, 0), all on one object with the rim's default material.
constexpr float kRingRadius = 1.046f;
void ring(Engine& e) {
    SceneObject& hoop = e.scene().create("Hoop");
    for (int deg = 0; deg < 360; deg += 30) {
        const float a = float(deg) * 3.1415927f / 180;
        auto& s = hoop.addComponent<SphereCollider>();
        s.setCenter({kRingRadius * std::sin(a), 3, kRingRadius * std::cos(a)});
        s.setRadius(0.042f);
    }
}

struct Rebound {
    float apex;     // highest point of the centre after the first touch, before it falls again
    Vec3 velocity;  // a tenth of a second after the first touch
};

Rebound offTheRing(Vec3 at, Vec3 velocity) {
    test::TestEngine te;
    ring(*te);
    RigidBody& rb = ball(*te, at, velocity);
    auto& log = rb.object().addComponent<test::ContactLog>();
    Rebound r{-1e9f, {}};
    int after = -1;
    for (int i = 0; i < 300; ++i) {
        te.step(1, kStep);
        if (after < 0 && !log.collisions.empty()) after = 0;
        if (after < 0) continue;
        if (++after == 5) r.velocity = rb.velocity();
        if (after >= 5) {
            r.apex = std::max(r.apex, rb.object().position().y);
            if (rb.velocity().y < 0) break;
        }
    }
    return r;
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

// The ring's spheres share one object: dropped on a sphere from inside or outside, between two
// spheres, and a shot at the front of the ring. `today` is what one object per sphere gave.
TEST(BounceFeel, RingGivesTheReboundsItDid) {
    struct RingCase {
        const char* what;
        Vec3 at, velocity;
        float apex;
        Vec3 rebound;
    };
    const float in = kRingRadius - 0.15f, out = kRingRadius + 0.15f;
    const float c15 = std::cos(15 * 3.1415927f / 180), s15 = std::sin(15 * 3.1415927f / 180);
    const RingCase cases[] = {
        {"on a sphere, inside", {0, 4, in}, {}, 3.5751f, {0, 0.9750f, -1.6074f}},
        {"on a sphere, outside", {0, 4, out}, {}, 3.5751f, {0, 0.9750f, 1.6074f}},
        {"between two spheres", {(kRingRadius - 0.1f) * s15, 4, (kRingRadius - 0.1f) * c15}, {}, 3.5294f,
         {-0.7001f, 1.1003f, -2.5327f}},
        {"shot at the front", {0.1f, 3.6f, 4}, {0, 1.5f, -7}, 4.3987f, {1.6298f, 3.5820f, -2.1698f}},
        {"shot over the front at the back", {0.1f, 4, 3}, {0, 1.3f, -7}, 3.9008f, {2.5101f, 2.6711f, 3.3598f}},
        {"shot across, at the side", {-3, 3.6f, 0.3f}, {7, 1.5f, 0}, 2.8562f, {-2.5345f, -2.3762f, -4.5817f}},
    };
    for (const RingCase& c : cases) {
        const Rebound r = offTheRing(c.at, c.velocity);
        EXPECT_NEAR(r.apex, c.apex, 0.02f) << c.what;
        EXPECT_LT(distance(r.velocity, c.rebound), 0.03f * c.rebound.length())
            << c.what << ": rebound (" << r.velocity.x << ", " << r.velocity.y << ", " << r.velocity.z << ")";
    }
}

}  // namespace
}  // namespace swish
