/*
 * Drives the match rules on a MatchScene and checks the countdown, labels, combo streak, best
 * score and goal detection. Frames run only when a test calls step(), so chosen lengths such as
 * 0.25 s keep the time sums predictable. The first step comes before any goal, because the stored
 * best score is read and the labels are set up then. Goals are made by calling addScore() or the
 * goal's onTriggerEnter(), or by dropping a ball through real physics.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "match/MatchScene.h"
#include "platform/scene/Scene.h"
#include "platform/settings/SettingsStore.h"

namespace swish::test {
namespace {

// The store and the time scale are set before the first step, so the best label proves that the
// store is read during that step, and the scale of 0.25 must come back as 1. The clock label puts
// the digits of the seconds around a colon without converting to minutes: 125 shows as 01:25.
TEST(MatchStart, LabelsTimeAndBestFromTheStore) {
    struct Case {
        bool stored;
        int storedBest;
        const char* bestLabel;
    };
    for (const Case c : {Case{false, 0, "Best: 0"}, Case{true, 42, "Best: 42"}}) {
        MatchOptions opt;
        opt.targetscore = {7, 9};
        opt.targettime = {125, 60};
        MatchScene m(opt);
        if (c.stored) m.engine().settings().setInt("Best", c.storedBest);
        m.engine().time().setTimeScale(0.25f);
        m.step();
        EXPECT_EQ(m.gm->leveltext->text(), "Level: 1");
        EXPECT_EQ(m.gm->targettext->text(), "Target: 7");
        EXPECT_EQ(m.gm->time3dtext->text(), "01:25");
        EXPECT_EQ(m.gm->bestscoretext->text(), c.bestLabel);
        EXPECT_EQ(m.gm->best, c.storedBest);
        EXPECT_EQ(m.gm->scoretext->text(), "Score");  // untouched until the first goal
        EXPECT_EQ(m.gm->comboLabel->text(), "combo");
        EXPECT_EQ(m.timeScale(), 1.0f);
        EXPECT_EQ(m.engine().time().targetFrameRate(), 60);
        EXPECT_FALSE(m.gm->istimeout);
    }
}

// dt 0.3: the refresh clock reaches 1 on frames 4 and 8, not 7; the part above 1 s is dropped
// while the countdown itself loses nothing.
TEST(Countdown, LabelRefreshesOnlyWhenTheClockReachesOneSecond) {
    MatchScene m;
    struct Row {
        int frame;
        const char* label;
        float remaining;
    };
    // Remaining time is 60 - 0.3 x frame, and the label rounds 58.8 to 59. Frame 7 tells two clock
    // rules apart: carrying over the 0.2 s left from frame 4 would reach 1.1 and already show 58.
    const Row rows[] = {
        {1, "00:60", 59.7f}, {3, "00:60", 59.1f}, {4, "00:59", 58.8f},
        {7, "00:59", 57.9f}, {8, "00:58", 57.6f}, {11, "00:58", 56.7f},
    };
    int frame = 0;
    for (const Row& r : rows) {
        m.step(r.frame - frame, 0.3f);
        frame = r.frame;
        EXPECT_EQ(m.gm->time3dtext->text(), r.label) << "frame " << r.frame;
        EXPECT_NEAR(m.gm->TimeRemaining(), r.remaining, 1e-4f) << "frame " << r.frame;
    }
}

// Three frames of 0.3 s leave 0.1 s of the one-second level; the fourth would take it to -0.2,
// which must read as exactly 0. Ten more frames show that nothing moves afterwards.
TEST(Countdown, TimeOutClampsToZeroAndStopsForGood) {
    MatchOptions opt;
    opt.targettime = {1, 1, 1};
    opt.targetscore = {0, 0, 0};
    MatchScene m(opt);
    m.step(3, 0.3f);
    EXPECT_FALSE(m.gm->istimeout);
    EXPECT_EQ(m.gm->time3dtext->text(), "00:01");
    m.step(1, 0.3f);
    EXPECT_TRUE(m.gm->istimeout);
    EXPECT_EQ(m.gm->TimeRemaining(), 0.0f);
    EXPECT_EQ(m.gm->time3dtext->text(), "00:00");
    m.step(10, 0.3f);
    EXPECT_EQ(m.gm->TimeRemaining(), 0.0f);
    EXPECT_EQ(m.gm->time3dtext->text(), "00:00");
}

TEST(Countdown, TimeScaleZeroFreezesCountdownAndComboTimer) {
    MatchScene m;
    m.step(1, 0.25f);
    m.gm->addScore();
    m.step(2, 0.25f);
    const float remaining = m.gm->TimeRemaining();
    const float fill = m.comboTimer->fillAmount();
    // A hundred frames of 0.25 s would take 25 s off the countdown and far outlast the 14-frame
    // combo window, so a timer that ignored the scale would show at once.
    m.engine().time().setTimeScale(0);
    m.step(100, 0.25f);
    EXPECT_EQ(m.gm->TimeRemaining(), remaining);
    EXPECT_EQ(m.comboTimer->fillAmount(), fill);
    EXPECT_EQ(m.gm->combo, 1);
}

// Goals at 0.25 s frames; the combo timer loses 0.075 a frame, so a gap of 13 frames keeps
// the streak and the 14th frame ends it.
TEST(Combo, StreakPointsLabelsPanelAndDecay) {
    MatchScene m;
    m.step(1, 0.25f);
    struct Goal {
        int framesBefore;
        int points;
        const char* label;
        bool panel;
    };
    // Points equal the streak length, while the label shows one less and the panel opens from the
    // second goal on. A gap of 13 frames leaves 1 - 13 x 0.075 = 0.025 on the timer; 14 frames
    // would take 1.05, so the fourth goal starts a new streak.
    const Goal goals[] = {
        {0, 1, "x0", false}, {12, 2, "x1", true}, {13, 3, "x2", true},
        {14, 1, "x0", false},  // the window ran out just before
        {4, 2, "x1", true},
    };
    int score = 0;
    for (const Goal& g : goals) {
        m.step(g.framesBefore, 0.25f);
        m.gm->addScore();
        score += g.points;
        EXPECT_EQ(m.gm->score, score);
        EXPECT_EQ(m.gm->scoretext->text(), std::to_string(score));
        EXPECT_EQ(m.gm->comboLabel->text(), g.label);
        EXPECT_EQ(m.gm->comboPanel->activeSelf(), g.panel);
        EXPECT_EQ(m.gm->iscombopanelshowed, g.panel);
        EXPECT_EQ(m.comboTimer->fillAmount(), 1.0f);
    }
    m.step(4, 0.25f);
    EXPECT_NEAR(m.comboTimer->fillAmount(), 0.7f, 1e-5f);
    m.step(9, 0.25f);
    EXPECT_EQ(m.gm->combo, 2);
    EXPECT_TRUE(m.gm->comboPanel->activeSelf());
    m.step(1, 0.25f);
    EXPECT_EQ(m.gm->combo, 0);
    EXPECT_FALSE(m.gm->comboPanel->activeSelf());
    EXPECT_FALSE(m.gm->iscombopanelshowed);
}

// The two ordinary goals give 1 + 2 points and the bonus goal 10, hence 13. The bonus goal must
// not lengthen the streak, refill its timer or draw a new point index, so those values are
// compared before and after.
TEST(Combo, BonusGoalAddsTenAndTouchesNothingElse) {
    MatchScene m;
    m.step(1, 0.25f);
    m.gm->addScore();
    m.gm->addScore();
    // Lets the timer fall to 0.85, since an unwanted refill would not show on a full timer.
    m.step(2, 0.25f);
    const float fill = m.comboTimer->fillAmount();
    const int32_t point = m.gm->pointindex, old = m.gm->oldpointindex;
    m.gm->islastshot = true;
    m.gm->addScore();
    EXPECT_EQ(m.gm->score, 13);
    EXPECT_EQ(m.gm->combo, 2);
    EXPECT_EQ(m.gm->comboLabel->text(), "x1");
    EXPECT_EQ(m.comboTimer->fillAmount(), fill);
    EXPECT_EQ(m.gm->pointindex, point);
    EXPECT_EQ(m.gm->oldpointindex, old);
}

// "Best" is written at once, and only by a goal that raises it: a sentinel in the store shows
// whether a goal wrote it.
TEST(BestScore, StoredAtOnceOnlyWhenRaised) {
    struct Case {
        int32_t scoreBefore;
        int32_t expectScore;
        int storeAfter;
        const char* label;
    };
    // With a streak of 1 the goal adds 2: 49 becomes 51 and beats the best of 50, while 48 becomes
    // 50 and only ties it, so the store keeps 777.
    for (const Case c : {Case{49, 51, 51, "Best: 51"}, Case{48, 50, 777, "Best: 50"}}) {
        MatchScene m;
        m.engine().settings().setInt("Best", 50);
        m.step();
        // Must follow the step that loaded 50 into the manager, which goes on comparing with its
        // own copy and not with the store.
        m.engine().settings().setInt("Best", 777);
        m.gm->score = c.scoreBefore;
        m.gm->combo = 1;  // the next goal is worth 2
        m.gm->addScore();
        EXPECT_EQ(m.gm->score, c.expectScore);
        EXPECT_EQ(m.gm->best, c.expectScore > 50 ? c.expectScore : 50);
        EXPECT_EQ(m.engine().settings().getInt("Best", -1), c.storeAfter);
        EXPECT_EQ(m.gm->bestscoretext->text(), c.label);
    }
}

TEST(Combo, TimeOutClosesAShownPanelButKeepsAStreakOfOne) {
    struct Case {
        int goals;
        int comboAfter;
        int nextGoalPoints;
        bool panelAfterNextGoal;
    };
    // After two goals the panel is open, and the time-out closes it and clears the streak, so the
    // next goal is worth 1. After one goal no panel is open and the streak survives, so the next
    // goal is worth 2 and opens the panel.
    for (const Case c : {Case{2, 0, 1, false}, Case{1, 1, 2, true}}) {
        MatchOptions opt;
        opt.targettime = {1, 1, 1};
        opt.targetscore = {50, 50, 50};
        MatchScene m(opt);
        m.step(1, 0.25f);
        for (int i = 0; i < c.goals; ++i) m.gm->addScore();
        // Completes four frames of 0.25 s, exactly the level's one second. The combo timer has
        // lost at most 0.225 by then, so the streak cannot have run out by itself.
        m.step(3, 0.25f);
        ASSERT_TRUE(m.gm->istimeout);
        EXPECT_EQ(m.gm->combo, c.comboAfter);
        EXPECT_FALSE(m.gm->comboPanel->activeSelf());
        const float fill = m.comboTimer->fillAmount();
        m.step(4, 0.25f);
        EXPECT_EQ(m.comboTimer->fillAmount(), fill);  // no decay after the time-out
        const int32_t before = m.gm->score;
        m.gm->addScore();  // a ball still in flight
        EXPECT_EQ(m.gm->score - before, c.nextGoalPoints);
        EXPECT_EQ(m.gm->comboPanel->activeSelf(), c.panelAfterNextGoal);
    }
}

TEST(GoalArea, OnlyRealBallTagsScore) {
    struct Case {
        const char* tag;
        bool lastShot;
        int points;
        const char* effect;  // particle object played, or null
    };
    // Tags are matched whole and with their case, and the bonus flag does not make a fake ball
    // count. For the two accepted tags the flag alone decides between 1 point with Star and 10
    // with BigStar.
    const Case cases[] = {
        {"BasketBall", false, 1, "Star"},     {"BasketBallFire", false, 1, "Star"},
        {"BasketBall", true, 10, "BigStar"},  {"BasketBallFire", true, 10, "BigStar"},
        {"BasketBallFake", false, 0, nullptr}, {"Untagged", false, 0, nullptr},
        {"basketball", false, 0, nullptr},     {"BasketBallFake", true, 0, nullptr},
    };
    for (const Case& c : cases) {
        MatchScene m;
        m.step();
        m.gm->islastshot = c.lastShot;
        SceneObject& ball = m.engine().scene().create("Ball");
        ball.setTag(c.tag);
        Collider& col = ball.addComponent<SphereCollider>();
        ball.addComponent<RigidBody>().setVelocity({0, -4, 0});  // coming down through the ring
        m.goal->onTriggerEnter(col);
        EXPECT_EQ(m.gm->score, c.points) << c.tag;
        std::vector<std::string> played;
        for (const auto& ev : m.te.events)
            if (ev.value("ev", "") == "particles") played.push_back(ev.value("obj", ""));
        if (c.effect) {
            EXPECT_EQ(played, std::vector<std::string>{c.effect}) << c.tag;
            EXPECT_EQ(m.sounds("GoalArea"), std::vector<std::string>{"net"}) << c.tag;
        } else {
            EXPECT_TRUE(played.empty()) << c.tag;
            EXPECT_TRUE(m.sounds("GoalArea").empty()) << c.tag;
        }
    }
}

// An entry scores only for a ball coming down, and each ball only once, however often it
// comes back in.
TEST(GoalArea, ScoresABallOnlyMovingDownAndOnlyOnce) {
    struct Entry {
        int ball;  // which of two balls
        float vy;  // its vertical speed at the entry
    };
    struct Case {
        const char* name;
        std::vector<Entry> entries;
        size_t goals;
        int points;  // the goals of a streak score 1, 2, ...
    };
    // The entries follow each other without a step, so the streak cannot run out between them. In
    // the last row ball 0 scores 1, ball 1 scores 2 and the return of ball 0 is ignored. The
    // fourth row shows that an upward entry does not use up a ball's one goal.
    const Case cases[] = {
        {"down", {{0, -3}}, 1, 1},
        {"up, from below", {{0, 2}}, 0, 0},
        {"not moving", {{0, 0}}, 0, 0},
        {"up, then down again", {{0, 2}, {0, -1}}, 1, 1},
        {"the same ball three times", {{0, -3}, {0, -2}, {0, -3}}, 1, 1},
        {"two balls", {{0, -3}, {1, -3}, {0, -3}}, 2, 1 + 2},
    };
    for (const Case& c : cases) {
        MatchScene m;
        m.step();
        Collider* cols[2];
        RigidBody* bodies[2];
        for (int i = 0; i < 2; ++i) {
            SceneObject& ball = m.engine().scene().create("Ball");
            ball.setTag("BasketBall");
            cols[i] = &ball.addComponent<SphereCollider>();
            bodies[i] = &ball.addComponent<RigidBody>();
        }
        for (const Entry& e : c.entries) {
            // The sideways 0.5 keeps the ball moving even at a vertical speed of 0, so the "not
            // moving" row proves that the vertical part decides.
            bodies[e.ball]->setVelocity({0.5f, e.vy, 0});
            m.goal->onTriggerEnter(*cols[e.ball]);
        }
        EXPECT_EQ(m.gm->score, c.points) << c.name;
        EXPECT_EQ(m.sounds("GoalArea").size(), c.goals) << c.name;
    }
}

// Through real physics: a ball dropped through the goal volume scores once, also when it
// bounces off the floor back up into the volume and drops through it again.
TEST(GoalArea, BallFallingThroughTheTriggerScoresOnceThoughItBouncesBackIn) {
    MatchScene m;
    SceneObject& goalObj = *m.goal->object().engine().scene().find("GoalArea");
    goalObj.setPosition({0, 1.2f, 0});
    BoxCollider& box = goalObj.addComponent<BoxCollider>();
    box.setSize({1.2f, 0.2f, 1.2f});
    box.setTrigger(true);
    SceneObject& floor = m.engine().scene().create("Floor");
    floor.setPosition({0, -0.5f, 0});
    floor.setLocalScale({10, 1, 10});
    floor.addComponent<BoxCollider>().setBounciness(1);
    m.step();
    SceneObject& ball = m.engine().scene().instantiate(*m.shooter->ballTemplate, {0, 2.5f, 0}, Quat::identity());
    ball.getComponent<SphereCollider>()->setBounciness(1);
    ASSERT_NE(ball.getComponent<RigidBody>(), nullptr);
    float highestAfterFloor = 0;
    bool bounced = false;
    for (int i = 0; i < 150; ++i) {
        m.step();
        const RigidBody& body = *ball.getComponent<RigidBody>();
        if (body.velocity().y > 0) bounced = true;
        // Heights count only after the first upward movement; otherwise the starting height of 2.5
        // would satisfy the check below without a bounce.
        if (bounced) highestAfterFloor = std::max(highestAfterFloor, ball.position().y);
    }
    ASSERT_GT(highestAfterFloor, 1.2f + 0.1f + 0.3f) << "the ball must bounce back up through the volume";
    EXPECT_EQ(m.gm->score, 1);
    EXPECT_EQ(m.gm->scoretext->text(), "1");
    EXPECT_EQ(m.sounds("GoalArea").size(), 1u);
}

}  // namespace
}  // namespace swish::test
