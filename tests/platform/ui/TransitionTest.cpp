#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UiSystem.h"
#include "support/TestEngine.h"

using namespace swish;
using namespace swish::test;

namespace {
struct Load {
    std::string scene;
    int64_t frame;
    float coverAlpha;  // cover alpha at the moment of the load
};
}  // namespace

// The scene is loaded once, in the first frame in which the screen is fully covered, on real
// time (also at time scale 0); then the cover fades back out at the same speed.
TEST(Transition, LoadsOnlyWhenFullyCoveredThenFadesBackIn) {
    struct Case {
        float speed, timeScale;
        int coverFrame;  // frames after the request at 1/60 s
    };
    const Case cases[] = {{1, 1, 60}, {1, 0, 60}, {2, 1, 30}, {0.5f, 0.5f, 120}, {3, 0, 20}};
    for (const Case& c : cases) {
        TestEngine te;
        UiSystem& ui = te->ui();
        std::vector<Load> loads;
        ui.setSceneLoader([&](const std::string& s) {
            loads.push_back({s, te->time().frameCount(), ui.fadeCover().a});
        });
        te->time().setTimeScale(c.timeScale);
        te.step(3);
        const int64_t requested = te->time().frameCount();  // the next frame is the first of the fade
        ui.fadeToScene("game", Color{0, 0, 0, 1}, c.speed);
        EXPECT_TRUE(ui.fading());
        float last = -1;
        for (int i = 1; i < c.coverFrame; ++i) {
            te.step();
            const float a = ui.fadeCover().a;
            EXPECT_GT(a, last) << "speed " << c.speed << ", frame " << i;
            EXPECT_LT(a, 1.0f) << "speed " << c.speed << ", frame " << i;
            last = a;
            if (i == c.coverFrame / 2) {
                ui.fadeToScene("menu", Color{1, 1, 1, 1}, 100);  // ignored: a fade runs
                EXPECT_EQ(ui.fadeCover().r, 0.0f);
            }
        }
        EXPECT_TRUE(loads.empty()) << "speed " << c.speed;
        te.step();
        ASSERT_EQ(loads.size(), 1u) << "speed " << c.speed;
        EXPECT_EQ(loads[0].scene, "game");
        EXPECT_EQ(loads[0].frame, requested + c.coverFrame - 1);
        EXPECT_EQ(loads[0].coverAlpha, 1.0f);
        // Back in: falling alpha, done after as long again.
        last = 2;
        for (int i = 1; i < c.coverFrame; ++i) {
            te.step();
            EXPECT_LT(ui.fadeCover().a, last) << "speed " << c.speed;
            EXPECT_GT(ui.fadeCover().a, 0.0f) << "speed " << c.speed;
            last = ui.fadeCover().a;
        }
        te.step();
        EXPECT_FALSE(ui.fading()) << "speed " << c.speed;
        EXPECT_EQ(ui.fadeCover().a, 0.0f);
        EXPECT_EQ(loads.size(), 1u);
        // A new request is taken once the fade is over.
        ui.fadeToScene("menu", Color{1, 1, 1, 1}, 100);
        te.step();
        ASSERT_EQ(loads.size(), 2u);
        EXPECT_EQ(loads[1].scene, "menu");
    }
}

TEST(Transition, CoverTakesTheColourAndScalesItsAlpha) {
    TestEngine te;
    UiSystem& ui = te->ui();
    ui.setSceneLoader([](const std::string&) {});
    EXPECT_EQ(ui.fadeCover().a, 0.0f);
    ui.fadeToScene("game", Color{0.2f, 0.4f, 0.6f, 0.5f}, 1);
    te.step(30);
    const Color c = ui.fadeCover();
    EXPECT_EQ(c.r, 0.2f);
    EXPECT_EQ(c.g, 0.4f);
    EXPECT_EQ(c.b, 0.6f);
    EXPECT_NEAR(c.a, 0.25f, 1e-4f);  // half way, of an alpha of one half
}
