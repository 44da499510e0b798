#ifdef SWISH_HAS_WINDOW
// The authored game scene in a real window, driven by an input script, read back as the
// player would see it: the resting ball, its anti-aliased silhouette, and the shadow a ball in
// flight throws on the floor.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include <stb/stb_image.h>  // the implementation is in FrameTest.cpp

#include <filesystem>

#include "app/InputScript.h"
#include "game/Sounds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/Camera.h"
#include "platform/frontend/Window.h"
#include "platform/gl/Lighting.h"
#include "platform/scenes/SceneManager.h"
#include "support/TestEngine.h"

namespace swish {
namespace {

struct Rgb {
    float r, g, b;
    float luma() const { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }
    float to(Rgb o) const { return std::sqrt((r - o.r) * (r - o.r) + (g - o.g) * (g - o.g) + (b - o.b) * (b - o.b)); }
};

class GameFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) return;
        window_ = Window::open({640, 360, "swish game frame test", true, 1}, openError_).release();
        // Keep Mesa's driver mapped past the window, so LeakSanitizer can see its memory.
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void*) {
                if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                    dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
                return 0;
            },
            nullptr);
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: run under xvfb-run";
        ASSERT_NE(window_, nullptr) << openError_;
        startGame();
    }
    void startGame() {
        engine_->setDrawHook([this] { window_->draw(*engine_); });
        window_->pollEvents(*engine_);
        addGameSounds(engine_->audio());
        engine_->scenes().setAssetsDir(SWISH_SOURCE_ASSETS);
        ASSERT_TRUE(engine_->scenes().loadNow("game")) << engine_->scenes().error();
    }

    // Runs frames up to `until` (exclusive), feeding `script`, and reads the last one back.
    void play(const std::string& script, int64_t until) {
        std::string error;
        ASSERT_TRUE(InputScript::parse(script, "test script", script_, error)) << error;
        ScriptPlayer player(script_);
        FrameRequest req;
        req.dt = 1.0f / 60;
        while (engine_->time().frameCount() < until) {
            ASSERT_TRUE(player.feed(*engine_, engine_->time().frameCount(), req, error)) << error;
            engine_->step(req.dt);
        }
        readBack();
    }
    // The last drawn frame, through the window's read-back and a PNG file: the path
    // --screenshot takes.
    void readBack() {
        std::string error;
        // Through the window's read-back and a PNG file: the path --screenshot takes.
        const std::string shot = (std::filesystem::temp_directory_path() /
                                  ("swish-game-" + std::to_string(::getpid()) + ".png")).string();
        ASSERT_TRUE(window_->saveScreenshot(shot, error)) << error;
        int n = 0;
        unsigned char* data = stbi_load(shot.c_str(), &width_, &height_, &n, 3);
        std::filesystem::remove(shot);
        ASSERT_NE(data, nullptr);
        rgb_.assign(data, data + size_t(width_) * size_t(height_) * 3);
        stbi_image_free(data);
    }

    Rgb at(float x, float y) const {  // screen convention: origin bottom-left
        const int px = std::clamp(int(x), 0, width_ - 1), py = std::clamp(height_ - 1 - int(y), 0, height_ - 1);
        const uint8_t* p = rgb_.data() + (size_t(py) * size_t(width_) + size_t(px)) * 3;
        return {float(p[0]), float(p[1]), float(p[2])};
    }
    Camera& camera() {
        Camera* c = Camera::main(*engine_);
        EXPECT_NE(c, nullptr);
        return *c;
    }

    test::TestEngine engine_;
    InputScript script_;
    std::vector<uint8_t> rgb_;
    int width_ = 0, height_ = 0;
    static Window* window_;
    static std::string openError_;
};
Window* GameFrame::window_ = nullptr;
std::string GameFrame::openError_;

bool ballColoured(Rgb c) { return c.r > 120 && c.r > c.g * 1.25f && c.g > c.b * 1.3f; }

TEST_F(GameFrame, TheRestingBallIsBallColouredWithAnAntiAliasedEdge) {
    play("0 dt 0.0166667\n", 40);
    const SceneObject* ball = engine_->scene().find("FakeBasketBall");
    ASSERT_TRUE(ball && ball->activeInHierarchy()) << "no ball at rest to look at";
    const Camera& cam = camera();
    const Vec3 centre = cam.worldToScreenPoint(ball->position());
    const Rgb mid = at(centre.x, centre.y);
    EXPECT_TRUE(ballColoured(mid)) << "centre (" << mid.r << ", " << mid.g << ", " << mid.b << ")";

    // Across the silhouette on the right, along rows near the centre: a hard edge jumps from
    // the ball to what is behind it in one pixel; a multisampled one steps through blends.
    const float radius = 0.5f * ball->lossyScale().x;
    const float rpx = cam.worldToScreenPoint(ball->position() + cam.object().right() * radius).x - centre.x;
    ASSERT_LT(centre.x + rpx + 5, float(width_));
    int rows = 0, soft = 0;
    for (float dy = -0.6f * rpx; dy <= 0.6f * rpx; dy += 2) {
        const float y = centre.y + dy, edge = centre.x + std::sqrt(rpx * rpx - dy * dy);
        const Rgb inside = at(edge - 5, y), outside = at(edge + 5, y);
        const float contrast = inside.to(outside);
        if (contrast < 60) continue;
        ++rows;
        float biggest = 0;
        for (float x = edge - 5; x < edge + 5; ++x) biggest = std::max(biggest, at(x + 1, y).to(at(x, y)));
        if (biggest < 0.8f * contrast) ++soft;
    }
    ASSERT_GE(rows, 4) << "too little contrast across the edge to judge";
    EXPECT_GE(soft * 2, rows) << soft << " of " << rows << " rows cross the edge through blended pixels";
}

