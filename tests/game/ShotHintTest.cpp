// The first-shot help in the real match scene: the hand on the resting ball shows a shot that
// scores, it goes at the first goal and for good after three, and a miss is named from the
// ball's real flight.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "game/ShotHint.h"
#include "game/Sounds.h"
#include "match/GameMgr.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/Widgets.h"
#include "support/TestEngine.h"

namespace swish {
namespace {

struct Match {
    explicit Match(int goalsBefore = 0, Vec2 screen = {1280, 720}) : te(config(screen)) {
        if (goalsBefore > 0) te->settings().setInt(ShotHint::kSettingsKey, goalsBefore);
        addGameSounds(te->audio());
        te->scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
        EXPECT_TRUE(te->scenes().loadNow("game")) << te->scenes().error();
        te.step(30);
        gm = te->scene().find("GameManager")->getComponent<GameMgr>();
        hint = te->scene().find("ShotHint")->getComponent<ShotHint>();
        word = te->scene().find("MissWord")->getComponent<Text>();
        wordShade = te->scene().find("MissWord")->getComponent<CanvasGroup>();
    }
    static EngineConfig config(Vec2 screen) {
        EngineConfig c = test::TestEngine::quietConfig();
        c.screenSize = screen;
        return c;
    }
    // Presses at `from`, moves up one step a frame and lets go at `to` `frames` frames after
    // the first movement; then lets the ball fly for `seconds`, noting any word shown.
    void shoot(Vec2 from, Vec2 to, int frames, float seconds = 4) {
        te->input().pointerDown(from);
        te.step();
        for (int i = 1; i < frames; ++i) {
            const float u = float(i) / float(frames);
            te->input().pointerMove({from.x + (to.x - from.x) * u, from.y + (to.y - from.y) * u});
            te.step();
        }
        te->input().pointerUp(to);
        te.step();
        for (int i = 0; i < int(seconds * 60); ++i) {
            te.step();
            if (wordShade->alpha > 0.5f) shown = word->text();
        }
    }
    // The hand's own shot, at the frame rate the test runs at.
    void shootAsShown() {
        shoot(hint->pressPoint(), hint->releasePoint(), int(std::lround(hint->holdSeconds * 60)));
    }
    test::TestEngine te;
    GameMgr* gm = nullptr;
    ShotHint* hint = nullptr;
    Text* word = nullptr;
    CanvasGroup* wordShade = nullptr;
    std::string shown;
};

TEST(ShotHint, TheHandsShotScoresAndTheHandGoesAtTheFirstGoal) {
    for (Vec2 screen : {Vec2{1280, 720}, Vec2{720, 1280}}) {
        SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
        Match m(0, screen);
        EXPECT_TRUE(m.hint->handShown());
        m.shootAsShown();
        EXPECT_GT(m.gm->score, 0) << "the hand shows a shot that misses";
        EXPECT_EQ(m.shown, "") << "a goal is no miss";
        EXPECT_EQ(m.te->settings().getInt(ShotHint::kSettingsKey), 1);
        m.te.run(3);
        EXPECT_FALSE(m.hint->handShown()) << "still shown after the match's first goal";
    }
}

// What a beginner tries, and the word each gets, from the ball's real flight.
TEST(ShotHint, EachKindOfMissGetsItsWord) {
    struct Row {
        const char* what;
        float releaseX;  // share of the screen's width
        float releaseY;  // share of its height
        int frames;      // from the first movement to the release
        const char* word;
    };
    const Row rows[] = {
        {"a quick flick released high", 0.5f, 0.83f, 10, "Too strong"},
        {"a slow push released low", 0.5f, 0.28f, 34, "Too soft"},
        {"the right hold, released far left", 0.16f, 0.55f, 16, "A little left"},
        {"the right hold, released far right", 0.84f, 0.55f, 16, "A little right"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Match m;
        const Vec2 at = m.hint->pressPoint();
        m.shoot(at, {1280 * row.releaseX, 720 * row.releaseY}, row.frames);
        EXPECT_EQ(m.gm->score, 0);
        EXPECT_EQ(m.shown, row.word);
        EXPECT_TRUE(m.hint->handShown()) << "the hand comes back until the first goal";
    }
}

// After three goals (any matches), neither the hand nor the words ever show again; before,
// the words stop after the first few misses of a match.
TEST(ShotHint, ThreeGoalsEndTheHelpForGood) {
    Match done(3);
    EXPECT_FALSE(done.hint->handShown());
    done.shoot(done.hint->pressPoint(), {640, 600}, 10);
    EXPECT_EQ(done.shown, "");
    EXPECT_EQ(done.te->settings().getInt(ShotHint::kSettingsKey), 3);

    Match two(2);
    EXPECT_TRUE(two.hint->handShown());
    two.shootAsShown();
    EXPECT_EQ(two.te->settings().getInt(ShotHint::kSettingsKey), 3);
    two.te.run(3);
    two.shoot(two.hint->pressPoint(), {640, 600}, 10);
    EXPECT_EQ(two.shown, "") << "a word after the third goal";

    Match many;
    int words = 0;
    for (int i = 0; i < 6; ++i) {
        many.shown.clear();
        many.shoot(many.hint->pressPoint(), {640, 600}, 10);
        if (!many.shown.empty()) ++words;
    }
    EXPECT_EQ(many.gm->score, 0);
    EXPECT_EQ(words, many.hint->missWords);
}

// The judgement alone, on made-up flights (forward, right and up from the ring's centre).
TEST(ShotHint, AFlightIsJudgedWhereItComesBackDownThroughTheRing) {
    using Miss = ShotHint::Miss;
    struct Sample {
        float forward, right, up, forwardSpeed, upSpeed;
    };
    struct Row {
        const char* what;
        std::vector<Sample> flight;
        Miss verdict;
    };
    const Row rows[] = {
        {"drops before the ring's height", {{-8, 0, -1.4f, 8, 6}, {-5, 0, -0.3f, 8, 1}, {-4, 0, -0.4f, 8, -1}},
         Miss::Short},
        {"over the ring, down in front", {{-4, 0, 1, 6, 2}, {-1.2f, 0.2f, -0.01f, 6, -5}}, Miss::Short},
        {"over the ring, down behind", {{-4, 0, 1, 6, 2}, {0.9f, -0.1f, -0.01f, 6, -5}}, Miss::Long},
        {"off the board high up, down in front", {{-3, 0, 1, 6, 2}, {0.6f, 0, 1, -3, 1}, {-0.5f, 0, -0.1f, -3, -4}},
         Miss::Long},
        {"over the board", {{-3, 0, 2, 9, 2}, {1.7f, 0, 1.5f, 9, -1}}, Miss::Long},
        {"down to the right", {{-4, 0, 1, 6, 2}, {0.1f, 1.3f, -0.01f, 6, -5}}, Miss::Right},
        {"down to the left", {{-4, 0, 1, 6, 2}, {-0.3f, -1.1f, -0.01f, 6, -5}}, Miss::Left},
        {"still rising", {{-4, 0, -1, 6, 2}, {-2, 0, 1, 6, 1}}, Miss::None},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ShotHint::Flight f;
        for (const Sample& s : row.flight)
            ShotHint::follow(f, s.forward, s.right, s.up, s.forwardSpeed, s.upSpeed, 1.046f);
        EXPECT_EQ(f.decided, row.verdict != Miss::None);
        EXPECT_EQ(int(f.verdict), int(row.verdict));
    }
}

}  // namespace
}  // namespace swish
