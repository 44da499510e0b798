// Poses between the scene and the world: static colliders follow their moving objects and push
// what they move into (awake or asleep); a transform set by the game is a teleport.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/scene/Scene.h"

namespace swish::test {
namespace {

struct PushCase {
    const char* name;
    float settleSeconds;  // long enough and the ball is asleep before the push
    bool moveParent;      // the pusher is a child of the object that moves, like the hoop
    bool twoParts;        // the pusher carries a second collider, as the hoop carries twelve
};

class MovingCollider : public ::testing::TestWithParam<PushCase> {};

TEST_P(MovingCollider, PushesARestingBallAside) {
    const PushCase& c = GetParam();
    TestEngine te;
    makeBox(*te, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    Ball ball = makeBall(*te, "Ball", {0, 0.5f, 0}, 0.5f);
    SceneObject& holder = te->scene().create("Holder");
    holder.setPosition({-2, 0, 0});
    SceneObject& pusher = te->scene().create("Pusher", &holder);
    pusher.setLocalPosition({0, 0.6f, 0});
    pusher.addComponent<BoxCollider>().setSize({0.5f, 1, 2});
    if (c.twoParts) {
        auto& top = pusher.addComponent<BoxCollider>();
        top.setSize({0.5f, 0.5f, 0.5f});
        top.setCenter({0, 3, 0});
    }
    SceneObject& moved = c.moveParent ? holder : pusher;
    te.run(c.settleSeconds, kStep);
    ASSERT_NEAR(ball.obj->position().x, 0, 1e-3f);

    // 1 unit per second, moved every frame, for 3 seconds: the pusher's front ends at x = 1.25.
    for (int i = 0; i < 150; ++i) {
        moved.translate({kStep, 0, 0}, Space::World);
        te.step(1, kStep);
    }
    EXPECT_GT(ball.obj->position().x, 1.25f + 0.4f) << "ahead of the pusher";
    EXPECT_NEAR(ball.obj->position().y, 0.5f, 0.05f) << "still on the floor";
    EXPECT_GE(ball.log->hitsWith("Pusher"), 1);
}

INSTANTIATE_TEST_SUITE_P(Pushes, MovingCollider,
                         ::testing::Values(PushCase{"Awake", 0.1f, false, false}, PushCase{"Asleep", 4, false, false},
                                           PushCase{"ParentMoved", 4, true, false},
                                           PushCase{"AsleepTwoParts", 4, false, true},
                                           PushCase{"ParentMovedTwoParts", 4, true, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Teleport, SettingTheTransformMovesTheBodyWithoutSweepingThroughAWall) {
    TestEngine te;
    makeBox(*te, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    makeBox(*te, "Wall", {2, 1.5f, 0}, {0.2f, 3, 3});
    Ball ball = makeBall(*te, "Ball", {0, 0.5f, 0}, 0.5f, true);
    te.run(1, kStep);
    ball.obj->setPosition({4, 0.5f, 0});
    te.step(1, kStep);
    EXPECT_NEAR(ball.obj->position().x, 4, 1e-3f);
    EXPECT_NEAR(ball.obj->position().y, 0.5f, 0.01f);
    EXPECT_LT(ball.body->velocity().length(), 0.05f) << "a teleport gives no speed";
    EXPECT_EQ(ball.log->hitsWith("Wall"), 0);
}

// Static colliders are teleported too: putting the hoop back where a ball sits pushes the ball
// out no faster than its depenetration limit, rather than hitting it at the teleport's speed.
TEST(Teleport, AStaticColliderTeleportedOntoABallGivesItNoBlow) {
    TestEngine te;
    makeBox(*te, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    Ball ball = makeBall(*te, "Ball", {0, 0.5f, 0}, 0.5f);
    ball.body->setMaxDepenetrationVelocity(10);
    SceneObject& block = makeBox(*te, "Block", {-5, 0.5f, 0}, {1, 1, 1});
    te.run(1, kStep);
    block.setPosition({-0.8f, 0.5f, 0});  // 5 units in one step, 0.3 into the ball
    float fastest = 0;
    for (int i = 0; i < 20; ++i) {
        te.step(1, kStep);
        fastest = std::max(fastest, ball.body->velocity().length());
    }
    EXPECT_GT(ball.obj->position().x, -0.8f + 0.5f + 0.5f - 0.02f) << "pushed clear";
    EXPECT_LT(fastest, 10.0f);
}

// A body's turn is handed back as it is and made a quaternion only when read: reading it every
// step or once at the end gives the same bits, and so does reading it after the body is gone.
TEST(WriteBack, ATurnReadLateIsTheTurnReadEachStep) {
    auto roll = [](bool readEachStep, Quat& lastRead) {
        TestEngine te;
        makeBox(*te, "Floor", {0, -0.5f, 0}, {20, 1, 20});
        Ball ball = makeBall(*te, "Ball", {0, 0.6f, 0}, 0.5f);
        ball.body->setVelocity({2, 1, 0.5f});
        ball.body->setAngularVelocity({1, 3, -2});
        for (int i = 0; i < 90; ++i) {
            te.step(1, kStep);
            if (readEachStep) lastRead = ball.obj->rotation();
        }
        if (!readEachStep) lastRead = ball.obj->rotation();
        te.step(1, kStep);
        ball.obj->setActive(false);  // the body goes; the turn it last handed back stays
        return ball.obj->rotation();
    };
    Quat eachRead, lateRead;
    const Quat eachAfter = roll(true, eachRead), lateAfter = roll(false, lateRead);
    EXPECT_NE(eachRead, Quat::identity()) << "the ball turned";
    EXPECT_EQ(eachRead, lateRead);
    EXPECT_EQ(eachAfter, lateAfter);
    EXPECT_NE(eachAfter, eachRead) << "the last step turned it further";
}

}  // namespace
}  // namespace swish::test
