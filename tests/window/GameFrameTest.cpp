#ifdef SWISH_HAS_WINDOW
// The authored game scene in a real window, driven by an input script, read back as the
// player would see it: the resting ball, its anti-aliased silhouette, and the shadow a ball in
// flight throws on the floor.
#include <gtest/gtest.h>


#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>

#include <stb/stb_image.h>  // the implementation is in FrameTest.cpp

#include <filesystem>
#include <functional>

#include "app/InputScript.h"
#include "game/Sounds.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/Camera.h"
#include "platform/frontend/Window.h"
#include "platform/gl/GlFunctions.h"
#include "platform/gl/Lighting.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "support/TestEngine.h"
#include "support/TestWindow.h"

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
        window_ = test::openTestWindow({640, 360, "swish game frame test", true, 1}, openError_).release();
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
        ASSERT_EQ(engine_.loadShipped(), "");
    }

    // Runs frames up to `until` (exclusive), feeding `script`, and reads the last one back.
    void play(const std::string& script, int64_t until) {
        std::string error;
        ASSERT_TRUE(InputScript::parse(script, "test script", script_, error)) << error;
        ScriptPlayer player(script_);
        FrameRequest req;
        req.dt = frameTime_;
        while (engine_->time().frameCount() < until) {
            ASSERT_TRUE(player.feed(*engine_, engine_->time().frameCount(), req, error)) << error;
            engine_->step(req.dt);
            if (engine_->time().frameCount() == 1) expectNoGlErrors();
            if (onFrame_) onFrame_();
        }
        readBack();
    }
    // Everything the GL has flagged since the context was made or last asked (the first frame
    // binds every program and texture the game draws with).
    static void expectNoGlErrors() {
        std::string codes;
        for (int i = 0; i < 16; ++i) {
            const GLenum e = gl::GetError();
            if (e == GL_NO_ERROR) break;
            codes += " 0x" + (std::ostringstream() << std::hex << e).str();
        }
        EXPECT_EQ(codes, "") << "GL errors after the first frame";
    }
    // The last drawn frame, through the window's read-back and a PNG file: the path
    // --screenshot takes.
    void readBack() { readBack(*window_); }
    void readBack(Window& from) {
        std::string error;
        // Through the window's read-back and a PNG file: the path --screenshot takes.
        const std::string shot = (std::filesystem::temp_directory_path() /
                                  ("swish-game-" + std::to_string(::getpid()) + ".png")).string();
        ASSERT_TRUE(from.saveScreenshot(shot, error)) << error;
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
    float frameTime_ = 1.0f / 60;
    std::function<void()> onFrame_;  // after each frame play() runs
    InputScript script_;
    std::vector<uint8_t> rgb_;
    int width_ = 0, height_ = 0;
    static Window* window_;
    static std::string openError_;
};
Window* GameFrame::window_ = nullptr;
std::string GameFrame::openError_;

bool ballColoured(Rgb c) { return c.r > 120 && c.r > c.g * 1.25f && c.g > c.b * 1.3f; }
// Stricter: the ball's orange leather and not the maple floor behind it.
bool leatherColoured(Rgb c) { return c.r > 90 && c.r > c.g * 1.4f && c.g > c.b * 2.2f; }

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

// A shot as the player sees it, frame by frame at a steady frame rate: the ball's blob on the
// screen moves on every frame of its flight, by much the same distance each time, however the
// frames fall between the physics steps.
class GameFlight : public GameFrame, public ::testing::WithParamInterface<int> {};

