#ifdef SWISH_HAS_WINDOW
// What the renderer keeps from one frame to the next. The arena's walls and roof, kept while the
// view rests and laid back on later frames: a laid frame is the frame drawn whole, and whatever
// the kept picture was drawn from, once changed, draws it again rather than laying back a stale
// one. The shadow map, kept while its casters barely move.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

#include "effects/SlowMotionLights.h"
#include "platform/camera/Camera.h"
#include "platform/frontend/Window.h"
#include "platform/gl/Renderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "support/TestEngine.h"
#include "support/TestWindow.h"

namespace swish {
namespace {

using Backdrop = Renderer::Backdrop;

struct Frame {
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
};

struct Difference {
    int most = 0;       // the largest difference of a channel, in levels
    size_t pixels = 0;  // pixels with a channel more than `tolerance` levels off
};

Difference compare(const Frame& a, const Frame& b, int tolerance) {
    Difference d;
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    if (a.rgb.size() != b.rgb.size()) return {255, a.rgb.size() / 3};
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c])));
        d.most = std::max(d.most, most);
        d.pixels += most > tolerance ? 1 : 0;
    }
    return d;
}

// The window only lends its GL context: the frames are a renderer's of the test's own, which
// says how it drew the backdrop.
class BackdropFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) return;
        window_ = test::openTestWindow({640, 360, "swish backdrop test", false, 1}, openError_).release();
        if (!window_) return;
        renderer_ = new Renderer;
        std::string warning;
        if (!renderer_->init(openError_, warning, true)) delete renderer_, renderer_ = nullptr;
    }
    static void TearDownTestSuite() {
        delete renderer_;
        renderer_ = nullptr;
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: run under xvfb-run";
        ASSERT_NE(window_, nullptr) << openError_;
        ASSERT_NE(renderer_, nullptr) << openError_;
        engine_->setDrawHook([this] { draw(); });
        window_->pollEvents(*engine_);
        ASSERT_EQ(engine_.loadShipped(), "");
        // The game's opening settles; from then on the camera rests on the hoop.
        engine_.step(60);
        ASSERT_EQ(renderer_->drawnBackdrop(), Backdrop::Laid);
    }

    void draw() { renderer_->draw(*engine_, width_, height_, Color{0, 0, 0, 0}); }
    // The same moment drawn again (the game does not step: the ribbon's shimmer holds still).
    Frame drawn(Backdrop expected) {
        draw();
        EXPECT_EQ(renderer_->drawnBackdrop(), expected);
        Frame f;
        EXPECT_TRUE(renderer_->readFrame(f.rgb, f.width, f.height));
        return f;
    }
    // With every GL object made again, so nothing is kept: the walls and roof shaded in full.
    Frame whole() {
        renderer_->releaseResources();
        std::string error;
        EXPECT_TRUE(renderer_->createResources(error)) << error;
        return drawn(Backdrop::Whole);
    }
    Camera& camera() { return *Camera::main(*engine_); }
    // The camera moved by `step` before each of `frames` frames: how many drew the backdrop
    // each way.
    struct Drawn {
        int whole = 0, kept = 0, laid = 0;
    };
    Drawn creep(Vec3 step, int frames) {
        Drawn n;
        SceneObject& cam = camera().object();
        for (int i = 0; i < frames; ++i) {
            cam.setPosition(cam.position() + step);
            draw();
            const Backdrop b = renderer_->drawnBackdrop();
            (b == Backdrop::Whole ? n.whole : b == Backdrop::Kept ? n.kept : n.laid) += 1;
        }
        return n;
    }

    test::TestEngine engine_;
    int width_ = 640, height_ = 360;
    static Window* window_;
    static Renderer* renderer_;
    static std::string openError_;
};
Window* BackdropFrame::window_ = nullptr;
Renderer* BackdropFrame::renderer_ = nullptr;
std::string BackdropFrame::openError_;

// Levels a laid pixel may be off the whole frame's: the kept picture is resolved before it is
// laid, so a pixel where a wall, the roof and a live thing all meet averages a little differently.
constexpr int kTolerance = 2;
// Pixels that may be off by more: the wall is laid in parts, so where it stands on the floor a
// sample exactly on the line can fall to the other side of the depth tie. A stale or missing
// backdrop is off along whole edges and surfaces.
constexpr size_t kStray = 8;

TEST_F(BackdropFrame, ALaidFrameIsTheFrameDrawnWhole) {
    const Frame laid = drawn(Backdrop::Laid);
    const Frame reference = whole();
    const Difference d = compare(laid, reference, kTolerance);
    EXPECT_LE(d.pixels, kStray) << "most " << d.most << " levels off";
}

// A camera punch comes back to the very pose it left: the backdrop kept there is laid again
// at once, and laid right.
TEST_F(BackdropFrame, AViewThatComesBackLaysWhatWasKeptForIt) {
    const Vec3 rest = camera().object().position();
    camera().object().setPosition(rest + Vec3{0, 0.2f, 0});
    drawn(Backdrop::Whole);
    camera().object().setPosition(rest);
    const Frame laid = drawn(Backdrop::Laid);
    EXPECT_LE(compare(laid, whole(), kTolerance).pixels, kStray);
}

// A camera easing to rest creeps by a fraction of a pixel a frame: the kept backdrop is laid
// while the view is within a sixteenth of a pixel of it and kept anew from the crept view past
// that, so what is laid never drifts from what a whole frame would show.
TEST_F(BackdropFrame, ACreepingViewIsLaidAndKeptAgainAsItDrifts) {
    const Drawn n = creep({2e-4f, 0, 0}, 12);  // about a fiftieth of a pixel a frame on the walls
    EXPECT_GE(n.laid, 6);
    EXPECT_GE(n.kept, 1);
    EXPECT_EQ(n.laid + n.kept, 12);
    const Frame last = drawn(Backdrop::Laid);
    EXPECT_LE(compare(last, whole(), kTolerance).pixels, kStray);
}