TEST_F(GameFrame, ABallInFlightShadowsTheFloorUnderIt) {
    play("0 dt 0.0166667\n", 40);
    const SceneObject* rest = engine_->scene().find("FakeBasketBall");
    ASSERT_TRUE(rest && rest->activeInHierarchy());
    const Vec3 p = camera().worldToScreenPoint(rest->position());
    // A quick swipe up from the ball, as a player shoots.
    std::ostringstream swipe;
    for (int i = 0; i <= 6; ++i)
        swipe << 40 + i << (i == 0 ? " down " : i == 6 ? " up " : " move ") << p.x << " "
              << p.y + float(height_) * 0.08f * float(i) << "\n";
    play(swipe.str(), 62);

    SceneObject* flying = nullptr;
    for (const auto& o : engine_->scene().objects())
        if (o->compareTag("BasketBall") && o->activeInHierarchy()) flying = o.get();
    ASSERT_NE(flying, nullptr) << "the swipe threw no ball";
    const Vec3 ballPos = flying->position();
    ASSERT_GT(ballPos.y, 1.0f) << "the ball is not in the air";

    // Where the key light's ray through the ball meets the floor: the same pixel with the
    // ball there and, drawn again at once, without it.
    const Vec3 shadow = ballPos - lighting::kToLight * (ballPos.y / lighting::kToLight.y);
    const Vec3 s = camera().worldToScreenPoint(shadow);
    ASSERT_TRUE(s.z > 0 && s.x >= 0 && s.y >= 0 && s.x < float(width_) && s.y < float(height_));
    const float with = at(s.x, s.y).luma();
    flying->setActive(false);
    window_->draw(*engine_);
    readBack();
    const float without = at(s.x, s.y).luma();
    EXPECT_LT(with, without * 0.8f) << "floor under the ball " << with << ", with the ball gone " << without;
}

// A scene drawn at half its pixels a side, stretched over the window: the ball still where it
// is, in its colour, and the window says what it drew at.
TEST_F(GameFrame, ASceneAtHalfScaleIsStretchedOverTheWholeWindow) {
    std::string error;
    std::unique_ptr<Window> half(Window::open({640, 360, "swish half scale", true, 0.5f}, error));
    ASSERT_NE(half, nullptr) << error;
    engine_->setDrawHook([&] { half->draw(*engine_); });
    half->pollEvents(*engine_);
    engine_.step(40);
    EXPECT_EQ(half->sceneScale(), 0.5f);
    const std::string shot = (std::filesystem::temp_directory_path() /
                              ("swish-half-" + std::to_string(::getpid()) + ".png")).string();
    ASSERT_TRUE(half->saveScreenshot(shot, error)) << error;
    int n = 0;
    unsigned char* data = stbi_load(shot.c_str(), &width_, &height_, &n, 3);
    std::filesystem::remove(shot);
    ASSERT_NE(data, nullptr);
    rgb_.assign(data, data + size_t(width_) * size_t(height_) * 3);
    stbi_image_free(data);
    EXPECT_EQ(width_, 640);
    const SceneObject* ball = engine_->scene().find("FakeBasketBall");
    ASSERT_TRUE(ball && ball->activeInHierarchy());
    const Vec3 c = camera().worldToScreenPoint(ball->position());
    // Off the centre too: a stretch that fell short or overshot would move the ball.
    for (const Vec2 d : {Vec2{0, 0}, Vec2{-0.4f, 0.3f}, Vec2{0.4f, -0.3f}}) {
        const float r = 0.5f * ball->lossyScale().x;
        const float rpx = camera().worldToScreenPoint(ball->position() + camera().object().right() * r).x - c.x;
        EXPECT_TRUE(ballColoured(at(c.x + d.x * rpx, c.y + d.y * rpx))) << d.x << ", " << d.y;
    }
    half.reset();
    engine_->setDrawHook([this] { window_->draw(*engine_); });
}

// The renderer's GL objects let go and made again mid-game, as after a lost context: the
// frames after it are the frames of a run that never lost them, to the bit.
TEST_F(GameFrame, GraphicsMadeAgainMidGameDrawTheSameFrames) {
    play("0 dt 0.0166667\n", 40);
    const Vec3 p = camera().worldToScreenPoint(engine_->scene().find("FakeBasketBall")->position());
    std::ostringstream script;
    script << "0 dt 0.0166667\n";
    for (int i = 0; i <= 6; ++i)
        script << 40 + i << (i == 0 ? " down " : i == 6 ? " up " : " move ") << p.x << " "
               << p.y + float(height_) * 0.08f * float(i) << "\n";
    engine_ = test::TestEngine();
    startGame();
    play(script.str(), 70);
    const std::vector<uint8_t> uninterrupted = rgb_;

    engine_ = test::TestEngine();
    startGame();
    play(script.str(), 50);  // the ball in the air, its shadow on the floor
    std::string error;
    ASSERT_TRUE(window_->recreateGraphics(error)) << error;
    play(script.str(), 70);
    ASSERT_EQ(rgb_.size(), uninterrupted.size());
    size_t differ = 0;
    for (size_t i = 0; i < rgb_.size(); ++i) differ += rgb_[i] != uninterrupted[i] ? 1 : 0;
    EXPECT_EQ(differ, 0u) << "of " << rgb_.size() << " channel values";
}

}  // namespace
}  // namespace swish
#endif