TEST_P(GameFlight, TheBallMovesOnEveryFrameOfItsFlight) {
    const int hz = GetParam();
    frameTime_ = 1.0f / float(hz);
    const int64_t restFrames = hz * 2 / 3;
    play("0 dt " + std::to_string(frameTime_) + "\n", restFrames);
    const SceneObject* rest = engine_->scene().find("FakeBasketBall");
    ASSERT_TRUE(rest && rest->activeInHierarchy());
    const Vec3 p = camera().worldToScreenPoint(rest->position());
    // The same quick swipe up from the ball in a tenth of a second at any rate.
    std::ostringstream swipe;
    const int per = hz / 60;
    for (int i = 0; i <= 6; ++i)
        swipe << restFrames + i * per << (i == 0 ? " down " : i == 6 ? " up " : " move ") << p.x << " "
              << p.y + float(height_) * 0.08f * float(i) << "\n";
    const int64_t released = restFrames + 6 * per;
    const int64_t until = released + int64_t(0.35f * float(hz));

    // Where the ball is drawn: the centre of its colour near where the physics has it.
    std::vector<Vec2> centres;
    std::string lost;
    onFrame_ = [&] {
        if (engine_->time().frameCount() <= released) return;
        const SceneObject* flying = nullptr;
        for (const auto& o : engine_->scene().objects())
            if (o->compareTag("BasketBall") && o->activeInHierarchy()) flying = o.get();
        if (!flying) return;
        readBack();
        const Camera& cam = camera();
        const Vec3 c = cam.worldToScreenPoint(flying->position());
        // The ball is drawn at most a step behind the physics: a tenth of its size or so.
        const float reach =
            cam.worldToScreenPoint(flying->position() + cam.object().right() * (0.5f * flying->lossyScale().x + 0.25f)).x -
            c.x;
        double sx = 0, sy = 0;
        int n = 0;
        for (float y = std::floor(c.y - reach); y <= c.y + reach; ++y)
            for (float x = std::floor(c.x - reach); x <= c.x + reach; ++x)
                if ((x - c.x) * (x - c.x) + (y - c.y) * (y - c.y) <= reach * reach && x >= 0 && y >= 0 &&
                    x < float(width_) && y < float(height_) && leatherColoured(at(x, y))) {
                    sx += x;
                    sy += y;
                    ++n;
                }
        if (n < 20) {
            lost += " " + std::to_string(engine_->time().frameCount());
            return;
        }
        centres.push_back({float(sx / n), float(sy / n)});
    };
    play(swipe.str(), until);
    onFrame_ = nullptr;
    ASSERT_TRUE(lost.empty()) << "no ball drawn near the flying ball on frames" << lost;
    ASSERT_GT(centres.size(), size_t(hz / 5)) << "the swipe threw no ball";

    // From its first move on (the first one sets off from rest, part of a step).
    std::vector<float> steps;
    for (size_t i = 1; i < centres.size(); ++i) {
        const float d = std::hypot(centres[i].x - centres[i - 1].x, centres[i].y - centres[i - 1].y);
        if (steps.empty() && d < 0.5f && i + 1 < centres.size()) continue;
        steps.push_back(d);
    }
    // The ball slows on the screen as it flies away, so each frame is held against the median
    // of the frames within a twentieth of a second either side.
    steps.erase(steps.begin());
    const int span = hz / 20;
    ASSERT_GT(steps.size(), size_t(4 * span));
    std::string still, leaps, all;
    for (size_t i = 0; i < steps.size(); ++i) {
        const size_t from = i >= size_t(span) ? i - size_t(span) : 0, to = std::min(steps.size(), i + size_t(span) + 1);
        std::vector<float> near(steps.begin() + std::ptrdiff_t(from), steps.begin() + std::ptrdiff_t(to));
        std::nth_element(near.begin(), near.begin() + std::ptrdiff_t(near.size() / 2), near.end());
        const float median = near[near.size() / 2];
        if (!(steps[i] > 0.25f * median && median > 0.5f)) still += " " + std::to_string(i);
        if (steps[i] > 2 * median) leaps += " " + std::to_string(i);
        all += " " + std::to_string(steps[i]);
    }
    EXPECT_EQ(still, "") << "frames of the flight without motion; pixels a frame:" << all;
    EXPECT_EQ(leaps, "") << "frames of the flight leaping; pixels a frame:" << all;
}

INSTANTIATE_TEST_SUITE_P(Rates, GameFlight, ::testing::Values(60, 120),
                         [](const auto& i) { return "At" + std::to_string(i.param) + "Hz"; });

// A scene drawn at half its pixels a side, stretched over the window: the ball still where it
// is, in its colour, and the window says what it drew at.
TEST_F(GameFrame, ASceneAtHalfScaleIsStretchedOverTheWholeWindow) {
    std::string error;
    std::unique_ptr<Window> half = test::openTestWindow({640, 360, "swish half scale", true, 0.5f}, error);
    ASSERT_NE(half, nullptr) << error;
    engine_->setDrawHook([&] { half->draw(*engine_); });
    half->pollEvents(*engine_);
    engine_.step(40);
    EXPECT_EQ(half->sceneScale(), 0.5f);
    readBack(*half);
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
    // Every frame at the fixture's frame time: a script's dt line would hold only for the
    // first of the two runs the interrupted game is played in.
    play("", 40);
    const Vec3 p = camera().worldToScreenPoint(engine_->scene().find("FakeBasketBall")->position());
    std::ostringstream script;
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
