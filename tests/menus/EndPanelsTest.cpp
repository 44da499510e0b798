// The sliding panels of the match on the real scene: where they stand on landscape and
// portrait screens, the dim under them, what the end-of-level panels say, and a panel that
// comes due while the pause screen is open.
#include <gtest/gtest.h>

#include <string>

#include "game/Sounds.h"
#include "match/GameMgr.h"
#include "menus/SoundOptions.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "support/TestEngine.h"

namespace swish::test {
namespace {

struct Game {
    explicit Game(Vec2 screen = {1280, 720}) : te(config(screen)) {
        addGameSounds(te->audio());
        te->scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
        EXPECT_TRUE(te->scenes().loadNow("game")) << te->scenes().error();
        gm = te->scene().find("GameManager")->getComponent<GameMgr>();
        te.step(1, 1.0f / 60);
    }
    static EngineConfig config(Vec2 screen) {
        EngineConfig c = TestEngine::quietConfig();
        c.screenSize = screen;
        return c;
    }
    SceneObject& find(const char* name) {
        SceneObject* o = te->scene().find(name);
        EXPECT_TRUE(o) << name;
        return *o;
    }
    Rect screenRect(const char* name) { return find(name).getComponent<RectTransform>()->screenRect(); }
    const std::string& text(const char* name) { return find(name).getComponent<Text>()->text(); }
    // Runs the level out now: the time-out comes in the next frame.
    void timeOut() { gm->setTimeRemaining(0.001f); }
    void stepUntilActive(const char* name, int most = 600) {
        SceneObject& o = find(name);
        for (int i = 0; i < most && !o.activeSelf(); ++i) te.step(1, 1.0f / 60);
        ASSERT_TRUE(o.activeSelf()) << name;
    }
    TestEngine te;
    GameMgr* gm = nullptr;
};

// Each panel, once in place, lies below every plate of the HUD's top bar and on the screen.
TEST(EndPanels, StandBelowTheTopBarOnEveryScreen) {
    struct Screen {
        const char* name;
        Vec2 size;
    };
    const Screen screens[] = {{"landscape", {1280, 720}}, {"wide", {1920, 1080}}, {"portrait", {720, 1280}}};
    const char* panels[][2] = {{"BonusShotPanel", "BonusBox"}, {"LevelUpPanel", "LevelUpBox"},
                               {"GameOverPanel", "GameOverBox"}};
    for (const Screen& s : screens) {
        for (const auto& p : panels) {
            SCOPED_TRACE(testing::Message() << s.name << ", " << p[1]);
            Game g(s.size);
            g.find(p[0]).setActive(true);
            g.te.step(1, 1.0f / 60);
            const Rect box = g.screenRect(p[1]);
            for (const char* plate : {"ScorePlate", "TimePlate", "LevelPlate"}) {
                const Rect r = g.screenRect(plate);
                EXPECT_LT(box.y + box.height, r.y) << "covers " << plate;
            }
            EXPECT_GE(box.y, 0);
            EXPECT_GE(box.x, 0);
            EXPECT_LE(box.x + box.width, s.size.x);
        }
    }
}

// The dim does not slide with its panel: it stays over the whole screen and fades in, and it
// fades out again and stops taking presses when the panel goes.
TEST(EndPanels, DimStaysAndFadesWhileThePanelSlides) {
    Game g;
    g.gm->score = 0;
    g.timeOut();
    g.stepUntilActive("GameOverPanel", 400);
    SceneObject& dim = g.find("GameOverDim");
    const CanvasGroup& group = *dim.getComponent<CanvasGroup>();
    const Rect screen{0, 0, 1280, 720};
    float last = -1;
    for (int f = 0; f < 40; ++f) {
        g.te.step(1, 1.0f / 60);
        const Rect r = g.screenRect("GameOverDim");
        SCOPED_TRACE(testing::Message() << "frame " << f);
        ASSERT_LE(r.x, screen.x);
        ASSERT_GE(r.x + r.width, screen.width) << "an edge of the dim is on the screen";
        ASSERT_TRUE(dim.activeInHierarchy());
        EXPECT_GE(group.alpha, last);
        if (f == 2) { EXPECT_LT(group.alpha, 0.5f) << "the dim came at once"; }
        last = group.alpha;
    }
    EXPECT_EQ(group.alpha, 1.0f);
    EXPECT_TRUE(dim.getComponent<Image>()->raycastTarget);
    g.find("GameOverPanel").setActive(false);
    g.te.step(30, 1.0f / 60);
    EXPECT_EQ(group.alpha, 0.0f);
    EXPECT_FALSE(dim.getComponent<Image>()->raycastTarget);
}

// The panels tell the level's own target from the match's, and show the match score and the
// best beside the level's points: a game over in level 2 with 30 points, 14 of them in the level.
TEST(EndPanels, GameOverShowsTheLevelTargetTheScoreAndTheBest) {
    Game h;
    h.gm->best = 80;
    h.gm->score = 16;
    h.gm->levelupPanel->setActive(true);
    h.te.step(2, 1.0f / 60);
    h.gm->StartNextLevel();  // level 2: its target is its own 14 on top of the 16 before
    h.te.step(2, 1.0f / 60);
    EXPECT_EQ(h.text("TargetText"), "Target: 30");
    h.gm->score = 26;
    h.timeOut();
    h.stepUntilActive("GameOverPanel", 400);
    h.te.step(2, 1.0f / 60);
    EXPECT_EQ(h.text("GameOverTarget"), "Level target 14");
    EXPECT_EQ(h.text("GameOverTotal"), "Score 26");
    EXPECT_EQ(h.text("GameOverBest"), "Best 80");
}

// The grace period ends while the pause screen is open: the game-over panel slides in under it
// in real time and is in place when the pause screen closes.
TEST(EndPanels, GameOverDueUnderThePauseScreenIsInPlaceOnResume) {
    Game g;
    SceneObject& panel = g.find("GameOverPanel");
    const Vec2 home = panel.getComponent<RectTransform>()->anchoredPosition();
    g.timeOut();
    g.te.step(1, 1.0f / 60);
    g.find("SoundOptions").getComponent<SoundOptions>()->showoptionpanel();
    g.stepUntilActive("GameOverPanel", 400);
    g.te.step(150, 1.0f / 60);  // the slide's 1.5 s
    ASSERT_EQ(g.te->time().timeScale(), 0.0f);
    const Vec2 at = panel.getComponent<RectTransform>()->anchoredPosition();
    EXPECT_NEAR(at.x, home.x, 1.0f);
    EXPECT_NEAR(at.y, home.y, 1.0f);
}

}  // namespace
}  // namespace swish::test
