#include <gtest/gtest.h>

#include <cmath>

#include "court/DestoryOnStart.h"
#include "court/Float.h"
#include "court/Point.h"
#include "court/SetmaxVelocity.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Template.h"
#include "support/TestEngine.h"

using namespace swish;

namespace {

// ---- speed brake ----

struct BrakeCase {
    float maxVelocity;
    Vec3 velocity;
    float mass;
    float speedAfterOneStep;  // s - (s - max) x step / mass while s > max
};
class Brake : public ::testing::TestWithParam<BrakeCase> {};

TEST_P(Brake, SlowsOnlyBodiesAboveTheLimit) {
    const BrakeCase bc = GetParam();
    test::TestEngine te;
    SceneObject& ball = te->scene().create("Ball");
    ball.addComponent<SphereCollider>();
    RigidBody& body = ball.addComponent<RigidBody>();
    body.setUseGravity(false);
    body.setMass(bc.mass);
    SetmaxVelocity& limit = ball.addComponent<SetmaxVelocity>();
    limit.maxVelocity = bc.maxVelocity;
    te.step(1, 0.001f);  // first activation, no physics step yet
    ASSERT_EQ(limit.body.get(), &body);
    EXPECT_EQ(body.maxDepenetrationVelocity(), 10);
    EXPECT_EQ(body.maxAngularVelocity(), 3);

    body.setVelocity(bc.velocity);
    te.step(1, Time::kFixedStep);  // exactly one physics step
    const Vec3 v = body.velocity();
    EXPECT_NEAR(v.length(), bc.speedAfterOneStep, 2e-5f);
    // Braking never turns the ball.
    const Vec3 dir = bc.velocity.normalized();
    EXPECT_NEAR(dot(v.normalized(), dir), 1, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, Brake,
    ::testing::Values(BrakeCase{10, {12, 0, 0}, 1, 12 - 2 * 0.02f},            // force 2 against the motion
                      BrakeCase{10, {10, 0, 0}, 1, 10},                         // at the limit: none
                      BrakeCase{10, {0, -9.5f, 0}, 1, 9.5f},                    // below: none
                      BrakeCase{4, {0, 6, 8}, 0.5f, 10 - 6 * 0.02f / 0.5f},     // heavier brake on a light ball
                      BrakeCase{0, {0, 0, -5}, 2, 5 - 5 * 0.02f / 2}));         // default 0: every motion braked

// A ball copied from its template during a frame is braked and spin-capped from the first
// physics step after it, not one step later.
class ThrowInUpdate final : public Component {
public:
    explicit ThrowInUpdate(SceneObject& o) : Component(o) {}
    Template* ball = nullptr;
    RigidBody* thrown = nullptr;
    void update() override {
        if (thrown) return;
        SceneObject& b = engine().scene().instantiate(*ball, {}, Quat::identity());
        thrown = b.getComponent<RigidBody>();
        thrown->setVelocity({0, 0, 12});
        thrown->setAngularVelocity({10, 0, 0});
    }
};

TEST(Brake, HoldsFromTheFirstPhysicsStepOfABallCopiedDuringAFrame) {
    test::TestEngine te;
    Template& tmpl = te->scene().addAsset<Template>("ball", [](Engine& e) -> SceneObject& {
        SceneObject& b = e.scene().create("Ball");
        b.addComponent<SphereCollider>();
        RigidBody& body = b.addComponent<RigidBody>();
        body.setUseGravity(false);
        body.setMass(0.5f);
        b.addComponent<SetmaxVelocity>().maxVelocity = 9;
        return b;
    });
    auto& thrower = te->scene().create("Thrower").addComponent<ThrowInUpdate>();
    thrower.ball = &tmpl;
    te.step(1, 0.001f);  // the ball is copied in this frame's update
    ASSERT_NE(thrower.thrown, nullptr);
    te.step(1, Time::kFixedStep);  // the next frame runs exactly one physics step
    EXPECT_NEAR(thrower.thrown->velocity().length(), 12 - 3 * 0.02f / 0.5f, 2e-5f);
    EXPECT_LE(thrower.thrown->angularVelocity().length(), 3 + 1e-4f);
}

// ---- lifetime ----

TEST(DestoryOnStart, RemovesTheObjectAfter15ScaledSeconds) {
    test::TestEngine te;
    SceneObject& ball = te->scene().create("Ball");
    SceneObject& child = te->scene().create("Trail", &ball);
    Ref<SceneObject> ballRef = &ball, childRef = &child;
    Ref<Component> marker = &ball.addComponent<Point>();
    ball.addComponent<DestoryOnStart>();
    constexpr float dt = 0.25f;
    te.step(1, dt);  // first activation
    te.step(20, dt);
    te->time().setTimeScale(0);  // the pause holds the countdown
    te.step(200, dt);
    te->time().setTimeScale(1);
    te.step(39, dt);  // 14.75 scaled seconds since the first activation
    ASSERT_TRUE(ballRef.alive());
    te.step(1, dt);
    EXPECT_FALSE(ballRef.alive());
    EXPECT_FALSE(childRef.alive());
    EXPECT_FALSE(marker.alive());
}

// ---- bobbing ----

struct BobCase {
    float t;  // scaled game time
    float phase;
    int32_t speed;
    float height;
    float offset;  // above the reference height
};
class Bob : public ::testing::TestWithParam<BobCase> {};

TEST_P(Bob, FollowsTheReferenceHeight) {
    const BobCase bc = GetParam();
    test::TestEngine te;
    SceneObject& ref = te->scene().create("Ground");
    ref.setPosition({9, 2, -9});
    SceneObject& prop = te->scene().create("Prop");
    prop.setPosition({1, 7, 3});
    Float& f = prop.addComponent<Float>();
    f.oriobject = &ref;
    te.step(1, 0);  // first activation at t = 0
    EXPECT_GE(f.Phase, 0);
    EXPECT_LE(f.Phase, 1);
    EXPECT_EQ(f.OriginalPosition, 7);
    f.Phase = bc.phase;
    f.Speed = bc.speed;
    f.Height = bc.height;
    te.step(1, bc.t);
    ASSERT_NEAR(te->time().time(), bc.t, 1e-7f);
    const Vec3 p = prop.position();
    EXPECT_NEAR(p.y, 2 + bc.offset, 1e-5f);
    EXPECT_EQ(p.x, 1);
    EXPECT_EQ(p.z, 3);
}

constexpr float kPi = 3.14159265f;
INSTANTIATE_TEST_SUITE_P(Times, Bob,
                         ::testing::Values(BobCase{0, 0, 5, 0.2f, 0},                 //
                                           BobCase{kPi / 10, 0, 5, 0.2f, 0.1f},       // top of the swing
                                           BobCase{0.3f, 0, 5, 0.2f, 0.1f * std::sin(1.5f)},
                                           BobCase{0, kPi / 10, 5, 0.2f, 0.1f},       // phase shifts time
                                           BobCase{kPi / 20, 0, 10, 0.2f, 0.1f},      // faster
                                           BobCase{kPi / 10, 0, 5, 0.5f, 0.25f}));    // taller

TEST(Float, FollowsAMovingReferenceAndFreezesWithTime) {
    test::TestEngine te;
    SceneObject& ref = te->scene().create("Ground");
    SceneObject& prop = te->scene().create("Prop");
    Float& f = prop.addComponent<Float>();
    f.oriobject = &ref;
    te.step(3, 0.1f);
    const float bob = prop.position().y - ref.position().y;
    ref.setPosition({0, 4, 0});
    te->time().setTimeScale(0);
    te.step(5, 0.1f);
    EXPECT_NEAR(prop.position().y, 4 + bob, 1e-5f);  // same phase, new height
}

}  // namespace
