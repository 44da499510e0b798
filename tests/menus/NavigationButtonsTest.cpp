/*
 * Puts menu and end-of-level buttons into a running engine and checks their idle wobble and what a
 * press does. Presses are direct calls to the buttons' handlers, without pointer input. Starting
 * the next level shows its result within the call, while a scene load needs further frames: one
 * for retry, a whole screen fade for play. Scenes are built by hand, read from a temporary assets
 * folder or loaded from the game's own files.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "court/AutoMoveAndRotate.h"
#include "game/Sounds.h"
#include "match/GameMgr.h"
#include "match/MatchScene.h"
#include "menus/NextButton.h"
#include "menus/NextButton1.h"
#include "menus/Play.h"
#include "menus/RetryButtonEvents.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiSystem.h"
#include "support/TestEngine.h"

using namespace swish;

namespace {

// ---- idle wobble ----

struct WobbleCase {
    const char* button;
    std::function<Component&(SceneObject&)> add;
    EaseType ease;
};

class Wobble : public ::testing::TestWithParam<WobbleCase> {};

// Checks the button against a reference object given the same shake by hand, so the expected
// angles need no formula. The single step beforehand lets the button start its own wobble.
TEST_P(Wobble, ShakesAboutZForever) {
    test::TestEngine te;
    te->scene().create("GameManager");  // the next-level button looks it up
    SceneObject& button = te->scene().create(GetParam().button);
    GetParam().add(button);
    te.step();
    // Started in the same frame as the button's own wobble, with the easing that button wants:
    // the two must swing alike.
    SceneObject& reference = te->scene().create("Reference");
    tween::shakeRotation(reference, {.amount = {0, 0, 2}, .easetype = GetParam().ease, .time = 1,
                                     .looptype = LoopType::PingPong});
    te.run(30);
    EXPECT_GT(tween::count(button), 0);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 120; ++i) {
        te.step();
        Vec3 e = button.localEulerAngles();
        // Euler angles read back from 0 to 360, so a swing to -1.5 arrives as 358.5 and is folded
        // back before comparing.
        const float z = e.z > 180 ? e.z - 360 : e.z;
        const float refZ = reference.localEulerAngles().z;
        EXPECT_NEAR(z, refZ > 180 ? refZ - 360 : refZ, 1e-3f) << "frame " << i;
        lo = std::min(lo, z);
        hi = std::max(hi, z);
        EXPECT_NEAR(std::min(e.x, 360 - e.x), 0, 1e-3f);
        EXPECT_NEAR(std::min(e.y, 360 - e.y), 0, 1e-3f);
        EXPECT_LE(std::abs(z), 2.0f + 1e-3f);
    }
    // Two objects that both stood still would also agree, so the swing itself must cover more than
    // 0.1 degrees.
    EXPECT_GT(hi - lo, 0.1f) << "still wobbling after half a minute";
}

// The spelled-out Component& is needed: without it each lambda would return its component by value
// instead of by reference. The last lambda names each case after its button, so button names must
// be unique here.
INSTANTIATE_TEST_SUITE_P(
    Buttons, Wobble,
    ::testing::Values(WobbleCase{"PlayButton", [](SceneObject& o) -> Component& { return o.addComponent<Play>(); },
                                 EaseType::EaseInOutCubic},
                      WobbleCase{"RetryButton",
                                 [](SceneObject& o) -> Component& { return o.addComponent<RetryButtonEvents>(); },
                                 EaseType::EaseInOutCubic},
                      WobbleCase{"NextButton",
                                 [](SceneObject& o) -> Component& { return o.addComponent<NextButton>(); },
                                 EaseType::EaseInExpo}),
    [](const auto& p) { return std::string(p.param.button); });

TEST(NextButton1, StaysStill) {
    test::TestEngine te;
    SceneObject& button = te->scene().create("NextButton");
    button.addComponent<NextButton1>();
    te.run(2);
    EXPECT_EQ(tween::count(button), 0);
    EXPECT_EQ(button.localRotation(), Quat::identity());
}

// ---- play: fade, then load ----

TEST(Play, LoadsTheGameOnlyOnceTheScreenIsCovered) {
    test::TestEngine te;
    std::vector<std::string> loads;
    float coverAtLoad = -1;
    // Replaces the real load with a recorder that also notes how opaque the cover is at that
    // moment; the starting -1 would show that no load came.
    te->ui().setSceneLoader([&](const std::string& name) {
        loads.push_back(name);
        coverAtLoad = te->ui().fadeCover().a;
    });
    Play& play = te->scene().create("PlayButton").addComponent<Play>();
    te.step();
    play.playgame();
    te.step();
    EXPECT_TRUE(loads.empty());
    EXPECT_TRUE(te->ui().fading());
    const Color cover = te->ui().fadeCover();
    EXPECT_EQ(cover.r, 0);
    EXPECT_EQ(cover.g, 0);
    EXPECT_EQ(cover.b, 0);
    te.run(3);
    ASSERT_EQ(loads, std::vector<std::string>{"game"});
    EXPECT_EQ(coverAtLoad, 1);
}

// ---- retry: reload the running scene by its build index ----

namespace fs = std::filesystem;

// A throw-away assets folder with a two-scene build list.
struct TempAssets {
    // The process id keeps test programs running side by side out of each other's folder. Within
    // one process only one instance may be alive at a time, as they would share the path.
    fs::path dir = fs::path(::testing::TempDir()) / ("swish-retry-" + std::to_string(::getpid()));
    explicit TempAssets(const std::string& gameScene) {
        fs::create_directories(dir / "scenes");
        // The position in this list is the build index, so "game" is 1, which the retry test
        // checks.
        write("index.json", R"({"scenes": ["menu", "game"]})");
        write("menu.json", R"({"objects": []})");
        write("game.json", gameScene);
    }
    ~TempAssets() { fs::remove_all(dir); }
    void write(const char* file, const std::string& text) { std::ofstream(dir / "scenes" / file) << text; }
};

TEST(RetryButtonEvents, ReloadsTheActiveSceneAtOnceWithAuthoredValues) {
    // Declared before the engine so that the folder is removed only after the engine is destroyed.
    TempAssets assets(R"({"objects": [
        {"name": "RetryButton", "components": {"RetryButtonEvents": {}}},
        {"name": "GoalHolder", "components": {"AutoMoveAndRotate": {
            "goalhooproot": "GoalHolder", "timerule": 3,
            "rotateDegreesPerSecond": {"value": [0, 0, 7], "space": 0}}}}
    ]})");
    test::TestEngine te;
    te->scenes().setAssetsDir(assets.dir.string());
    ASSERT_TRUE(te->scenes().loadNow("game")) << te->scenes().error();
    te.step();
    Ref<SceneObject> oldButton = te->scene().find("RetryButton");
    auto* holder = te->scene().find("GoalHolder")->getComponent<AutoMoveAndRotate>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->rotateDegreesPerSecond.space, Space::World);
    // Differs from the 3 in the file, so finding 3 again after the retry proves that the values
    // were read anew and not carried over.
    holder->timerule = 99;

    oldButton->getComponent<RetryButtonEvents>()->playgame();
    te.step();  // no fade: the new scene is in place at the end of this frame
    EXPECT_FALSE(te->scenes().failed()) << te->scenes().error();
    EXPECT_FALSE(oldButton.alive());
    EXPECT_EQ(te->scenes().activeBuildIndex(), 1);
    SceneObject* button = te->scene().find("RetryButton");
    ASSERT_NE(button, nullptr);
    auto* fresh = te->scene().find("GoalHolder")->getComponent<AutoMoveAndRotate>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->timerule, 3);
    EXPECT_EQ(fresh->rotateDegreesPerSecond.value, (Vec3{0, 0, 7}));
    EXPECT_EQ(fresh->moveUnitsPerSecond.space, Space::Self);  // left out: the default
}

// The root is a required field: leaving it out must fail the load with an error naming it, rather
// than give a component without its root.
TEST(RetryButtonEvents, GoalHolderWithoutItsRootFailsToLoad) {
    TempAssets assets(R"({"objects": [{"name": "GoalHolder", "components": {"AutoMoveAndRotate": {}}}]})");
    test::TestEngine te;
    te->scenes().setAssetsDir(assets.dir.string());
    EXPECT_FALSE(te->scenes().loadNow("game"));
    EXPECT_NE(te->scenes().error().find("goalhooproot"), std::string::npos) << te->scenes().error();
}

// In the real match scene the match manager's start sets the time scale back to 1.
class RetryMatch : public ::testing::TestWithParam<float> {};

TEST_P(RetryMatch, NewMatchRunsAtFullSpeed) {
    test::TestEngine te;
    ASSERT_EQ(te.loadShipped(), "");
    te.step(10);
    // At scale 0 scaled time stands still, so this also shows that the retry does not wait on it.
    te->time().setTimeScale(GetParam());
    te.step(10);
    SceneObject* button = te->scene().find("RetryButton");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->getComponent<RetryButtonEvents>(), nullptr);
    // The new scene has a GameManager too, so only a handle on the old object can tell that the
    // scene was replaced.
    Ref<SceneObject> manager = te->scene().find("GameManager");
    button->getComponent<RetryButtonEvents>()->playgame();
    te.step();
    EXPECT_FALSE(manager.alive());
    EXPECT_EQ(te->scene().name(), "game");
    te.step();  // the new match manager starts
    EXPECT_EQ(te->time().timeScale(), 1);
    ASSERT_NE(te->scene().find("GameManager"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(PausedOrSlow, RetryMatch, ::testing::Values(0.0f, 0.5f));

// ---- next level ----

TEST(NextButton, FindsTheMatchManagerAndStartsTheNextLevel) {
    test::MatchOptions opt;
    opt.targetscore.assign(10, 5);
    opt.targettime.assign(10, 60);
    test::MatchScene m(opt);
    SceneObject& buttonObj = m.te->scene().create("NextButton");
    NextButton& button = buttonObj.addComponent<NextButton>();
    m.step();
    ASSERT_EQ(button.gamemanagerscript.get(), m.gm);
    struct Press {
        int32_t level;    // after the press
        int32_t pattern;  // the goal holder's, after the press
        bool moving;
    };
    // The match starts at level index 0, so the first press leads to 1, where the holder still
    // stands still. Levels 2 and 3 share pattern 1 and level 4 moves on to pattern 2. The rows
    // build on each other, because each press starts from the level the last one reached.
    for (const Press p : {Press{1, 0, false}, Press{2, 1, true}, Press{3, 1, true}, Press{4, 2, true}}) {
        // Opened by hand because no level is actually won here; otherwise the check that the press
        // closes it would prove nothing.
        m.gm->levelupPanel->setActive(true);
        button.startnext();
        SCOPED_TRACE(p.level);
        EXPECT_EQ(m.gm->currentlevel, p.level);
        EXPECT_FALSE(m.gm->levelupPanel->activeSelf());
        EXPECT_EQ(m.holder->type, p.pattern);
        EXPECT_EQ(m.holder->starting, p.moving);
        m.step();
    }
}

}  // namespace