// The glide's tail, the view moving by less than an eighth of a pixel a frame: its frames lay a
// backdrop kept from a view up to a quarter of a pixel away instead of drawing the walls whole.
// Once the view rests, one further off than a sixteenth of a pixel is kept anew, so what stays on
// the screen is the frame drawn whole.
TEST_F(BackdropFrame, AViewEasingToRestLaysAQuarterPixelOffAndRestsExact) {
    const Drawn n = creep({8e-4f, 0, 0}, 7);  // about a twelfth of a pixel a frame on the walls
    EXPECT_EQ(n.whole, 0);
    EXPECT_GE(n.laid, 4);
    const Frame resting = drawn(Backdrop::Kept);
    const Frame laidAtRest = drawn(Backdrop::Laid);
    const Frame reference = whole();
    for (const Frame* f : {&resting, &laidAtRest}) EXPECT_LE(compare(*f, reference, kTolerance).pixels, kStray);
}

// A caster creeping by less than a quarter of a shadow map texel (26 / 1024 / 4 units here) stays
// where the map drew it; past that the map follows it, and the frame is then the one a map
// drawn whole gives. (A map made again keeps it where the old one had it: GameFrameTest's lost
// context draws the frames of a run that never lost it.)
TEST_F(BackdropFrame, TheShadowMapFollowsACreepingCasterPastAQuarterTexel) {
    SceneObject* board = engine_->scene().find("ScoreboardScreen");
    ASSERT_NE(board, nullptr);
    const int drawnBefore = renderer_->shadowMapDraws();
    draw();
    EXPECT_EQ(renderer_->shadowMapDraws(), drawnBefore) << "drawn again with nothing moved";
    const Vec3 start = board->position();
    for (int nudge = 1; nudge <= 3; ++nudge) {
        board->setPosition(start + Vec3{0.002f * float(nudge), 0, 0});
        draw();
        EXPECT_EQ(renderer_->shadowMapDraws(), drawnBefore) << "drawn again after " << 0.002f * float(nudge) << " units";
    }
    board->setPosition(start + Vec3{0.008f, 0, 0});
    draw();
    EXPECT_EQ(renderer_->shadowMapDraws(), drawnBefore + 1) << "not drawn again after 0.008 units";
    const Frame followed = drawn(Backdrop::Laid);
    EXPECT_LE(compare(followed, whole(), kTolerance).pixels, kStray);
}

struct Change {
    const char* what;
    std::function<void(Engine&, int& width, int& height)> apply;
};

class BackdropChange : public BackdropFrame, public ::testing::WithParamInterface<Change> {};

// Each change the kept picture depends on: the first frame after it draws the walls whole, the
// next keeps them again, and what is laid from then on is the new picture, not the old one.
TEST_P(BackdropChange, DrawsTheBackdropAgain) {
    const Frame before = drawn(Backdrop::Laid);
    GetParam().apply(*engine_, width_, height_);
    drawn(Backdrop::Whole);
    const Frame keeping = drawn(Backdrop::Kept);
    const Frame laid = drawn(Backdrop::Laid);
    const Frame reference = whole();
    for (const Frame* f : {&keeping, &laid}) {
        const Difference d = compare(*f, reference, kTolerance);
        EXPECT_LE(d.pixels, kStray) << (f == &laid ? "laid" : "keeping") << ": most " << d.most << " levels off";
    }
    // Else a stale picture would pass as well.
    if (before.width == reference.width) {
        EXPECT_GT(compare(before, reference, 8).pixels, reference.rgb.size() / 3 / 100);
    }
}

SceneObject& object(Engine& e, const char* name) {
    SceneObject* o = e.scene().find(name);
    EXPECT_NE(o, nullptr) << name;
    return *o;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, BackdropChange,
    ::testing::Values(
        Change{"CameraTurns",
               [](Engine& e, int&, int&) {
                   SceneObject& cam = Camera::main(e)->object();
                   cam.setRotation(cam.rotation() * Quat::euler(0, 4, 0));
               }},
        Change{"CameraMoves",
               [](Engine& e, int&, int&) {
                   SceneObject& cam = Camera::main(e)->object();
                   cam.setPosition(cam.position() + Vec3{0.6f, 0.4f, 0});
               }},
        // Held dimmed: in slow motion the lights ease towards the dimmed level, already there.
        Change{"LightsDim",
               [](Engine& e, int&, int&) {
                   e.time().setTimeScale(0.3f);
                   e.drawing().lightLevel = SlowMotionLights::kDimmed;
               }},
        Change{"RoofLowers",
               [](Engine& e, int&, int&) {
                   SceneObject& roof = object(e, "Roof");
                   roof.setPosition(roof.position() - Vec3{0, 1.5f, 0});
               }},
        // One wall fewer in the backdrop: it is drawn as metal among the live meshes.
        Change{"WallRelooked",
               [](Engine& e, int&, int&) { object(e, "BackWall").getComponent<MeshRenderer>()->look = "metal"; }},
        Change{"FrameSmaller",
               [](Engine&, int& width, int& height) {
                   width = 480;
                   height = 270;
               }}),
    [](const ::testing::TestParamInfo<Change>& p) { return std::string(p.param.what); });

}  // namespace
}  // namespace swish
#endif
