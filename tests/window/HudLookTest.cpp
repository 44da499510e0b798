// The real scenes drawn in a real window (Xvfb and Mesa's software renderer): the HUD stays
// readable over whatever the 3D view shows, the options panel dims the screen at once, and a
// portrait phone gets labels as legible as a landscape one.
#ifdef SWISH_HAS_WINDOW
#include <gtest/gtest.h>


#include <algorithm>
#include <chrono>
#include <thread>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <stb/stb_image.h>

#include "game/Sounds.h"
#include "match/GameMgr.h"
#include "platform/camera/Camera.h"
#include "platform/frontend/Window.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "support/TestEngine.h"
#include "support/TestWindow.h"

namespace swish {
namespace {

struct Rgb {
    int r, g, b;
};

// Relative luminance of an sRGB colour and the contrast ratio of two luminances, as the web's
// accessibility guidelines define them.
double luminance(Rgb c) {
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}
double contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }

struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // Screen addressing: origin bottom-left, y up.
    Rgb at(int x, int y) const {
        x = std::clamp(x, 0, width - 1);
        y = std::clamp(height - 1 - y, 0, height - 1);
        const unsigned char* p = rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
        return {p[0], p[1], p[2]};
    }
};

// One scene of the game in a window of its own size.
class SceneInWindow {
public:
    SceneInWindow(const char* scene, int w, int h) {
        window_ = test::openTestWindow({w, h, "swish look test", true, 1}, error_);
        if (!window_) return;
        EngineConfig cfg = test::TestEngine::quietConfig();
        cfg.screenSize = window_->framebufferSize();
        te_ = std::make_unique<test::TestEngine>(cfg);
        error_ = te_->loadShipped(scene);
    }
    bool ok() const { return window_ && te_ && error_.empty(); }
    const std::string& error() const { return error_; }
    Engine& engine() { return **te_; }
    void step(int frames = 1, float dt = 1.0f / 60) { te_->step(frames, dt); }

    // Steps one frame, drawn, and reads it back through the screenshot path.
    Shot drawn(const char* name) {
        engine().setDrawHook([this] { window_->draw(engine()); });
        step();
        engine().setDrawHook({});
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("swish-look-" + std::string(name) + "-" + std::to_string(::getpid()) + ".png"))
                                     .string();
        Shot s;
        std::string err;
        EXPECT_TRUE(window_->saveScreenshot(path, err)) << err;
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &s.width, &s.height, &n, 3);
        EXPECT_NE(data, nullptr) << path;
        if (data) s.rgb.assign(data, data + size_t(s.width) * size_t(s.height) * 3);
        stbi_image_free(data);
        std::filesystem::remove(path);
        return s;
    }
    template <class T>
    T* on(const char* name) {
        SceneObject* o = engine().scene().find(name);
        return o ? o->getComponent<T>() : nullptr;
    }

private:
    std::unique_ptr<Window> window_;
    std::unique_ptr<test::TestEngine> te_;
    std::string error_;
};

#define OPEN_OR_SKIP(var, scene, w, h)                                           \
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: run under xvfb-run"; \
    SceneInWindow var(scene, w, h);                                              \
    ASSERT_TRUE(var.ok()) << var.error()

bool nearColour(Rgb a, Rgb b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}
Rgb rgbOf(Color c) { return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))}; }

struct LabelPixels {
    int text = 0;          // pixels in the label's colour
    double textLum = 0;    // their mean luminance
    double aroundLum = 0;  // the background nearest the text's luminance (its 95th or 5th percentile)
    int top = -1, bottom = -1;  // rows holding text pixels
};

