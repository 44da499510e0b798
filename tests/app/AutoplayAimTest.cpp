// The built-in player aims through the view the screen shows: upright screens, whose camera
// opens its vertical angle to keep the court's width in view, score as well as landscape ones.
#include <gtest/gtest.h>

#include <memory>

#include "app/Autoplay.h"
#include "game/Sounds.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "support/TestEngine.h"

namespace swish::test {
namespace {

struct Screen {
    const char* name;
    Vec2 size;
};

class AutoplayAim : public ::testing::TestWithParam<Screen> {};

// Level 1 at full skill, up to the bonus announcement: a goal belongs to the last ball thrown
// before it (a flight is shorter than the time between two shots).
TEST_P(AutoplayAim, FullSkillScoresMostShotsOfLevelOne) {
    EngineConfig cfg = TestEngine::quietConfig();
    cfg.seed = 3;
    cfg.screenSize = GetParam().size;
    TestEngine te(cfg);
    addGameSounds(te->audio());
    te->scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
    ASSERT_TRUE(te->scenes().loadNow("game")) << te->scenes().error();
    te.recordTrace();
    std::unique_ptr<FrameDriver> player = makeAutoplay(1.0f, cfg.seed);
    const SceneObject& bonus = *te->scene().find("BonusShotPanel");
    for (int f = 0; f < 60 * 60 && !bonus.activeSelf(); ++f) {
        player->beforeFrame(*te);
        te->step(1.0f / 60);
    }
    ASSERT_TRUE(bonus.activeSelf()) << "level 1 was not won";
    int shots = 0, scored = 0;
    bool counted = true;
    for (const auto& e : te.events) {
        if (e.value("ev", "") == "spawn" && e.value("tag", "") == "BasketBall") {
            ++shots;
            counted = false;
        }
        if (e.value("ev", "") == "sound" && e.value("obj", "") == "GoalArea" && !counted) {
            ++scored;
            counted = true;
        }
    }
    ASSERT_GE(shots, 10);
    EXPECT_GE(scored * 10, shots * 8) << scored << " of " << shots << " shots scored";
}

INSTANTIATE_TEST_SUITE_P(Screens, AutoplayAim,
                         ::testing::Values(Screen{"Landscape", {1280, 720}}, Screen{"Portrait", {720, 1280}},
                                           Screen{"TallPortrait", {1080, 1920}}),
                         [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace swish::test
