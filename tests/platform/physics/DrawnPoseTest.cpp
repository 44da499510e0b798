// Drawn poses: a body the steps move is drawn between its last two steps, so it moves on every
// frame; whatever the scene places is drawn where it was put, never sliding from where it was.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "PhysicsFixture.h"
#include "platform/camera/Camera.h"
#include "platform/math/Mat4.h"
#include "platform/math/Mathf.h"

namespace swish::test {
namespace {

struct RateCase {
    const char* name;
    float dt;
};

class DrawnFlight : public ::testing::TestWithParam<RateCase> {};

// Gliding at a steady speed, the drawn ball covers the same ground every frame: speed x frame
// time, at any frame rate, while the step's pose jumps a whole step at a time or not at all.
TEST_P(DrawnFlight, CoversTheSameGroundEveryFrame) {
    const float dt = GetParam().dt;
    TestEngine te;
    Ball ball = makeBall(*te, "Ball", {0, 5, 0}, 0.25f);
    ball.body->setUseGravity(false);
    constexpr float kSpeed = 6;
    ball.body->setVelocity({kSpeed, 0, 0});
    te.step(3, dt);  // built, and past its first step
    float last = ball.obj->drawnPose().position.x;
    for (int frame = 0; frame < 60; ++frame) {
        te.step(1, dt);
        const float x = ball.obj->drawnPose().position.x;
        ASSERT_NEAR(x - last, kSpeed * dt, 2e-4f) << "frame " << frame << " at x " << x;
        // Never ahead of the step's pose, never more than a step behind it.
        ASSERT_LE(x, ball.obj->position().x + 1e-5f);
        ASSERT_GE(x, ball.obj->position().x - kSpeed * Time::kFixedStep - 1e-4f);
        last = x;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, DrawnFlight,
                         ::testing::Values(RateCase{"At60", 1.0f / 60}, RateCase{"At120", 1.0f / 120},
                                           RateCase{"At144", 1.0f / 144}, RateCase{"At30", 1.0f / 30},
                                           RateCase{"AtTheStep", 0.02f}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(DrawnPose, TurnsPartOfTheWayOfTheLastStep) {
    TestEngine te;
    Ball ball = makeBall(*te, "Ball", {0, 5, 0}, 0.25f);
    ball.body->setUseGravity(false);
    ball.body->setAngularDrag(0);
    constexpr float kSpin = 5;  // radians per second, under the speed cap
    ball.body->setAngularVelocity({0, kSpin, 0});
    te.step(2, kStep);
    te.step(1, kStep * 0.25f);  // a quarter step past the last one
    const float behind = Quat::angle(ball.obj->drawnPose().rotation, ball.obj->rotation());
    EXPECT_NEAR(behind, kSpin * kStep * 0.75f * mathf::kRad2Deg, 0.05f);
}

TEST(DrawnPose, WhatABodyCarriesMovesWithItsDrawnPose) {
    TestEngine te;
    Ball ball = makeBall(*te, "Ball", {0, 5, 0}, 0.25f);
    ball.body->setUseGravity(false);
    ball.body->setVelocity({3, 1, 0});
    ball.body->setAngularVelocity({0, 0, 4});
    SceneObject& flame = te->scene().create("Flame", ball.obj);
    flame.setLocalPosition({0, 0.5f, 0});
    SceneObject& spark = te->scene().create("Spark", &flame);
    spark.setLocalPosition({0.2f, 0, 0});
    te.step(4, 1.0f / 60);
    const SceneObject::Pose body = ball.obj->drawnPose();
    ASSERT_GT(distance(body.position, ball.obj->position()), 0.01f) << "drawn where the step put it";
    for (const SceneObject* o : {&flame, &spark}) {
        const Vec3 offset = ball.obj->rotation().inverse() * (o->position() - ball.obj->position());
        const SceneObject::Pose drawn = o->drawnPose();
        EXPECT_LT(distance(drawn.position, body.position + body.rotation * offset), 1e-5f) << o->name();
        EXPECT_LT(Quat::angle(drawn.rotation, body.rotation * (ball.obj->rotation().inverse() * o->rotation())), 0.01f)
            << o->name();
    }
}

// Ways the scene puts a flying ball somewhere else between frames.
struct PlaceCase {
    const char* name;
    void (*place)(Ball&, Vec3 at);
};

class Placed : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placed, IsDrawnWhereItWasPutAndSetsOffFromThere) {
    TestEngine te;
    Ball ball = makeBall(*te, "Ball", {0, 5, 0}, 0.25f);
    ball.body->setUseGravity(false);
    ball.body->setVelocity({6, 0, 0});
    te.step(5, 1.0f / 60);
    const Vec3 at{-4, 2, 1};
    GetParam().place(ball, at);
    EXPECT_EQ(ball.obj->drawnPose().position, at);
    // The next frames: from the new place on, never back towards the old one.
    float last = at.x;
    for (int frame = 0; frame < 4; ++frame) {
        te.step(1, 1.0f / 60);
        const Vec3 p = ball.obj->drawnPose().position;
        EXPECT_GE(p.x, last) << "frame " << frame;
        EXPECT_LT(p.x, at.x + 0.5f) << "frame " << frame;
        EXPECT_NEAR(p.y, at.y, 1e-4f) << "frame " << frame;
        last = p.x;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Placed,
    ::testing::Values(PlaceCase{"Teleported", [](Ball& b, Vec3 at) { b.obj->setPosition(at); }},
                      PlaceCase{"Relaunched",
                                [](Ball& b, Vec3 at) {
                                    b.obj->setActive(false);
                                    b.obj->setPosition(at);
                                    b.obj->setActive(true);
                                    b.body->setVelocity({6, 0, 0});
                                }}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(DrawnPose, AFreshBallIsDrawnWhereItWasMade) {
    TestEngine te;
    te.step(7, 1.0f / 60);  // part of a step is already waiting
    Ball ball = makeBall(*te, "Ball", {1, 5, 0}, 0.25f);
    ball.body->setVelocity({6, 0, 0});
    EXPECT_EQ(ball.obj->drawnPose().position, (Vec3{1, 5, 0}));
    te.step(1, 1.0f / 60);
    const Vec3 p = ball.obj->drawnPose().position;
    EXPECT_GE(p.x, 1.0f);
    EXPECT_LE(p.x, ball.obj->position().x);
}

TEST(DrawnPose, ABallAsleepIsDrawnWhereItLies) {
    TestEngine te;
    makeBox(*te, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    Ball ball = makeBall(*te, "Ball", {0, 0.6f, 0}, 0.5f);
    // Turning too slowly to stay awake: it was still turning on its last step awake.
    ball.body->setAngularVelocity({0, 0.04f, 0});
    te.run(4, 1.0f / 60);
    ASSERT_EQ(ball.body->angularVelocity(), Vec3{}) << "not asleep yet";
    for (int frame = 0; frame < 3; ++frame) {
        te.step(1, 1.0f / 60);
        EXPECT_EQ(ball.obj->drawnPose().position, ball.obj->position());
        EXPECT_EQ(ball.obj->drawnPose().rotation, ball.obj->rotation());
    }
}

// A body rebuilt (here for a new mass) is drawn where it is until its next step.
TEST(DrawnPose, ABodyBeingRebuiltIsDrawnWhereItIs) {
    TestEngine te;
    Ball ball = makeBall(*te, "Ball", {0, 5, 0}, 0.25f);
    ball.body->setVelocity({6, 0, 0});
    te.step(4, 1.0f / 60);
    ASSERT_NE(ball.obj->drawnPose().position, ball.obj->position());
    ball.body->setMass(2);
    EXPECT_EQ(ball.obj->drawnPose().position, ball.obj->position());
}

// What the scene places after a ball each frame (a trailing camera): drawn as far from the
// ball as drawn as it stands from the ball at its step, for as long as it stays where it was put.
struct FollowCase {
    const char* name;
    bool follows;    // still drawn with the ball when looked at
    void (*after)(SceneObject& follower, Ball& ball);  // what happens once it was placed
};

class Follower : public ::testing::TestWithParam<FollowCase> {};

TEST_P(Follower, IsDrawnWithItsLeaderWhileItStaysWhereItWasPut) {
    const FollowCase& c = GetParam();
    TestEngine te;
    Ball ball = makeBall(*te, "Ball", {0, 5, 0}, 0.25f);
    ball.body->setUseGravity(false);
    ball.body->setVelocity({0, 0, 6});
    SceneObject& rig = te->scene().create("Rig");
    SceneObject& eye = te->scene().create("Eye", &rig);
    eye.setLocalPosition({0, 0.2f, 0});
    const Vec3 behind{0, 1.5f, -7};
    for (int frame = 0; frame < 12; ++frame) {
        te.step(1, 1.0f / 60);
        rig.setPosition(ball.obj->position() + behind);
        rig.drawWith(ball.obj);
        if (frame >= 2 && c.follows) { ASSERT_GT(distance(ball.obj->drawnPose().position, ball.obj->position()), 1e-3f); }
        c.after(rig, ball);
        const Vec3 drawnBall = ball.obj->drawnPose().position;
        if (frame < 2) continue;
        const Vec3 want = c.follows ? drawnBall + behind + Vec3{0, 0.2f, 0} : eye.position();
        EXPECT_LT(distance(eye.drawnPose().position, want), 1e-5f) << "frame " << frame;
        EXPECT_EQ(eye.drawnPose().rotation, eye.rotation());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Follower,
    ::testing::Values(FollowCase{"LeftWhereItWasPut", true, [](SceneObject&, Ball&) {}},
                      FollowCase{"MovedAgain", false, [](SceneObject& f, Ball&) { f.translate({1, 0, 0}); }},
                      FollowCase{"LetGo", false, [](SceneObject& f, Ball&) { f.drawWith(nullptr); }},
                      FollowCase{"LeaderPlaced", false,
                                 [](SceneObject&, Ball& b) { b.obj->setPosition(b.obj->position()); }}),
    [](const auto& i) { return std::string(i.param.name); });

// The view drawn through a camera trailing a ball in flight: the ball holds still in it.
TEST(DrawnPose, ACameraTrailingABallSeesItHoldStill) {
    TestEngine te;
    Ball ball = makeBall(*te, "Ball", {0, 5, 0}, 0.25f);
    ball.body->setUseGravity(false);
    ball.body->setVelocity({1, 0, 6});
    SceneObject& eye = te->scene().create("Eye");
    auto& cam = eye.addComponent<Camera>();
    std::optional<Vec3> first;
    for (int frame = 0; frame < 12; ++frame) {
        te.step(1, 1.0f / 60);
        eye.setPosition(ball.obj->position() + Vec3{0, 1.5f, -7});
        eye.lookAt(ball.obj->position());
        eye.drawWith(ball.obj);
        Mat4 view;
        cam.viewMatrix(view.m);
        const Vec3 seen = view.transformPoint(ball.obj->drawnPose().position);
        if (frame < 2) continue;
        if (!first) first = seen;
        EXPECT_LT(distance(seen, *first), 1e-4f) << "frame " << frame;
    }
}

TEST(DrawnPose, AnObjectNoStepMovesIsDrawnWhereItIs) {
    TestEngine te;
    SceneObject& post = te->scene().create("Post");
    post.setPosition({1, 2, 3});
    post.setRotation(Quat::euler(0, 30, 0));
    te.step(1, 1.0f / 60);
    EXPECT_EQ(post.drawnPose().position, post.position());
    EXPECT_EQ(post.drawnPose().rotation, post.rotation());
}

}  // namespace
}  // namespace swish::test
