#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "match/MatchScene.h"
#include "platform/math/Mathf.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"

namespace swish::test {
namespace {

TEST(LevelProgression, PatternOfTheNewLevel) {
    struct Case {
        int32_t newLevel;
        int32_t pattern;
    };
    const Case cases[] = {{1, 0},   {2, 1},   {3, 1},   {4, 2},   {5, 2},   {7, 3},  {9, 4}, {11, 5},
                          {13, 6},  {15, 7},  {17, 8},  {19, 9},  {20, 10}, {21, 10}, {22, 11}, {40, 11}};
    MatchOptions opt;
    opt.targetscore.assign(45, 1);
    opt.targettime.assign(45, 30);
    MatchScene m(opt);
    m.step();
    for (const Case& c : cases) {
        m.gm->currentlevel = c.newLevel - 1;
        m.holder->type = -1;
        m.gm->StartNextLevel();
        EXPECT_EQ(m.gm->currentlevel, c.newLevel);
        EXPECT_EQ(m.holder->type, c.pattern) << "new level " << c.newLevel;
        EXPECT_EQ(m.holder->starting, c.pattern != 0) << "new level " << c.newLevel;
    }
}

float turnDeg(const Quat& a, const Quat& b) { return Quat::angle(a, b); }

// The bonus camera leaves the view wherever it followed the ball. The next level's glide turns it
// to the centre from there, a share of the gap per frame, never in one frame, and without roll;
// once it faces the centre the glide turns it exactly as before.
TEST(LevelProgression, NextLevelTurnsTheViewFromWhereItIs) {
    const float offsets[] = {25, 90, -150};  // degrees of yaw away from the centre
    for (float off : offsets) {
        SCOPED_TRACE(testing::Message() << "off by " << off);
        MatchScene m;
        m.step();
        SceneObject& s = *m.shooterObj;
        s.setPosition({2, 0.5f, -9});
        s.lookAt(m.center->position());
        s.setRotation(Quat::euler(0, off, 0) * s.rotation());
        m.gm->StartNextLevel();
        float largest = 0;
        Quat last = s.rotation();
        for (int f = 0; f < 120; ++f) {
            m.step();
            largest = std::max(largest, turnDeg(last, s.rotation()));
            last = s.rotation();
            EXPECT_NEAR(s.right().y, 0, 1e-4f) << "the view rolled, frame " << f;
        }
        const float gap = std::fabs(off);
        EXPECT_LT(largest, gap / 8) << "the view swung round too fast";
        EXPECT_GT(largest, gap / 20);
        // Settled: facing the centre exactly, as the glide's look leaves it.
        const Vec3 to = (m.center->position() - s.position()).normalized();
        EXPECT_LT(std::atan2(cross(s.forward(), to).length(), dot(s.forward(), to)) * mathf::kRad2Deg, 0.05f);
    }
}

TEST(LevelProgression, NextLevelRaisesTargetAndResetsTheLevel) {
    MatchOptions opt;
    opt.targetscore = {20, 35, 50};
    opt.targettime = {60, 125, 90};
    MatchScene m(opt);
    m.step();
    const Vec3 holderStart = m.holderObj->position();
    m.holderObj->setPosition(holderStart + Vec3{3, 0, 1});
    m.gm->score = 37;
    m.gm->addScore();
    m.gm->addScore();  // 40, with the combo panel up
    ASSERT_TRUE(m.gm->comboPanel->activeSelf());
    m.comboTimer->setFillAmount(0.4f);
    m.gm->istimeout = m.gm->hidefakeball = m.gm->islastshot = true;
    m.gm->levelupPanel->setActive(true);
    m.engine().time().setTimeScale(0.5f);

    m.gm->StartNextLevel();
    EXPECT_EQ(m.gm->leveltext->text(), "Level: 2");
    EXPECT_EQ(m.gm->targettext->text(), "Target: 75");
    EXPECT_EQ(m.gm->targetscore[1], 75);
    EXPECT_EQ(m.gm->time3dtext->text(), "01:25");
    EXPECT_EQ(m.gm->TimeRemaining(), 125.0f);
    EXPECT_EQ(m.holder->type, 0);
    EXPECT_FALSE(m.holder->starting);
    EXPECT_EQ(m.holderObj->position(), holderStart);
    EXPECT_EQ(m.timeScale(), 1.0f);
    EXPECT_FALSE(m.gm->istimeout);
    EXPECT_FALSE(m.gm->hidefakeball);
    EXPECT_FALSE(m.gm->islastshot);
    EXPECT_EQ(m.gm->combo, 0);
    EXPECT_FALSE(m.gm->comboPanel->activeSelf());
    EXPECT_FALSE(m.gm->iscombopanelshowed);
    EXPECT_FALSE(m.gm->levelupPanel->activeSelf());
    EXPECT_EQ(m.gm->pointindex, 0);
    EXPECT_EQ(m.gm->score, 40);

    // The countdown runs again, the shooter glides back to point 0, the timer keeps its fill.
    const float before = distance(m.shooterObj->position(), m.pointObjs[0]->position());
    m.step();
    EXPECT_LT(distance(m.shooterObj->position(), m.pointObjs[0]->position()), before);
    EXPECT_LT(m.gm->TimeRemaining(), 125.0f);
    EXPECT_EQ(m.comboTimer->fillAmount(), 0.4f);
}

// Reached by name after the bonus release: the holder stops where it is, time runs at full
// speed, the follow camera lets go and the level-up panel slides in.
TEST(LevelProgression, LevelUpByName) {
    MatchScene m;
    m.step();
    m.holder->StartMove(7);
    m.step(30);
    const Vec3 stoppedAt = m.holderObj->position();
    ASSERT_NE(stoppedAt, m.holder->goalholderinitposition);
    SceneObject& ball = m.engine().scene().create("Ball");
    m.follow->target = &ball;
    m.engine().time().setTimeScale(0.5f);
    ASSERT_TRUE(m.engine().callMethod(*m.gm, "levelUp"));
    EXPECT_FALSE(m.holder->starting);
    EXPECT_EQ(m.timeScale(), 1.0f);
    EXPECT_FALSE(m.follow->target);
    EXPECT_EQ(m.lastSound(), "levelup");
    EXPECT_TRUE(m.gm->levelupPanel->activeSelf());
    m.step(120);
    EXPECT_EQ(m.holderObj->position(), stoppedAt);
    EXPECT_LT(distance(m.gm->levelupPanel->position(), {960, 540, 0}), 1e-2f);
}

// Next pressed while the level-up panel still slides in stops the slide where it is; the next
// slide-in still settles at the authored place, level after level, for a plain object and for
// a UI rectangle (which keeps its anchored position).
TEST(LevelProgression, EverySlideInSettlesAtTheAuthoredPlace) {
    for (const bool ui : {false, true}) {
        for (const int interruptAfter : {1, 20, 45}) {
            MatchScene m;
            SceneObject& panel = *m.gm->levelupPanel;
            if (ui) {
                SceneObject& canvas = m.engine().scene().create("Canvas");
                canvas.addComponent<Canvas>();
                panel.setParent(&canvas, false);
                RectTransform& rt = panel.addComponent<RectTransform>();
                rt.setSizeDelta({1920, 1080});
                rt.setAnchoredPosition({0, 40});
            }
            m.step();
            const Vec3 home = panel.position();
            const std::string what = std::string(ui ? "UI panel" : "object") + ", Next after " +
                                     std::to_string(interruptAfter) + " frames";
            for (int level = 0; level < 3; ++level) {
                ASSERT_TRUE(m.engine().callMethod(*m.gm, "levelUp"));
                m.step(interruptAfter);
                ASSERT_GT(distance(panel.position(), home), 1.0f) << what << ": still sliding";
                m.gm->StartNextLevel();
                m.step();
            }
            ASSERT_TRUE(m.engine().callMethod(*m.gm, "levelUp"));
            m.step(120);
            EXPECT_LT(distance(panel.position(), home), 1e-2f) << what;
        }
    }
}

// Past the end of the tables the last level is played again, with the pattern of the level
// number one above it, and its target raised once more.
TEST(LevelProgression, LastLevelIsHeldAndRaisedAgain) {
    MatchOptions opt;
    opt.targetscore = {1, 2, 3, 4, 5, 6, 7, 8, 9, 20};
    opt.targettime = {10, 10, 10, 10, 10, 10, 10, 10, 10, 45};
    MatchScene m(opt);
    m.step();
    m.gm->currentlevel = 9;
    m.gm->score = 7;
    struct Row {
        int32_t target;
    };
    for (const Row r : {Row{27}, Row{34}}) {
        m.gm->StartNextLevel();
        EXPECT_EQ(m.holder->type, 5);
        EXPECT_EQ(m.gm->currentlevel, 9);
        EXPECT_EQ(m.gm->leveltext->text(), "Level: 10");
        EXPECT_EQ(m.gm->time3dtext->text(), "00:45");
        EXPECT_EQ(m.gm->targetscore[9], r.target);
        EXPECT_EQ(m.gm->targettext->text(), "Target: " + std::to_string(r.target));
    }
}

// The next level's target is its own goal on top of the score so far; near the top of the
// integer range it stops there instead of wrapping to a target every score meets.
TEST(LevelProgression, RaisedTargetSaturates) {
    struct Case {
        int32_t score, authored, target;
    };
    const Case cases[] = {
        {40, 35, 75},
        {INT32_MAX - 24, 24, INT32_MAX},
        {INT32_MAX - 24, 25, INT32_MAX},
        {INT32_MAX, 1000000, INT32_MAX},
    };
    for (const Case& c : cases) {
        MatchOptions opt;
        opt.targetscore = {1, c.authored};
        opt.targettime = {20, 20};
        MatchScene m(opt);
        m.step();
        m.gm->score = c.score;
        m.gm->StartNextLevel();
        EXPECT_EQ(m.gm->targetscore[1], c.target) << c.score << " + " << c.authored;
        EXPECT_EQ(m.gm->targettext->text(), "Target: " + std::to_string(c.target));
    }
}

}  // namespace
}  // namespace swish::test
