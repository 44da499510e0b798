#include <gtest/gtest.h>

#include "match/MatchScene.h"

namespace swish::test {
namespace {

MatchOptions oneSecondLevels(int32_t target) {
    MatchOptions opt;
    opt.targettime = {1, 30, 30};
    opt.targetscore = {target, 10, 10};
    return opt;
}

// Steps 1/60 s frames until the level times out; the time-out frame is the last one stepped.
void stepToTimeOut(MatchScene& m) {
    for (int i = 0; i < 200 && !m.gm->istimeout; ++i) m.step();
    ASSERT_TRUE(m.gm->istimeout);
}

void expectNear(Vec3 a, Vec3 b, float eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Short of the target: 2.5 real seconds of grace (150 frames of 1/60 s), however the time
// scale stands, then game over with the panel sliding in from the left.
TEST(EndOfLevel, ShortOfTargetWaitsRealSecondsThenGameOver) {
    for (const float scale : {1.0f, 0.0f}) {
        MatchScene m(oneSecondLevels(3));
        m.gm->score = 2;
        stepToTimeOut(m);
        EXPECT_TRUE(m.gm->hidefakeball);
        EXPECT_TRUE(m.fake->activeSelf()) << "the shown ball is not taken away at the time-out";
        EXPECT_FALSE(m.gm->bounsshotPanel->activeSelf());
        m.engine().time().setTimeScale(scale);
        m.step(149);
        EXPECT_FALSE(m.gm->gameoverPanel->activeSelf()) << "scale " << scale;
        m.step();
        ASSERT_TRUE(m.gm->gameoverPanel->activeSelf()) << "scale " << scale;
        EXPECT_FALSE(m.fake->activeSelf());
        EXPECT_EQ(m.lastSound(), "gameover");
        EXPECT_FALSE(m.gm->bounsshotPanel->activeSelf());
        if (scale == 1.0f) {
            const Vec3 p{960, 540, 0};
            EXPECT_LT(m.gm->gameoverPanel->position().x, 0.0f);  // entered from the left
            EXPECT_EQ(m.gm->gameoverPanel->position().y, p.y);
            m.step(95);
            expectNear(m.gm->gameoverPanel->position(), p, 1e-2f);
        }
        m.step(600);
        EXPECT_TRUE(m.gm->gameoverPanel->activeSelf());
        EXPECT_FALSE(m.gm->levelupPanel->activeSelf());
        EXPECT_FALSE(m.fake->activeSelf());
    }
}

TEST(EndOfLevel, GoalDuringTheGraceWaitLeadsToTheBonusWhenItEnds) {
    MatchScene m(oneSecondLevels(3));
    m.gm->score = 2;
    stepToTimeOut(m);
    m.step(60);
    m.gm->addScore();  // a ball still in flight: an ordinary goal
    EXPECT_EQ(m.gm->score, 3);
    EXPECT_LT(m.gm->pointindex, 5);
    m.step(89);
    EXPECT_FALSE(m.gm->bounsshotPanel->activeSelf());
    m.step();
    EXPECT_TRUE(m.gm->bounsshotPanel->activeSelf());
    EXPECT_FALSE(m.gm->gameoverPanel->activeSelf());
    EXPECT_EQ(m.gm->pointindex, 5);
    EXPECT_EQ(m.lastSound(), "bonus");
}

// A shown resting ball may still be thrown once during the wait; it is not shown again.
TEST(EndOfLevel, ShownBallCanBeThrownOnceDuringTheWait) {
    MatchScene m(oneSecondLevels(3));
    stepToTimeOut(m);
    ASSERT_EQ(m.shooter->state(), ShotState::Ready);
    m.throwBall(6, m.screenCentre());
    EXPECT_EQ(m.balls("BasketBall").size(), 1u);
    m.step(80);
    EXPECT_EQ(m.shooter->state(), ShotState::Prepare);
    EXPECT_FALSE(m.fake->activeSelf());
}

// Target met exactly: the bonus is announced in the time-out frame; 3 scaled seconds later the
// resting ball is shown; the release halves time for 0.8 scaled seconds and the level-up comes
// 2.5 scaled seconds after it (96 frames at half speed, then 102 at full speed).
TEST(EndOfLevel, BonusShotFromAnnouncementToLevelUp) {
    MatchScene m(oneSecondLevels(5));
    SceneObject& panel = *m.gm->bounsshotPanel;
    panel.setRotation(Quat::euler(0, 90, 0));  // own -x is world +z: the slide uses own axes
    m.holder->starting = true;
    m.gm->score = 5;
    stepToTimeOut(m);

    EXPECT_TRUE(panel.activeSelf());
    EXPECT_NEAR(panel.position().x, 960.0f, 1e-2f);
    EXPECT_NEAR(panel.position().y, 540.0f, 1e-2f);
    EXPECT_GT(panel.position().z, 1000.0f);
    EXPECT_EQ(m.gm->pointindex, 5);
    EXPECT_TRUE(m.gm->hidefakeball);
    EXPECT_FALSE(m.gm->islastshot);
    EXPECT_FALSE(m.fake->activeSelf());
    EXPECT_EQ(m.lastSound(), "bonus");

    m.step(90);
    expectNear(panel.position(), {960, 540, 0}, 1e-2f);
    m.step(89);
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_FALSE(m.gm->islastshot);
    EXPECT_FALSE(m.fake->activeSelf());
    EXPECT_LT(distance(m.shooterObj->position(), m.pointObjs[5]->position()), 0.01f);
    m.step();
    EXPECT_FALSE(panel.activeSelf());
    EXPECT_TRUE(m.gm->islastshot);
    EXPECT_FALSE(m.gm->hidefakeball);
    EXPECT_TRUE(m.fake->activeSelf());
    EXPECT_EQ(m.shooter->state(), ShotState::Ready);

    // Bonus ready has no time limit, and the glide stands still.
    const Vec3 held = m.shooterObj->position();
    m.gm->pointindex = 0;
    m.step(300);
    EXPECT_EQ(m.shooterObj->position(), held);
    EXPECT_EQ(m.shooter->state(), ShotState::Ready);
    EXPECT_FALSE(m.gm->levelupPanel->activeSelf());

    m.throwBall(6, m.screenCentre());
    const auto fire = m.balls("BasketBallFire");
    ASSERT_EQ(fire.size(), 1u);
    EXPECT_TRUE(m.balls("BasketBall").empty());
    EXPECT_EQ(m.lastSound(), "lastshot");
    EXPECT_EQ(m.timeScale(), 0.5f);
    EXPECT_EQ(m.follow->target.get(), fire[0]);
    EXPECT_TRUE(m.gm->hidefakeball);
    EXPECT_EQ(m.shooter->state(), ShotState::Prepare);

    m.step(95);
    EXPECT_EQ(m.timeScale(), 0.5f);
    m.step();
    EXPECT_EQ(m.timeScale(), 1.0f);
    m.step(101);
    EXPECT_FALSE(m.gm->levelupPanel->activeSelf());
    EXPECT_TRUE(m.holder->starting);
    m.step();
    EXPECT_TRUE(m.gm->levelupPanel->activeSelf());
    EXPECT_FALSE(m.holder->starting);
    EXPECT_FALSE(m.follow->target);
    EXPECT_EQ(m.lastSound(), "levelup");
    EXPECT_EQ(m.shooter->state(), ShotState::Prepare);  // the delayed reset changed nothing
    EXPECT_FALSE(m.fake->activeSelf());

    m.step(300);  // waits for the next-level button
    EXPECT_TRUE(m.gm->levelupPanel->activeSelf());
    EXPECT_EQ(m.gm->currentlevel, 0);
    m.gm->StartNextLevel();
    m.step();
    EXPECT_FALSE(m.gm->levelupPanel->activeSelf());
    EXPECT_TRUE(m.fake->activeSelf());
    EXPECT_EQ(m.shooter->state(), ShotState::Ready);
    EXPECT_EQ(m.gm->time3dtext->text(), "00:30");
}

TEST(EndOfLevel, GoalDuringTheAnnouncementIsOrdinary) {
    MatchScene m(oneSecondLevels(5));
    m.gm->score = 5;
    stepToTimeOut(m);
    m.step(30);
    m.gm->addScore();
    EXPECT_EQ(m.gm->score, 6);
    EXPECT_EQ(m.gm->combo, 1);
    EXPECT_LT(m.gm->pointindex, 5);
    m.step(150);
    EXPECT_TRUE(m.gm->islastshot);
    // The shooter kept gliding to the bonus point: the bonus shot is taken from there.
    expectNear(m.shooterObj->position(), m.pointObjs.back()->position(), 1e-3f);
    m.gm->addScore();  // the bonus ball
    EXPECT_EQ(m.gm->score, 16);
}

}  // namespace
}  // namespace swish::test
