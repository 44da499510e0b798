#ifdef SWISH_HAS_WINDOW
#include <gtest/gtest.h>


#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

#include "platform/camera/Camera.h"
#include "platform/frontend/Window.h"
#include "platform/gl/Lighting.h"
#include "platform/math/Mathf.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Widgets.h"
#include "support/TestEngine.h"
#include "support/TestWindow.h"

namespace swish {
namespace {

struct Rgb {
    int r, g, b;
};
Rgb rgbOf(Color c) { return {int(std::lround(c.r * 255)), int(std::lround(c.g * 255)), int(std::lround(c.b * 255))}; }
Color mix(Color a, Color b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1}; }

// A decoded screenshot, addressed like the screen: origin bottom-left, y up.
struct Png {
    int width = 0, height = 0;
    std::unique_ptr<unsigned char, decltype(&stbi_image_free)> data{nullptr, stbi_image_free};
    bool load(const std::string& path) {
        int n = 0;
        data.reset(stbi_load(path.c_str(), &width, &height, &n, 3));
        return data != nullptr;
    }
    Rgb at(float x, float y) const {
        int px = std::clamp(int(x), 0, width - 1), py = std::clamp(height - 1 - int(y), 0, height - 1);
        const unsigned char* p = data.get() + (size_t(py) * size_t(width) + size_t(px)) * 3;
        return {p[0], p[1], p[2]};
    }
};

// Pixels where `drawn` differs from `whole` (a redraw in part against one drawn whole) and
// where it differs from `before` (the change showed at all). Same-sized pictures.
struct Differing {
    size_t fromWhole = 0, fromBefore = 0;
};
Differing differing(const Png& drawn, const Png& whole, const Png& before) {
    Differing d;
    const size_t bytes = size_t(drawn.width) * size_t(drawn.height) * 3;
    for (size_t i = 0; i < bytes; i += 3) {
        d.fromWhole += std::memcmp(drawn.data.get() + i, whole.data.get() + i, 3) != 0;
        d.fromBefore += std::memcmp(drawn.data.get() + i, before.data.get() + i, 3) != 0;
    }
    return d;
}

::testing::AssertionResult near(Rgb got, Rgb want, int tolerance, const char* what) {
    if (std::abs(got.r - want.r) <= tolerance && std::abs(got.g - want.g) <= tolerance &&
        std::abs(got.b - want.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << ": got (" << got.r << ", " << got.g << ", " << got.b
                                         << "), want (" << want.r << ", " << want.g << ", " << want.b << ")";
}

// A canvas at the root, drawn in `sortOrder` among canvases.
SceneObject& uiCanvas(Engine& e, int sortOrder = 0) {
    SceneObject& canvas = e.scene().create("Canvas");
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>().sortOrder = sortOrder;
    return canvas;
}

SceneObject& uiRect(Engine& e, const char* name, SceneObject& parent, Rect canvasRect) {
    SceneObject& o = e.scene().create(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.setAnchorMin({0, 0});
    rt.setAnchorMax({0, 0});
    rt.setPivot({0, 0});
    rt.setSizeDelta({canvasRect.width, canvasRect.height});
    rt.setAnchoredPosition({canvasRect.x, canvasRect.y});
    return o;
}

const Color kSky{0.1f, 0.2f, 0.3f, 1};
const Color kRed{0.9f, 0.15f, 0.1f, 1};
const Color kBlue{0.1f, 0.3f, 0.95f, 1};
const Color kGreen{0.1f, 0.8f, 0.2f, 1};
const Color kYellow{1, 0.9f, 0.1f, 1};
const Color kOrange{1, 0.5f, 0, 1};

// One window for the whole suite: opening a GL context is the slow part.
class WindowFrame : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) return;
        window_ = test::openTestWindow({640, 360, "swish window test", true, 1}, openError_).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "DISPLAY is not set: run under xvfb-run";
        ASSERT_NE(window_, nullptr) << openError_;
        engine_.engine->setDrawHook([this] { window_->draw(*engine_); });
        window_->pollEvents(*engine_);  // the screen follows the framebuffer
    }
    void TearDown() override {
        if (!shot_.empty()) std::filesystem::remove(shot_);
    }

    // Steps one frame (the draw hook draws it) and reads the frame back through a PNG file.
    Png frame(const char* name) {
        engine_.step();
        shot_ = (std::filesystem::temp_directory_path() /
                 ("swish-" + std::string(name) + "-" + std::to_string(::getpid()) + ".png")).string();
        std::string error;
        EXPECT_TRUE(window_->saveScreenshot(shot_, error)) << error;
        Png png;
        EXPECT_TRUE(png.load(shot_)) << shot_;
        return png;
    }

    // A camera 5 units behind the origin looking along +z, a red cube at the origin, and a
    // smaller blue cube up and to the right.
    Camera& buildWorld() {
        Engine& e = *engine_;
        SceneObject& camObj = e.scene().create("Camera");
        camObj.setPosition({0, 0, -5});
        auto& cam = camObj.addComponent<Camera>();
        cam.background = kSky;
        e.scene().create("Cube").addComponent<MeshRenderer>().color = kRed;
        SceneObject& side = e.scene().create("Side");
        side.setPosition({1.6f, 0.9f, 0});
        side.setLocalScale({0.5f, 0.5f, 0.5f});
        side.addComponent<MeshRenderer>().color = kBlue;
        return cam;
    }

    test::TestEngine engine_;
    std::string shot_;
    static Window* window_;
    static std::string openError_;
};
Window* WindowFrame::window_ = nullptr;
std::string WindowFrame::openError_;

TEST_F(WindowFrame, DrawsLitMeshesParticlesAndUiInHierarchyOrder) {
    Engine& e = *engine_;
    Camera& cam = buildWorld();
    SceneObject& sparks = e.scene().create("Sparks");
    sparks.setPosition({-1.6f, 0.9f, -1});
    auto& ps = sparks.addComponent<ParticleSystem>();
    ps.color = kYellow;
    ps.count = 50;
    ps.speed = 0;  // all at the emitter: a solid square
    ps.duration = 1000;
    ps.play();

    // Canvas units are a third of a pixel on a 640 x 360 screen.
    SceneObject& canvas = uiCanvas(e);
    uiRect(e, "Panel", canvas, {100, 100, 300, 200}).addComponent<Image>().color = kGreen;
    SceneObject& veil = uiRect(e, "Veil", canvas, {250, 150, 300, 200});  // later sibling: on top
    veil.addComponent<Image>().color = Color::white();
    veil.addComponent<CanvasGroup>().alpha = 0.5f;
    SceneObject& hidden = uiRect(e, "Hidden", canvas, {860, 440, 200, 200});  // over the screen centre
    hidden.addComponent<Image>().color = {1, 0, 1, 1};
    hidden.setActive(false);
    SceneObject& diamond = uiRect(e, "Diamond", canvas, {0, 0, 240, 240});
    diamond.getComponent<RectTransform>()->setPivot({0.5f, 0.5f});
    diamond.getComponent<RectTransform>()->setAnchoredPosition({1600, 300});
    diamond.setLocalEulerAngles({0, 0, 45});
    diamond.addComponent<Image>().color = kOrange;
    SceneObject& label = uiRect(e, "Label", canvas, {1300, 800, 500, 200});
    auto& text = label.addComponent<Text>();
    text.setText("SWISH");
    text.fontSize = 150;
    text.color = Color::white();

    const Png png = frame("scene");
    ASSERT_TRUE(png.data);
    const Vec2 fb = window_->framebufferSize();
    ASSERT_EQ(png.width, int(fb.x));
    ASSERT_EQ(png.height, int(fb.y));
    const Vec2 mid{fb.x / 2, fb.y / 2};
    const float px = fb.x / 1920;  // pixels per canvas unit
    const Vec3 front{0, 0, -1};   // the faces the camera sees

    const Vec3 eye = cam.object().position();
    const Vec3 cubeFace{0, 0, -0.5f};
    EXPECT_TRUE(near(png.at(mid.x, mid.y),
                     rgbOf(lighting::lit(kRed, front, (eye - cubeFace).normalized(), distance(eye, cubeFace))), 3,
                     "cube at the centre"));
    // Where the camera's own projection (the one touches go through) puts the blue cube.
    const Vec3 blueFace{1.6f, 0.9f, -0.25f};
    Vec3 blue = cam.worldToScreenPoint(blueFace);
    EXPECT_GT(blue.x, mid.x);
    EXPECT_GT(blue.y, mid.y);
    EXPECT_TRUE(near(png.at(blue.x, blue.y),
                     rgbOf(lighting::lit(kBlue, front, (eye - blueFace).normalized(), distance(eye, blueFace))), 3,
                     "blue cube"));
    // Fifty glowing sparks on one spot add up to white-hot, far brighter than the cube behind.
    Vec3 spark = cam.worldToScreenPoint(sparks.position());
    EXPECT_TRUE(near(png.at(spark.x, spark.y), {255, 255, 255}, 12, "particles"));

    EXPECT_TRUE(near(png.at(120 * px, 120 * px), rgbOf(kGreen), 2, "panel"));
    EXPECT_TRUE(near(png.at(350 * px, 250 * px), rgbOf(mix(kGreen, Color::white(), 0.5f)), 3, "veil over panel"));
    EXPECT_TRUE(near(png.at(500 * px, 320 * px), rgbOf(mix(kSky, Color::white(), 0.5f)), 3, "veil over sky"));

    // A square turned 45 degrees: its corners reach out along the axes and its sides cut
    // across where the unturned square's corners were.
    EXPECT_TRUE(near(png.at(1600 * px, 300 * px), rgbOf(kOrange), 2, "diamond centre"));
    EXPECT_TRUE(near(png.at(1600 * px + 50, 300 * px), rgbOf(kOrange), 2, "diamond tip"));
    EXPECT_TRUE(near(png.at(1600 * px + 35, 300 * px + 35), rgbOf(kSky), 1, "beside the diamond"));

    for (Vec2 corner : {Vec2{3, 3}, Vec2{fb.x - 3, 3}, Vec2{3, fb.y - 3}, Vec2{fb.x - 3, fb.y - 3}})
        EXPECT_TRUE(near(png.at(corner.x, corner.y), rgbOf(kSky), 1, "background"));

    // The label: white glyphs centred in its rectangle, with sky between them.
    int white = 0, sky = 0;
    float left = 1e9f, right = -1e9f;
    for (float y = 800 * px; y < 1000 * px; ++y)
        for (float x = 1300 * px; x < 1800 * px; ++x) {
            Rgb c = png.at(x, y);
            if (near(c, {255, 255, 255}, 10, "")) {
                ++white;
                left = std::min(left, x);
                right = std::max(right, x);
            } else if (near(c, rgbOf(kSky), 1, "")) {
                ++sky;
            }
        }
    EXPECT_GT(white, 300);
    EXPECT_GT(sky, white);
    EXPECT_NEAR((left + right) / 2, 1550 * px, 6);
}

TEST_F(WindowFrame, FadeCoverAtFullAlphaPaintsTheWholeFrame) {
    Engine& e = *engine_;
    buildWorld();
    SceneObject& canvas = uiCanvas(e, 100);
    uiRect(e, "Panel", canvas, {0, 0, 1920, 1080}).addComponent<Image>().color = kGreen;

    std::string loaded;
    e.ui().setSceneLoader([&](const std::string& name) { loaded = name; });
    const Color cover{0.95f, 0.55f, 0.05f, 1};
    e.ui().fadeToScene("next", cover, 0);  // at once
    const Png png = frame("cover");
    ASSERT_TRUE(png.data);
    ASSERT_EQ(e.ui().fadeCover().a, 1.0f) << "the frame was not drawn fully covered";
    EXPECT_EQ(loaded, "next");

    int off = 0;
    for (int y = 0; y < png.height; ++y)
        for (int x = 0; x < png.width; ++x)
            if (!near(png.at(float(x), float(y)), rgbOf(cover), 1, "")) ++off;
    EXPECT_EQ(off, 0) << "pixels not in the cover colour";
}

// The window keeps its UI as a layer of its own, drawn again only when it draws differently:
// a frame must still show the scene as it is now under an unchanged veil, and a veil whose
// colour or place changed as it is now, nothing left where it was.
TEST_F(WindowFrame, TheUiFollowsItsOwnChangesAndTheSceneUnderIt) {
    Engine& e = *engine_;
    Camera& cam = buildWorld();
    SceneObject& canvas = uiCanvas(e);
    SceneObject& veil = uiRect(e, "Veil", canvas, {760, 340, 400, 400});  // over the screen centre
    Image& image = veil.addComponent<Image>();
    image.color = Color::white();
    veil.addComponent<CanvasGroup>().alpha = 0.5f;
    const Vec2 fb = window_->framebufferSize(), mid{fb.x / 2, fb.y / 2};
    const float px = fb.x / 1920;
    const Vec3 eye = cam.object().position(), face{0, 0, -0.5f};
    const Color red = lighting::lit(kRed, {0, 0, -1}, (eye - face).normalized(), distance(eye, face));

    const Png first = frame("ui-first");
    EXPECT_TRUE(near(first.at(mid.x, mid.y), rgbOf(mix(red, Color::white(), 0.5f)), 3, "veil over the cube"));
    e.scene().find("Cube")->setPosition({0, 30, 0});  // out of view
    const Png moved = frame("ui-scene-moved");
    EXPECT_TRUE(near(moved.at(mid.x, mid.y), rgbOf(mix(kSky, Color::white(), 0.5f)), 3, "veil over the sky"));
    image.color = kGreen;
    const Png green = frame("ui-green");
    EXPECT_TRUE(near(green.at(mid.x, mid.y), rgbOf(mix(kSky, kGreen, 0.5f)), 3, "green veil"));
    image.color = Color::white();
    const Png back = frame("ui-back");
    ASSERT_TRUE(moved.data && back.data);
    EXPECT_EQ(std::memcmp(moved.data.get(), back.data.get(), size_t(back.width) * size_t(back.height) * 3), 0)
        << "the same UI over the same scene drew differently";
    veil.getComponent<RectTransform>()->setAnchoredPosition({100, 100});
    const Png away = frame("ui-away");
    EXPECT_TRUE(near(away.at(mid.x, mid.y), rgbOf(kSky), 1, "where the veil was"));
    EXPECT_TRUE(near(away.at(300 * px, 300 * px), rgbOf(mix(kSky, Color::white(), 0.5f)), 3, "where it is"));
}

// What changed in the UI (a clock's digits, a bar filling) is drawn again into its layer only
// where it was and is: the layer must come out as one drawn whole, under and over what stayed.
TEST_F(WindowFrame, AUiLayerDrawnAgainInPartIsTheLayerDrawnWhole) {
    Engine& e = *engine_;
    buildWorld();
    SceneObject& canvas = uiCanvas(e);
    Image& panel = uiRect(e, "Panel", canvas, {500, 300, 900, 500}).addComponent<Image>();
    panel.color = {0.02f, 0.03f, 0.08f, 0.7f};
    panel.cornerRadius = 40;
    panel.shadow = 30;
    Image& bar = uiRect(e, "Bar", canvas, {560, 360, 780, 60}).addComponent<Image>();
    bar.color = kOrange;
    bar.cornerRadius = 30;
    bar.filled = true;
    bar.setFillAmount(0.3f);
    Text& clock = uiRect(e, "Clock", canvas, {560, 450, 780, 300}).addComponent<Text>();
    clock.setText("00:45");
    clock.fontSize = 200;
    clock.font = "display";
    clock.outline = 12;
    SceneObject& veil = uiRect(e, "Veil", canvas, {1100, 200, 500, 700});  // over part of each
    veil.addComponent<Image>().color = Color::white();
    veil.addComponent<CanvasGroup>().alpha = 0.3f;

    // Each change on its own, so what one leaves to clear is not inside the other's pixels.
    const std::function<void()> changes[] = {[&] { bar.setFillAmount(0.2f); },  // shrinks: where it was is cleared
                                             [&] { clock.setText("00:44"); }};
    for (const auto& change : changes) {
        const Png before = frame("ui-before");
        change();
        const Png part = frame("ui-part");
        std::string error;
        ASSERT_TRUE(window_->recreateGraphics(error)) << error;  // a new layer, drawn whole
        const Png whole = frame("ui-whole");
        ASSERT_TRUE(before.data && part.data && whole.data);
        const auto [differ, changed] = differing(part, whole, before);
        EXPECT_EQ(differ, 0u) << "pixels where the layer drawn in part differs from the layer drawn whole";
        EXPECT_GT(changed, 100u) << "the change did not show in the picture";
    }
}

// An outlined label draws as its glyphs stamped in the outline colour around their place (a
// drop shadow at half strength, then rings of stamps at most 2.5 pixels apart), the glyphs
// over them: the same label drawn here from plain labels at those offsets must match it, over
// a panel and the sky alike, for outlines of one ring to four and a label half faded.
TEST_F(WindowFrame, AnOutlinedLabelLooksAsItsGlyphsStampedAroundIt) {
    Engine& e = *engine_;
    buildWorld();
    SceneObject& canvas = uiCanvas(e);
    uiRect(e, "Panel", canvas, {0, 300, 1100, 500}).addComponent<Image>().color = kGreen;
    const Rect box{150, 350, 1600, 400};
    const Color fill{1, 0.9f, 0.6f, 1}, outlineColor{0.2f, 0.02f, 0.3f, 0.85f};
    const float px = window_->framebufferSize().x / 1920;  // pixels per canvas unit
    struct Case {
        float outline, alpha;
        const char* font;
    };
    for (const Case& c : {Case{6, 1, "display"}, Case{14, 1, "text"}, Case{24, 0.6f, "display"}, Case{40, 1, "text"}}) {
        SCOPED_TRACE(c.outline);
        auto label = [&](SceneObject& parent, Vec2 d, Color colour, float outline) {
            SceneObject& o = uiRect(e, "Label", parent, {box.x + d.x, box.y + d.y, box.width, box.height});
            auto& t = o.addComponent<Text>();
            t.setText("Swish 8!");
            t.font = c.font;
            t.fontSize = 260;
            t.color = colour;
            t.outline = outline;
            t.outlineColor = outlineColor;
        };
        SceneObject& one = e.scene().create("Outlined", &canvas);
        one.addComponent<RectTransform>();
        one.addComponent<CanvasGroup>().alpha = c.alpha;
        label(one, {0, 0}, fill, c.outline);
        const Png outlined = frame("outlined");
        one.setActive(false);

        SceneObject& stamped = e.scene().create("Stamped", &canvas);
        stamped.addComponent<RectTransform>();
        stamped.addComponent<CanvasGroup>().alpha = c.alpha;
        const float o = c.outline, opx = o * px;
        label(stamped, {o * 0.3f, -o * 0.9f}, {outlineColor.r, outlineColor.g, outlineColor.b, outlineColor.a * 0.5f}, 0);
        const int rings = std::clamp(int(std::ceil(opx / 2.5f)), 1, 4);
        for (int k = 1; k <= rings; ++k) {
            const float ring = float(k) / float(rings);
            const int stamps = std::clamp(int(std::ceil(2 * mathf::kPi * opx * ring / 2.5f)), 6, 24);
            for (int i = 0; i < stamps; ++i) {
                const float a = 2 * mathf::kPi * float(i) / float(stamps) + ring * 0.4f;
                label(stamped, {std::cos(a) * o * ring, std::sin(a) * o * ring}, outlineColor, 0);
            }
        }
        label(stamped, {0, 0}, fill, 0);
        const Png reference = frame("stamped");
        stamped.setActive(false);
        ASSERT_TRUE(outlined.data && reference.data);

        // Each stamp blended on its own rounds to a level; a few levels apart at most, where
        // a missing ring, a stamp turned the wrong way or the shadow's strength is far off.
        int worst = 0, darkened = 0;
        long long off = 0;
        for (int y = 0; y < outlined.height; ++y)
            for (int x = 0; x < outlined.width; ++x) {
                const Rgb a = outlined.at(float(x), float(y)), b = reference.at(float(x), float(y));
                const int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                worst = std::max(worst, d);
                off += d > 2;
                const Rgb sky = rgbOf(kSky);
                darkened += a.g + 40 < sky.g && x > 1100 * px;  // the outline over the sky, beside the panel
            }
        EXPECT_LE(worst, 16);
        EXPECT_LT(off, 60) << "pixels more than two levels apart";
        EXPECT_GT(darkened, 200) << "no outline drawn";
    }
}

// The shadow map is drawn again only where moved casters were and are: what it leaves must be
// the map drawn whole, the old shadow gone and the casters still standing there redrawn.
TEST_F(WindowFrame, AMovedCasterShadowsAsAMapDrawnWhole) {
    Engine& e = *engine_;
    buildWorld();
    e.drawing().addLook("ground", {.castsShadow = false});
    SceneObject& ground = e.scene().create("Ground");
    ground.setPosition({0, -1.2f, 2});
    ground.setLocalScale({20, 0.2f, 20});
    ground.addComponent<MeshRenderer>().look = "ground";
    SceneObject& mover = e.scene().create("Mover");
    mover.setPosition({0.9f, -0.3f, 0.6f});  // its shadow meets the red cube's
    mover.setLocalScale({0.6f, 0.6f, 0.6f});
    mover.addComponent<MeshRenderer>().color = kYellow;
    const Png before = frame("caster-before");
    mover.setPosition({-1.4f, -0.5f, 0.2f});
    const Png moved = frame("caster-moved");
    std::string error;
    ASSERT_TRUE(window_->recreateGraphics(error)) << error;  // the next map is drawn whole
    const Png whole = frame("caster-whole");
    ASSERT_TRUE(before.data && moved.data && whole.data);
    ASSERT_EQ(moved.width, whole.width);
    const auto [differ, changed] = differing(moved, whole, before);
    EXPECT_EQ(differ, 0u) << "pixels where the map drawn in part differs from the map drawn whole";
    EXPECT_GT(changed, 1000u) << "the caster did not move in the picture";
}

// F11's path: full screen fills the monitor (Xvfb's screen here), and leaving it gives the
// window back its size.
TEST_F(WindowFrame, FullScreenFillsTheMonitorAndComesBackToTheWindow) {
    const Vec2 before = window_->framebufferSize();
    auto settle = [&](Vec2 want) {
        for (int i = 0; i < 100 && !(window_->framebufferSize() == want); ++i) {
            window_->pollEvents(*engine_);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return window_->framebufferSize();
    };
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    ASSERT_NE(monitor, nullptr);
    const GLFWvidmode* mode = glfwGetVideoMode(monitor);
    window_->setFullScreen(true);
    EXPECT_TRUE(window_->fullScreen());
    EXPECT_EQ(settle({float(mode->width), float(mode->height)}), (Vec2{float(mode->width), float(mode->height)}));
    window_->setFullScreen(false);
    EXPECT_FALSE(window_->fullScreen());
    EXPECT_EQ(settle(before), before);
}

// Runs after the suite above has closed its window, so GLFW starts afresh.
TEST(WindowOpen, WithoutADisplayFailsAndSaysSo) {
    const char* display = std::getenv("DISPLAY");
    std::string saved = display ? display : "";
    ::unsetenv("DISPLAY");
    std::string error;
    auto w = Window::open({320, 240, "no display"}, error);
    if (!saved.empty()) ::setenv("DISPLAY", saved.c_str(), 1);
    EXPECT_EQ(w, nullptr);
    EXPECT_NE(error.find("display"), std::string::npos) << error;
}

// The game reads no typed text: opening a window spares libX11 the locale's compose table,
// unless the player names one. Without a display, so that no window is opened.
TEST(WindowOpen, LeavesTheComposeTableOutUnlessOneIsNamed) {
    const char* display = std::getenv("DISPLAY");
    const std::string savedDisplay = display ? display : "";
    const char* compose = std::getenv("XCOMPOSEFILE");
    const std::string savedCompose = compose ? compose : "";
    ::unsetenv("DISPLAY");
    for (auto [named, after] : {std::pair<const char*, const char*>{nullptr, "/dev/null"},
                                {"/home/player/.XCompose", "/home/player/.XCompose"}}) {
        if (named) ::setenv("XCOMPOSEFILE", named, 1);
        else ::unsetenv("XCOMPOSEFILE");
        std::string error;
        EXPECT_EQ(Window::open({320, 240, "no display"}, error), nullptr);
        const char* now = std::getenv("XCOMPOSEFILE");
        EXPECT_STREQ(now ? now : "(unset)", after) << (named ? named : "(unset)");
    }
    if (savedCompose.empty()) ::unsetenv("XCOMPOSEFILE");
    else ::setenv("XCOMPOSEFILE", savedCompose.c_str(), 1);
    if (!savedDisplay.empty()) ::setenv("DISPLAY", savedDisplay.c_str(), 1);
}

}  // namespace
}  // namespace swish
#endif