// Splits a label's rectangle into its text pixels (within a small tolerance of the label's
// colour) and the pixels around them, at least 3 pixels away from any text pixel, so the
// glyphs' smoothed edges count for neither.
LabelPixels measure(const Shot& s, const Rect& r, Rgb colour) {
    const int x0 = std::max(0, int(r.x)), y0 = std::max(0, int(r.y));
    const int x1 = std::min(s.width, int(r.x + r.width)), y1 = std::min(s.height, int(r.y + r.height));
    const int w = std::max(0, x1 - x0), h = std::max(0, y1 - y0);
    std::vector<char> isText(size_t(w) * size_t(h), 0);
    LabelPixels out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (nearColour(s.at(x0 + x, y0 + y), colour, 24)) {
                isText[size_t(y) * size_t(w) + size_t(x)] = 1;
                ++out.text;
                out.textLum += luminance(s.at(x0 + x, y0 + y));
                out.top = std::max(out.top, y0 + y);
                out.bottom = out.bottom < 0 ? y0 + y : std::min(out.bottom, y0 + y);
            }
    if (out.text == 0) return out;
    out.textLum /= out.text;
    std::vector<double> around;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool close = false;
            for (int dy = -3; dy <= 3 && !close; ++dy)
                for (int dx = -3; dx <= 3 && !close; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    close = xx >= 0 && yy >= 0 && xx < w && yy < h && isText[size_t(yy) * size_t(w) + size_t(xx)];
                }
            if (!close) around.push_back(luminance(s.at(x0 + x, y0 + y)));
        }
    if (around.empty()) return out;
    std::sort(around.begin(), around.end());
    const double median = around[around.size() / 2];
    // The worst case: the part of the background that comes closest to the text.
    const size_t k = out.textLum > median ? around.size() * 95 / 100 : around.size() * 5 / 100;
    out.aroundLum = around[std::min(k, around.size() - 1)];
    return out;
}

// Plays the first level to its bonus shot and throws the fire ball; returns with the follow
// camera chasing it, its view turned up to the arena above the hoop.
void throwBonusBall(SceneInWindow& w) {
    Engine& e = w.engine();
    w.step(2);
    GameMgr* gm = w.on<GameMgr>("GameManager");
    ASSERT_NE(gm, nullptr);
    gm->targetscore[0] = 0;  // the target is met: the level ends in the bonus shot
    gm->setTimeRemaining(0.05f);
    SceneObject* fake = e.scene().find("FakeBasketBall");
    Camera* cam = w.on<Camera>("ShooterCam");
    ASSERT_TRUE(fake && cam);
    for (int i = 0; i < 600 && !(gm->islastshot && fake->activeInHierarchy()); ++i) w.step(1, 1.0f / 30);
    ASSERT_TRUE(gm->islastshot && fake->activeInHierarchy()) << "the bonus ball never came";
    w.step(1, 1.0f / 30);  // the glide settles
    const Vec3 p = cam->worldToScreenPoint(fake->position());
    e.input().pointerDown({p.x, p.y});
    w.step();
    e.input().pointerMove({p.x, p.y + 60});
    w.step(6);
    const Vec2 size = e.screenSize();
    e.input().pointerUp({size.x * 0.5f, size.y * 0.95f});
    w.step();
    w.step(30);  // half a second into the slow-motion flight
}

TEST(HudLook, EveryLabelStandsOutFromWhatIsBehindItDuringTheBonusFlight) {
    OPEN_OR_SKIP(w, "game", 1280, 720);
    throwBonusBall(w);
    if (HasFatalFailure()) return;
    const Shot shot = w.drawn("bonus");
    ASSERT_FALSE(shot.rgb.empty());
    int labels = 0;
    for (const auto& o : w.engine().scene().objects()) {
        const Text* t = o->getComponent<Text>();
        const RectTransform* rt = o->getComponent<RectTransform>();
        if (!t || !rt || !o->activeInHierarchy() || t->text().empty()) continue;
        if (CanvasGroup::effectiveAlpha(*o) < 0.99f) continue;  // a faded pop-up is not a label yet
        ++labels;
        const LabelPixels px = measure(shot, rt->screenRect(), rgbOf(t->color));
        SCOPED_TRACE(o->name() + " \"" + t->text() + "\"");
        ASSERT_GT(px.text, 20) << "no text drawn in the label's rectangle";
        const double c = contrast(px.textLum, px.aroundLum);
        EXPECT_GE(c, 4.5) << "contrast " << c << ":1";
    }
    EXPECT_GE(labels, 7) << "score, its caption, best, time, level, target and the pause button's label";
}

