// Rigid body motion: forces over one step, impulses at once, the angular speed cap, and state
// given to a body before Bullet has built it.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/scene/Scene.h"

namespace swish::test {
namespace {

void expectNear(Vec3 a, Vec3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// A free ball in empty space: no gravity, no drag.
Ball freeBall(TestEngine& te, float mass) {
    Ball b = makeBall(*te, "Ball", {0, 0, 0}, 0.5f, false, mass);
    b.body->setUseGravity(false);
    b.body->setDrag(0);
    b.body->setAngularDrag(0);
    return b;
}

struct ForceCase {
    const char* name;
    float mass;
    ForceMode mode;
    Vec3 amount;
    Vec3 deltaV;       // after the step
    bool immediate;    // visible in velocity() before the step
    bool beforeBuilt;  // given in the frame the body is created
};

class Forces : public ::testing::TestWithParam<ForceCase> {};

TEST_P(Forces, ChangeVelocityByTheModesLaw) {
    const ForceCase& c = GetParam();
    TestEngine te;
    Ball b = freeBall(te, c.mass);
    const Vec3 v0{1, -2, 0.5f};
    b.body->setVelocity(v0);
    if (!c.beforeBuilt) te.step(1, kStep);
    b.body->addForce(c.amount, c.mode);
    expectNear(b.body->velocity(), c.immediate ? v0 + c.deltaV : v0, 1e-5f, "before the step");
    te.step(1, kStep);
    expectNear(b.body->velocity(), v0 + c.deltaV, 1e-5f, "after one step");
    te.step(1, kStep);
    expectNear(b.body->velocity(), v0 + c.deltaV, 1e-5f, "a force is spent in one step");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Forces,
    ::testing::Values(
        // F x step / mass
        ForceCase{"Force", 2, ForceMode::Force, {10, 0, 0}, {0.1f, 0, 0}, false, false},
        ForceCase{"ForceBeforeBuilt", 0.6f, ForceMode::Force, {0, 0, -3}, {0, 0, -0.1f}, false, true},
        ForceCase{"Acceleration", 2, ForceMode::Acceleration, {0, 5, 0}, {0, 0.1f, 0}, false, false},
        ForceCase{"Impulse", 2, ForceMode::Impulse, {0, 0, 4}, {0, 0, 2}, true, false},
        ForceCase{"ImpulseBeforeBuilt", 4, ForceMode::Impulse, {4, 0, 0}, {1, 0, 0}, true, true},
        ForceCase{"VelocityChange", 2, ForceMode::VelocityChange, {1, 2, 3}, {1, 2, 3}, true, false}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(Forces, TwoForcesInOneStepAdd) {
    TestEngine te;
    Ball b = freeBall(te, 0.5f);
    te.step(1, kStep);
    b.body->addForce({1, 0, 0});
    b.body->addForce({1, 0, 0});
    te.step(1, kStep);
    EXPECT_NEAR(b.body->velocity().x, 2 * kStep / 0.5f, 1e-6f);
}

struct SpinCase {
    const char* name;
    Vec3 spin;
    float cap;
    Vec3 torque;  // continuous, during the step
    Vec3 expected;
};

class AngularCap : public ::testing::TestWithParam<SpinCase> {};

TEST_P(AngularCap, CapsTheSpinAndLeavesSlowerSpinsAlone) {
    const SpinCase& c = GetParam();
    TestEngine te;
    Ball b = freeBall(te, 1);
    b.body->setMaxAngularVelocity(c.cap);
    b.body->setAngularVelocity(c.spin);
    for (int i = 0; i < 3; ++i) {
        b.body->addTorque(c.torque);
        te.step(1, kStep);
        expectNear(b.body->angularVelocity(), c.expected, 1e-4f, c.name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Spins, AngularCap,
    ::testing::Values(SpinCase{"FastSpinCapped", {0, 10, 0}, 3, {}, {0, 3, 0}},
                      SpinCase{"SlowSpinKept", {0, 2, 0}, 3, {}, {0, 2, 0}},
                      SpinCase{"TorqueCapped", {}, 3, {0, 0, 1000}, {0, 0, 3}},
                      SpinCase{"DiagonalKeepsAxis", {6, 0, 8}, 5, {}, {3, 0, 4}},
                      SpinCase{"ZeroCapStops", {5, 0, 0}, 0, {}, {}}),
    [](const auto& i) { return std::string(i.param.name); });

// A spawned ball gets its velocity and spin in the frame it is made, before its first step.
TEST(PendingState, VelocityAndTorqueGivenBeforeTheFirstStepApply) {
    TestEngine te;
    SceneObject& o = te->scene().create("Ball");
    o.setPosition({0, 10, 0});
    auto& rb = o.addComponent<RigidBody>();
    o.addComponent<SphereCollider>().setRadius(0.5f);
    rb.setVelocity({3, 4, 0});
    rb.setMaxAngularVelocity(100);
    rb.addTorque({0, 0, 0.1f});  // inertia 0.4 x 1 x 0.25 = 0.1: 0.02 rad/s after the step
    EXPECT_EQ(rb.velocity(), (Vec3{3, 4, 0}));
    te.step(1, kStep);
    expectNear(rb.velocity(), {3, 4 - 9.81f * kStep, 0}, 1e-4f, "velocity");
    expectNear(o.position(), {3 * kStep, 10 + (4 - 9.81f * kStep) * kStep, 0}, 1e-4f, "moved by it");
    expectNear(rb.angularVelocity(), {0, 0, kStep}, 1e-4f, "spin from the torque");
}

// Drag takes drag x step of the speed per step.
TEST(Drag, SlowsByItsFractionPerStep) {
    TestEngine te;
    Ball b = freeBall(te, 1);
    b.body->setDrag(5);
    b.body->setVelocity({10, 0, 0});
    te.step(1, kStep);
    EXPECT_NEAR(b.body->velocity().x, 10 * (1 - 5 * kStep), 1e-4f);
}

// The push out of an overlap is no faster than the body's maximum depenetration speed.
struct DepenCase {
    const char* name;
    float maxSpeed;
    float minMove, maxMove;  // upward movement in one step
};
class Depenetration : public ::testing::TestWithParam<DepenCase> {};

TEST_P(Depenetration, LimitsThePushOut) {
    const DepenCase& c = GetParam();
    TestEngine te;
    makeBox(*te, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    Ball b = makeBall(*te, "Ball", {0, 0.2f, 0}, 0.5f);  // 0.3 deep in the floor
    b.body->setUseGravity(false);
    b.body->setMaxDepenetrationVelocity(c.maxSpeed);
    te.step(1, kStep);
    const float moved = b.obj->position().y - 0.2f;
    EXPECT_GE(moved, c.minMove);
    EXPECT_LE(moved, c.maxMove);
}

INSTANTIATE_TEST_SUITE_P(Limits, Depenetration,
                         ::testing::Values(DepenCase{"Slow", 1, 0.005f, 1 * kStep * 1.01f},
                                           DepenCase{"Unlimited", 1e10f, 2 * kStep, 0.3f}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace swish::test
