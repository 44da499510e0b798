#include <gtest/gtest.h>

#include "match/MatchScene.h"
#include "platform/scene/Scene.h"

namespace swish::test {
namespace {

constexpr float kDt = 1.0f / 40;  // every hold below is a whole number of frames

// The camera sits at the shot point looking along +z, so the point under the screen centre
// 12 units ahead is straight in front: the aim's rise over its run is the lift / 12.
TEST(Shooter, SpeedFromHoldTimeAndLiftedAim) {
    struct Case {
        int holdFrames;
        float speed;
    };
    const Case cases[] = {
        {4, 12},            // 0.1 s
        {8, 12},            // 0.2 s
        {10, 75.0f / 7},    // 0.25 s
        {15, 7.5f},         // 0.375 s
        {20, 30.0f / 7},    // 0.5 s
        {22, 3},            // 0.55 s
        {40, 3},            // 1 s
    };
    for (const Case& c : cases) {
        MatchScene m;
        m.step(1, kDt);
        ASSERT_EQ(m.shooter->state(), ShotState::Ready);
        const Vec3 restAt = m.fake->position();
        m.throwBall(c.holdFrames, m.screenCentre(), kDt);
        const auto balls = m.balls("BasketBall");
        ASSERT_EQ(balls.size(), 1u) << c.holdFrames;
        EXPECT_NEAR(m.shooter->shotPower(), c.speed, 2e-4f) << "hold frames " << c.holdFrames;

        const Vec3 want = Vec3{0, 100 / c.speed, 12}.normalized();
        const Vec3 d = m.shooter->direction();
        EXPECT_NEAR(d.x, want.x, 1e-4f);
        EXPECT_NEAR(d.y, want.y, 1e-4f) << "hold frames " << c.holdFrames;
        EXPECT_NEAR(d.z, want.z, 1e-4f);

        SceneObject& ball = *balls[0];
        EXPECT_EQ(ball.position(), restAt);
        const Vec3 v = ball.getComponent<RigidBody>()->velocity();
        EXPECT_NEAR(v.y, want.y * c.speed, 1e-3f);
        EXPECT_NEAR(v.z, want.z * c.speed, 1e-3f);
        EXPECT_FALSE(m.fake->activeSelf());
        EXPECT_EQ(m.shooter->state(), ShotState::DirectionAndPower);

        m.step(1, kDt);  // the backspin torque acts over the next physics step
        const Vec3 w = ball.getComponent<RigidBody>()->angularVelocity();
        EXPECT_LT(w.x, 0.0f);
        EXPECT_NEAR(w.y, 0.0f, 1e-4f);
        EXPECT_NEAR(w.z, 0.0f, 1e-4f);
    }
}

// The hold is measured on the scaled game clock: 0.5 real seconds at time scale 0.5 is a hold
// of 0.25 s.
TEST(Shooter, HoldTimeIsScaledTime) {
    MatchScene m;
    m.step(1, kDt);
    m.engine().time().setTimeScale(0.5f);
    m.throwBall(20, m.screenCentre(), kDt);
    ASSERT_EQ(m.balls("BasketBall").size(), 1u);
    EXPECT_NEAR(m.shooter->shotPower(), 75.0f / 7, 2e-4f);
}

TEST(Shooter, RestingBallReturnsOneSecondAfterTheShot) {
    MatchScene m;
    m.step(1, kDt);
    m.throwBall(8, m.screenCentre(), kDt);
    m.step(38, kDt);  // 39 frames after the release
    EXPECT_EQ(m.shooter->state(), ShotState::DirectionAndPower);
    EXPECT_FALSE(m.fake->activeSelf());
    // Presses and releases during that second are ignored.
    m.te->input().pointerDown(m.ballOnScreen());
    m.te->input().pointerUp(m.ballOnScreen());
    m.step(1, kDt);
    EXPECT_EQ(m.balls("BasketBall").size(), 1u);
    EXPECT_EQ(m.shooter->state(), ShotState::DirectionAndPower);
    m.step(1, kDt);  // the delayed call comes after this frame's update
    EXPECT_EQ(m.shooter->state(), ShotState::Prepare);
    EXPECT_FALSE(m.fake->activeSelf());

    // The frame that shows the ball again already takes a press on it, which zeroes the speed
    // until the next shot.
    EXPECT_GT(m.shooter->shotPower(), 0.0f);
    m.te->input().pointerDown(m.ballOnScreen());
    m.step(1, kDt);
    EXPECT_EQ(m.shooter->state(), ShotState::Ready);
    EXPECT_TRUE(m.fake->activeSelf());
    EXPECT_EQ(m.shooter->shotPower(), 0.0f);

    // The next shot spawns a ball of its own.
    m.te->input().pointerMove(m.ballOnScreen() + Vec2{0, 40});
    m.step(10, kDt);
    m.te->input().pointerUp(m.screenCentre());
    m.step(1, kDt);
    EXPECT_EQ(m.balls("BasketBall").size(), 2u);
}

// The delayed call by name leaves the state alone while the bonus shot is on.
TEST(Shooter, SetStateToPrepareByName) {
    for (const bool lastShot : {false, true}) {
        MatchScene m;
        m.step(1, kDt);
        m.gm->islastshot = lastShot;
        m.shooter->showFakeBasketBall();
        ASSERT_TRUE(m.engine().callMethod(*m.shooter, "setStatetoPrepare"));
        EXPECT_EQ(m.shooter->state(), lastShot ? ShotState::Ready : ShotState::Prepare);
    }
}

TEST(Shooter, PressWithoutMovementLaunchesNothing) {
    MatchScene m;
    m.step(1, kDt);
    m.te->input().pointerDown(m.ballOnScreen());
    m.step(30, kDt);
    EXPECT_EQ(m.shooter->state(), ShotState::Ready);
    m.te->input().pointerUp(m.ballOnScreen());  // released where it was pressed
    m.step(5, kDt);
    EXPECT_EQ(m.shooter->state(), ShotState::Ready);
    EXPECT_TRUE(m.balls("BasketBall").empty());
    // A new press elsewhere is a movement: the timing starts.
    m.te->input().pointerDown({50, 50});
    m.step(1, kDt);
    EXPECT_EQ(m.shooter->state(), ShotState::DirectionAndPower);
}

// A pause (the application in the background, or the pause screen at time scale 0) drops a
// press on the ball and a swipe under way; the resting ball stays up for the next one.
TEST(Shooter, PauseCancelsTheGestureUnderWay) {
    struct Case {
        const char* name;
        bool moved;  // the swipe had begun, or only the press was recorded
        bool screen; // the pause screen rather than the application pause
    };
    const Case cases[] = {{"press, background", false, false},
                          {"swipe, background", true, false},
                          {"press, pause screen", false, true},
                          {"swipe, pause screen", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MatchScene m;
        m.step(1, kDt);
        const Vec2 p = m.ballOnScreen();
        m.te->input().pointerDown(p);
        m.step(1, kDt);
        if (c.moved) {
            m.te->input().pointerMove(p + Vec2{0, 40});
            m.step(1, kDt);
            ASSERT_EQ(m.shooter->state(), ShotState::DirectionAndPower);
        }
        if (c.screen) {
            m.engine().time().setTimeScale(0);
            m.step(3, kDt);
            m.engine().time().setTimeScale(1);
        } else {
            m.te->sendApplicationPause(true);
            m.step(3, kDt);
            m.te->sendApplicationPause(false);
        }
        m.step(1, kDt);
        EXPECT_EQ(m.shooter->state(), ShotState::Ready);
        m.te->input().pointerMove(p + Vec2{0, 120});
        m.step(2, kDt);
        m.te->input().pointerUp(m.screenCentre());
        m.step(1, kDt);
        EXPECT_TRUE(m.balls("BasketBall").empty());
        EXPECT_TRUE(m.fake->activeSelf());
        // The next gesture throws.
        m.throwBall(8, m.screenCentre(), kDt);
        EXPECT_EQ(m.balls("BasketBall").size(), 1u);
    }
}

// The release in the frame of the first movement is not noticed; the next release anywhere
// fires, timed from that movement: 10 frames later is a hold of 0.25 s.
TEST(Shooter, ReleaseInTheFrameOfTheFirstMovementIsNotNoticed) {
    MatchScene m;
    m.step(1, kDt);
    const Vec2 p = m.ballOnScreen();
    m.te->input().pointerDown(p);
    m.step(1, kDt);
    m.te->input().pointerMove(p + Vec2{0, 30});
    m.te->input().pointerUp(p + Vec2{0, 30});
    m.step(1, kDt);
    EXPECT_EQ(m.shooter->state(), ShotState::DirectionAndPower);
    EXPECT_TRUE(m.balls("BasketBall").empty());
    m.step(9, kDt);
    m.te->input().pointerDown({5, 5});
    m.te->input().pointerUp(m.screenCentre());
    m.step(1, kDt);
    EXPECT_EQ(m.balls("BasketBall").size(), 1u);
    EXPECT_NEAR(m.shooter->shotPower(), 75.0f / 7, 2e-4f);
}

// Presses that must not arm the shot: nothing under the pointer, or something else in front
// of the resting ball. The pointer then moves and releases; nothing happens.
TEST(Shooter, PressesThatMissTheRestingBallAreIgnored) {
    enum class Kind { Nothing, Blocked };
    for (const Kind k : {Kind::Nothing, Kind::Blocked}) {
        MatchScene m;
        if (k == Kind::Blocked) {
            SceneObject& wall = m.engine().scene().create("Blocker");
            wall.setPosition(m.fake->position() + Vec3{0, 0, -1});
            wall.addComponent<SphereCollider>().setRadius(0.4f);
        }
        m.step(1, kDt);
        const Vec2 p = k == Kind::Nothing ? Vec2{20, 700} : m.ballOnScreen();
        m.te->input().pointerDown(p);
        m.step(1, kDt);
        m.te->input().pointerMove(p + Vec2{0, 30});
        m.step(3, kDt);
        m.te->input().pointerUp(p + Vec2{0, 60});
        m.step(2, kDt);
        EXPECT_EQ(m.shooter->state(), ShotState::Ready);
        EXPECT_TRUE(m.balls("BasketBall").empty());
        EXPECT_TRUE(m.fake->activeSelf());
    }
}

TEST(Shooter, ReleaseWhileTheRestingBallIsHiddenFiresNothing) {
    MatchScene m;
    m.step(1, kDt);
    const Vec2 p = m.ballOnScreen();
    m.te->input().pointerDown(p);
    m.step(1, kDt);
    m.te->input().pointerMove(p + Vec2{0, 30});
    m.step(1, kDt);
    m.shooter->hideFakeBasketBall();
    EXPECT_EQ(m.shooter->state(), ShotState::DirectionAndPower);
    m.te->input().pointerUp(p);
    m.step(1, kDt);
    EXPECT_EQ(m.shooter->state(), ShotState::DirectionAndPower);
    EXPECT_TRUE(m.balls("BasketBall").empty());
    m.shooter->showFakeBasketBall();
    EXPECT_EQ(m.shooter->state(), ShotState::Ready);
    EXPECT_TRUE(m.fake->activeSelf());
}

// While the match manager holds the ball back, Prepare never shows it; a ball already shown can
// still be thrown, and is not shown again after the shot.
TEST(Shooter, HeldBackRestingBall) {
    {
        MatchScene m;
        m.fake->setActive(false);
        m.gm->hidefakeball = true;
        m.step(200, kDt);
        EXPECT_EQ(m.shooter->state(), ShotState::Prepare);
        EXPECT_FALSE(m.fake->activeSelf());
    }
    {
        MatchScene m;
        m.step(1, kDt);
        m.gm->hidefakeball = true;
        m.throwBall(8, m.screenCentre(), kDt);
        EXPECT_EQ(m.balls("BasketBall").size(), 1u);
        m.step(100, kDt);
        EXPECT_EQ(m.shooter->state(), ShotState::Prepare);
        EXPECT_FALSE(m.fake->activeSelf());
    }
}

TEST(Shooter, BonusShotUsesTheFireBallAndHandsItToTheCamera) {
    MatchScene m;
    m.step(1, kDt);
    m.gm->islastshot = true;
    m.throwBall(8, m.screenCentre(), kDt);
    const auto fire = m.balls("BasketBallFire");
    ASSERT_EQ(fire.size(), 1u);
    EXPECT_TRUE(m.balls("BasketBall").empty());
    EXPECT_EQ(m.follow->target.get(), fire[0]);
    EXPECT_EQ(m.timeScale(), 0.5f);
    EXPECT_TRUE(m.gm->hidefakeball);
    EXPECT_EQ(m.shooter->state(), ShotState::Prepare);
    EXPECT_EQ(m.lastSound(), "lastshot");
    m.step(100, kDt);  // past the delayed "setStatetoPrepare", 1 scaled second on
    EXPECT_EQ(m.shooter->state(), ShotState::Prepare);
    EXPECT_FALSE(m.fake->activeSelf());
}

}  // namespace
}  // namespace swish::test