TEST(HudLook, OptionsPanelDimsTheCornersInItsFirstFrame) {
    OPEN_OR_SKIP(w, "game", 1280, 720);
    w.step(5);
    const Shot before = w.drawn("before");
    w.engine().input().queueKey(Key::Escape);
    const Shot after = w.drawn("options");
    SceneObject* panel = w.engine().scene().find("OptionsPanel");
    ASSERT_TRUE(panel && panel->activeSelf());
    ASSERT_LT(panel->localScale().x, 0.2f) << "the panel has only started to grow";
    const int W = after.width, H = after.height;
    for (auto [x, y] : {std::pair{4, 4}, {W - 5, 4}, {4, H - 5}, {W - 5, H - 5}}) {
        const double was = luminance(before.at(x, y)), now = luminance(after.at(x, y));
        EXPECT_LT(now, was * 0.4 + 0.002) << "corner " << x << ", " << y << ": " << was << " -> " << now;
    }
}

TEST(HudLook, PortraitPhoneKeepsTheScoreLegibleAndFramesTheHoopAndTheBall) {
    OPEN_OR_SKIP(w, "game", 720, 1280);
    w.step(70);  // the resting ball is shown
    const Shot shot = w.drawn("portrait");
    ASSERT_EQ(shot.width, 720);
    ASSERT_EQ(shot.height, 1280);
    const Text* score = w.on<Text>("ScoreText");
    ASSERT_NE(score, nullptr);
    const LabelPixels px = measure(shot, score->object().getComponent<RectTransform>()->screenRect(), rgbOf(score->color));
    ASSERT_GT(px.text, 20);
    EXPECT_GE(px.top - px.bottom + 1, 24) << "the score's digits are this many pixels high";

    // The hoop's rim and the resting ball are both in view, below the HUD's top row.
    Camera* cam = w.on<Camera>("ShooterCam");
    SceneObject* ball = w.engine().scene().find("FakeBasketBall");
    SceneObject* goal = w.engine().scene().find("GoalArea");
    ASSERT_TRUE(cam && ball && goal && ball->activeInHierarchy());
    const float hudBottom = w.engine().scene().find("ScorePlate")->getComponent<RectTransform>()->screenRect().y;
    for (const SceneObject* o : {ball, goal}) {
        const Vec3 p = cam->worldToScreenPoint(o->position());
        EXPECT_GT(p.z, 0) << o->name();
        EXPECT_GT(p.x, 0) << o->name();
        EXPECT_LT(p.x, 720) << o->name();
        EXPECT_GT(p.y, 0) << o->name();
        EXPECT_LT(p.y, hudBottom) << o->name();
    }
    // The ball's centre is drawn in the ball's colour: orange, red above green above blue.
    const Vec3 c = cam->worldToScreenPoint(ball->position());
    const Rgb b = shot.at(int(c.x), int(c.y));
    EXPECT_TRUE(b.r > b.g && b.g > b.b && b.r > 120) << b.r << ", " << b.g << ", " << b.b;
}

// Frames are read back only for --screenshot: a window that was not asked to keep them draws
// without the copy and says so when a screenshot is wanted anyway.
TEST(HudLook, OnlyAWindowKeepingFramesReadsThemBack) {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: run under xvfb-run";
    std::string error;
    std::unique_ptr<Window> w = test::openTestWindow({160, 90, "swish no read-back"}, error);
    ASSERT_NE(w, nullptr) << error;
    test::TestEngine te;
    te->setDrawHook([&] { w->draw(*te); });
    w->pollEvents(*te);
    te.step();
    error.clear();
    EXPECT_FALSE(w->saveScreenshot((std::filesystem::temp_directory_path() / "swish-never.png").string(), error));
    EXPECT_NE(error.find("keeping frames"), std::string::npos) << error;
}

}  // namespace
}  // namespace swish
#endif
