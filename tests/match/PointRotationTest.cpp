#include <gtest/gtest.h>

#include <set>

#include "match/MatchScene.h"
#include "platform/runtime/Random.h"

namespace swish::test {
namespace {

// Each goal's draw is foreseen with a copy of the engine's random source; forcing the previous
// pick to equal it shows what a repeated draw becomes.
void checkRepeats(int points, int32_t level, const std::vector<int32_t>& expected) {
    MatchScene m(MatchOptions{.points = points});
    m.step();
    m.gm->currentlevel = level;
    std::set<int32_t> seen;
    for (int goal = 0; goal < 200 && seen.size() < expected.size(); ++goal) {
        Random probe = m.engine().random();
        const int32_t draw = probe.range(0, points - 1);
        ASSERT_LT(draw, int32_t(expected.size()));
        const bool repeat = goal % 2 == 0;
        m.gm->oldpointindex = repeat ? draw : 100;
        m.gm->addScore();
        const int32_t want = repeat ? expected[size_t(draw)] : draw;
        EXPECT_EQ(m.gm->pointindex, want) << "n " << points << " level " << level << " draw " << draw;
        EXPECT_EQ(m.gm->oldpointindex, want);
        if (repeat) seen.insert(draw);
    }
    EXPECT_EQ(seen.size(), expected.size()) << "not every draw came up";
}

TEST(PointChoice, RepeatedDrawSixPointsEarlyLevels) { checkRepeats(6, 0, {1, 2, 0, 0, 0}); }
TEST(PointChoice, RepeatedDrawSixPointsLevelFive) { checkRepeats(6, 4, {1, 2, 0, 0, 0}); }
TEST(PointChoice, RepeatedDrawSixPointsFromLevelSix) { checkRepeats(6, 5, {1, 2, 3, 4, 0}); }
TEST(PointChoice, TwoPointsAlwaysPickPointZero) {
    checkRepeats(2, 0, {0});
    checkRepeats(2, 7, {0});
}

TEST(PointChoice, NeverTheBonusPointAndFirstPickNeverClashes) {
    MatchScene m;
    m.step();
    Random probe = m.engine().random();
    m.gm->addScore();
    EXPECT_EQ(m.gm->pointindex, probe.range(0, 5));  // oldpointindex starts at 100
    for (int i = 0; i < 300; ++i) {
        m.gm->addScore();
        EXPECT_LT(m.gm->pointindex, 5);
        EXPECT_GE(m.gm->pointindex, 0);
    }
}

Vec3 expectedForward(Vec3 from, Vec3 to) { return (to - from).normalized(); }

TEST(Glide, ClosesInOnThePointFacingTheCentre) {
    MatchScene m;
    m.shooterObj->setPosition({4, 1.8f, -8});  // off the centre line, so the turn shows
    m.step();
    const Vec3 start = m.shooterObj->position();
    m.step(30);
    EXPECT_EQ(m.shooterObj->position(), start);  // no glide before the first goal

    m.gm->addScore();
    const Vec3 target = m.pointObjs[size_t(m.gm->pointindex)]->position();
    ASSERT_TRUE(m.gm->canswitchpoint);
    m.step();
    // t = 1/60 x 5 = 1/12 of the remaining way; turned from where it stood before the move.
    const Vec3 p1 = m.shooterObj->position();
    const Vec3 want = start + (target - start) * (1.0f / 12);
    EXPECT_NEAR(p1.x, want.x, 1e-5f);
    EXPECT_NEAR(p1.y, want.y, 1e-5f);
    EXPECT_NEAR(p1.z, want.z, 1e-5f);
    const Vec3 f = m.shooterObj->forward(), wf = expectedForward(start, m.center->position());
    EXPECT_NEAR(f.x, wf.x, 1e-5f);
    EXPECT_NEAR(f.z, wf.z, 1e-5f);
    EXPECT_FALSE(m.gm->canswitchpoint);

    m.step(59);  // (11/12)^60 of the way is left: under 1 %
    const float left = distance(m.shooterObj->position(), target) / distance(start, target);
    EXPECT_LT(left, 0.01f);
    EXPECT_GT(left, 0.002f);

    // Moved by anything else, it is pulled back.
    m.shooterObj->setPosition(start);
    m.step();
    EXPECT_LT(distance(m.shooterObj->position(), start), distance(start, target));
    EXPECT_GT(distance(m.shooterObj->position(), start), 0.0f);
}

// The step follows the smoothed frame time: after a run of short frames one long frame moves
// the shooter by far less than that frame's own time would.
TEST(Glide, StepFollowsTheSmoothedFrameTime) {
    MatchScene m;
    m.step(10);
    m.gm->addScore();
    const Vec3 start = m.shooterObj->position();
    const Vec3 target = m.pointObjs[size_t(m.gm->pointindex)]->position();
    m.step(1, 0.1f);
    const float smooth = m.engine().time().smoothDeltaTime();
    ASSERT_LT(smooth, 0.05f);  // well below the frame's 0.1 s
    const float moved = distance(start, m.shooterObj->position()) / distance(start, target);
    EXPECT_NEAR(moved, smooth * 5, 1e-4f);
}

TEST(Glide, LongFrameLandsOnThePointAndBonusFlagStopsIt) {
    MatchScene m;
    m.step();
    m.gm->lerpTime = 100;  // t >= 1
    m.gm->addScore();
    m.step();
    const Vec3 target = m.pointObjs[size_t(m.gm->pointindex)]->position();
    EXPECT_NEAR(distance(m.shooterObj->position(), target), 0.0f, 1e-6f);

    m.gm->lerpTime = 5;
    m.gm->pointindex = (m.gm->pointindex + 1) % 5;
    m.gm->islastshot = true;
    const Vec3 held = m.shooterObj->position();
    m.step(20);
    EXPECT_EQ(m.shooterObj->position(), held);
}

}  // namespace
}  // namespace swish::test
