// The first-shot help as a player sees it, in a real window (Xvfb and Mesa's software
// renderer): the hand on the resting ball before the first goal, and the word after a miss;
// neither once three goals are in the settings.
#ifdef SWISH_HAS_WINDOW
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "game/ShotHint.h"
#include "platform/frontend/Window.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "platform/settings/SettingsStore.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "support/TestEngine.h"
#include "support/TestWindow.h"

namespace swish {
namespace {

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Pixels inside `r` (screen pixels, origin bottom-left) that pass `keep`.
    template <class Keep>
    int count(const Rect& r, Keep keep) const {
        int n = 0;
        for (int y = std::max(0, int(r.y)); y < std::min(height, int(r.y + r.height)); ++y)
            for (int x = std::max(0, int(r.x)); x < std::min(width, int(r.x + r.width)); ++x) {
                const unsigned char* p = rgb.data() + (size_t(height - 1 - y) * size_t(width) + size_t(x)) * 3;
                if (keep(p[0], p[1], p[2])) ++n;
            }
        return n;
    }
};

class Match {
public:
    Match(int goalsBefore, int w, int h) {
        window_ = test::openTestWindow({w, h, "swish hint test", true, 1}, error_);
        if (!window_) return;
        EngineConfig cfg = test::TestEngine::quietConfig();
        cfg.screenSize = window_->framebufferSize();
        te_ = std::make_unique<test::TestEngine>(cfg);
        if (goalsBefore > 0) engine().settings().setInt(ShotHint::kSettingsKey, goalsBefore);
        error_ = te_->loadShipped();
        if (error_.empty()) hint = engine().scene().find("ShotHint")->getComponent<ShotHint>();
    }
    bool ok() const { return window_ && te_ && error_.empty() && hint; }
    const std::string& error() const { return error_; }
    Engine& engine() { return **te_; }
    void step(int frames = 1) { te_->step(frames); }

    Shot drawn() {
        engine().setDrawHook([this] { window_->draw(engine()); });
        step();
        engine().setDrawHook({});
        const std::string path =
            (std::filesystem::temp_directory_path() / ("swish-hint-" + std::to_string(::getpid()) + ".png")).string();
        Shot s;
        std::string err;
        EXPECT_TRUE(window_->saveScreenshot(path, err)) << err;
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &s.width, &s.height, &n, 3);
        if (data) s.rgb.assign(data, data + size_t(s.width) * size_t(s.height) * 3);
        stbi_image_free(data);
        std::filesystem::remove(path);
        return s;
    }
    // A quick flick from the ball, let go high up: the throw that flies over the board.
    void flick() {
        const Vec2 from = hint->pressPoint(), to{from.x, float(engine().screenSize().y) * 0.85f};
        engine().input().pointerDown(from);
        step();
        for (int i = 1; i < 10; ++i) {
            engine().input().pointerMove({from.x, from.y + (to.y - from.y) * float(i) / 10});
            step();
        }
        engine().input().pointerUp(to);
        step();
    }

    ShotHint* hint = nullptr;

private:
    std::unique_ptr<Window> window_;
    std::unique_ptr<test::TestEngine> te_;
    std::string error_;
};

#define OPEN_OR_SKIP(var, goals, w, h)                                                      \
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: run under xvfb-run"; \
    Match var(goals, w, h);                                                                 \
    ASSERT_TRUE(var.ok()) << var.error()

// The hand's skin colour, lit by nothing (UI), whatever the blending at its edges.
bool handColoured(int r, int g, int b) { return r > 235 && g > 225 && b > 205 && r - b > 8 && r - b < 40; }

TEST(HintLook, TheHandPressesTheRestingBallBeforeTheFirstGoalAndNeverAfterThree) {
    for (int goals : {0, 3}) {
        SCOPED_TRACE(goals);
        OPEN_OR_SKIP(m, goals, 960, 540);
        // Into the press (after the hand's wait): the hand sits on the ball, fully shown.
        m.step(100);
        const Shot s = m.drawn();
        const float k = 540.0f / 1080;
        const Vec2 p = m.hint->pressPoint();
        const Rect around{p.x - 130 * k, p.y - 230 * k, 260 * k, 260 * k};
        const int hand = s.count(around, handColoured);
        if (goals == 0) {
            EXPECT_TRUE(m.hint->handShown());
            EXPECT_GT(hand, 2500) << "too few hand pixels round the resting ball";
        } else {
            EXPECT_FALSE(m.hint->handShown());
            EXPECT_LT(hand, 100) << "a hand after three goals";
        }
    }
}

// The same miss with and without the help: only the first frame holds the word's light
// letters (over the arena's dark surround).
TEST(HintLook, AMissIsNamedOnScreenUntilThreeGoals) {
    int light[2] = {0, 0};
    int frames = 0;  // from the flick to the word at its own size, in the run that shows it
    for (int goals : {0, 3}) {
        SCOPED_TRACE(goals);
        OPEN_OR_SKIP(m, goals, 960, 540);
        m.step(30);
        m.flick();
        SceneObject* wordObj = m.engine().scene().find("MissWord");
        ASSERT_NE(wordObj, nullptr);
        auto* shade = wordObj->getComponent<CanvasGroup>();
        if (goals == 0) {
            while (frames < 400 && shade->alpha < 0.99f) {
                m.step();
                ++frames;
            }
            frames += 15;
            m.step(15);
        } else {
            m.step(frames);
        }
        const Shot s = m.drawn();
        const Rect r = wordObj->getComponent<RectTransform>()->screenRect();
        const int i = goals == 0 ? 0 : 1;
        light[i] = s.count(r, [](int rr, int g, int b) { return rr > 225 && g > 225 && b > 225; });
        if (goals == 0) {
            EXPECT_EQ(wordObj->getComponent<Text>()->text(), "Too strong");
            EXPECT_GT(shade->alpha, 0.9f);
        } else {
            EXPECT_EQ(shade->alpha, 0);
        }
    }
    EXPECT_GT(light[0] - light[1], 1500) << "the word's letters";
}

}  // namespace
}  // namespace swish
#endif
