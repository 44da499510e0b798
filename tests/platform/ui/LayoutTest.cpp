#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "support/NoRefs.h"
#include <gtest/gtest.h>

#include <functional>

#include "UiTestSupport.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiSystem.h"

using namespace swish;
using namespace swish::test;

namespace {

struct Screen {
    const char* name;
    Vec2 pixels;
    Vec2 canvas;  // expected canvas size in canvas units
};
// Landscape at the reference aspect; portrait, where the shorter side is still the reference's
// shorter side, so the canvas is the reference turned; a wider screen; and a square one.
const Screen kScreens[] = {
    {"landscape 1280x720", {1280, 720}, {1920, 1080}},
    {"portrait 720x1280", {720, 1280}, {1080, 1920}},
    {"wide 2400x1080", {2400, 1080}, {2400, 1080}},
    {"square 900x900", {900, 900}, {1080, 1080}},
};

struct LayoutCase {
    const char* name;
    Rig rig;
    bool inPanel;  // child of a centred 800 x 600 panel rather than of the canvas
    std::function<Rect(float W, float H)> expect;
};

const LayoutCase kLayouts[] = {
    {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}}, false,
     [](float W, float H) { return Rect{W / 2 - 100, H / 2 - 50, 200, 100}; }},
    {"bottom-left corner", {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {10, 20}}, false,
     [](float, float) { return Rect{10, 20, 100, 50}; }},
    {"top-right corner", {{1, 1}, {1, 1}, {1, 1}, {300, 80}, {-10, -10}}, false,
     [](float W, float H) { return Rect{W - 310, H - 90, 300, 80}; }},
    {"stretched with a margin", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -40}, {0, 0}}, false,
     [](float W, float H) { return Rect{20, 20, W - 40, H - 40}; }},
    {"bottom bar", {{0, 0}, {1, 0}, {0.5f, 0}, {0, 120}, {0, 0}}, false,
     [](float W, float) { return Rect{0, 0, W, 120}; }},
    {"offset pivot", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.25f, 1}, {200, 100}, {30, -40}}, false,
     [](float W, float H) { return Rect{W / 2 + 30 - 50, H / 2 - 40 - 100, 200, 100}; }},
    {"top-left of a panel", {{0, 1}, {0, 1}, {0, 1}, {100, 50}, {20, -20}}, true,
     [](float W, float H) { return Rect{W / 2 - 400 + 20, H / 2 + 300 - 20 - 50, 100, 50}; }},
    {"stretched across a panel", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {-100, 0}, {0, 0}}, true,
     [](float W, float H) { return Rect{W / 2 - 350, H / 2 - 300, 700, 600}; }},
};

}  // namespace

TEST(Layout, RectanglesResolveOnLandscapeAndPortraitScreens) {
    for (const Screen& s : kScreens) {
        for (const LayoutCase& c : kLayouts) {
            TestEngine te;
            te->setScreenSize(s.pixels);
            SceneObject& canvas = makeCanvas(*te);
            EXPECT_NEAR(canvas.getComponent<Canvas>()->size().x, s.canvas.x, 1e-2f);
            EXPECT_NEAR(canvas.getComponent<Canvas>()->size().y, s.canvas.y, 1e-2f);
            SceneObject* parent = &canvas;
            if (c.inPanel) {
                parent = &te->scene().create("Panel", &canvas);
                addRect(*parent, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {800, 600}, {0, 0}});
            }
            SceneObject& o = te->scene().create("Widget", parent);
            RectTransform& rt = addRect(o, c.rig);
            const std::string what = std::string(s.name) + ", " + c.name;
            const Rect want = c.expect(s.canvas.x, s.canvas.y);
            expectRect(rt.canvasRect(), want, 0.05f, what.c_str());
            // Screen pixels are canvas units times one scale, the same on both axes.
            const float k = s.pixels.x / s.canvas.x;
            expectRect(rt.screenRect(), {want.x * k, want.y * k, want.width * k, want.height * k}, 0.05f, what.c_str());
            EXPECT_NEAR(rt.anchoredPosition().x, c.rig.pos.x, 1e-3f) << what;
            EXPECT_NEAR(rt.anchoredPosition().y, c.rig.pos.y, 1e-3f) << what;
            // The object's world position is the pivot.
            EXPECT_NEAR(o.position().x, want.x + c.rig.pivot.x * want.width, 0.05f) << what;
            EXPECT_NEAR(o.position().y, want.y + c.rig.pivot.y * want.height, 0.05f) << what;
        }
    }
}

TEST(Layout, AScreenTurnedToPortraitKeepsAnchoredPositions) {
    TestEngine te;  // 1280 x 720
    SceneObject& canvas = makeCanvas(*te);
    SceneObject& o = te->scene().create("Corner", &canvas);
    RectTransform& rt = addRect(o, {{1, 1}, {1, 1}, {1, 1}, {300, 80}, {-10, -10}});
    te.step();
    te->setScreenSize({720, 1280});
    te.step();
    expectRect(rt.canvasRect(), {1080 - 310, 1920 - 90, 300, 80}, 0.05f, "top-right after the turn");
}

// A notched phone: 1280 x 720 pixels (canvas 1920 x 1080, 1.5 units a pixel), the safe area
// 60 px in from the left, 30 from the right, 20 from the bottom and 48 from the top.
TEST(Layout, CanvasAnchorsMeasureFromTheSafeAreaWhileABackdropCoversTheScreen) {
    const SafeInsets in{60, 30, 20, 48};
    const float l = 90, r = 45, b = 30, t = 72;  // the same in canvas units
    struct Case {
        const char* name;
        Rig rig;
        Rect want;   // canvas units
        Rect whole;  // the same with the whole screen safe
    };
    const Case cases[] = {
        {"top-left corner", {{0, 1}, {0, 1}, {0, 1}, {100, 50}, {10, -10}}, {l + 10, 1080 - t - 10 - 50, 100, 50}, {10, 1020, 100, 50}},
        {"top-right corner", {{1, 1}, {1, 1}, {1, 1}, {300, 80}, {-10, -10}}, {1920 - r - 310, 1080 - t - 90, 300, 80},
         {1610, 990, 300, 80}},
        {"bottom-left corner", {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {0, 0}}, {l, b, 100, 50}, {0, 0, 100, 50}},
        {"centred", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}},
         {l + (1920 - l - r) / 2 - 100, b + (1080 - b - t) / 2 - 50, 200, 100}, {860, 490, 200, 100}},
        {"top bar", {{0, 1}, {1, 1}, {0.5f, 1}, {0, 100}, {0, 0}}, {l, 1080 - t - 100, 1920 - l - r, 100},
         {0, 980, 1920, 100}},
        {"backdrop", {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}}, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases) {
        TestEngine te;  // 1280 x 720
        SceneObject& canvas = makeCanvas(*te);
        SceneObject& o = te->scene().create("Widget", &canvas);
        RectTransform& rt = addRect(o, c.rig);
        te.step();
        te->ui().setSafeInsets(in);
        te.step();  // taken up with the frame's input, as a new screen size is
        expectRect(rt.canvasRect(), c.want, 0.05f, c.name);
        EXPECT_NEAR(rt.anchoredPosition().x, c.rig.pos.x, 1e-3f) << c.name;
        EXPECT_NEAR(rt.anchoredPosition().y, c.rig.pos.y, 1e-3f) << c.name;
        te->ui().setSafeInsets({});
        te.step();
        expectRect(rt.canvasRect(), c.whole, 0.05f, (std::string(c.name) + ", safe area gone").c_str());
    }
}

TEST(Layout, SizeAlongAnAxisKeepsTheAnchors) {
    struct Case {
        const char* name;
        Vec2 anchorMin, anchorMax;
        Axis axis;
        float size;
        Vec2 wantDelta;  // parent: the 1920 x 1080 canvas
    };
    const Case cases[] = {
        {"point anchors, width", {0.5f, 0.5f}, {0.5f, 0.5f}, Axis::Horizontal, 500, {500, 100}},
        {"point anchors, height", {0.5f, 0.5f}, {0.5f, 0.5f}, Axis::Vertical, 40, {100, 40}},
        {"stretched, width", {0, 0}, {1, 1}, Axis::Horizontal, 500, {500 - 1920, 100}},
        {"half stretched, height", {0, 0.25f}, {1, 0.75f}, Axis::Vertical, 600, {100, 600 - 540}},
        {"negative size", {0.5f, 0.5f}, {0.5f, 0.5f}, Axis::Horizontal, -0.5f, {-0.5f, 100}},
    };
    for (const Case& c : cases) {
        TestEngine te;
        SceneObject& canvas = makeCanvas(*te);
        SceneObject& o = te->scene().create("W", &canvas);
        RectTransform& rt = addRect(o, {c.anchorMin, c.anchorMax, {0.5f, 0.5f}, {100, 100}, {12, 34}});
        rt.setSizeWithCurrentAnchors(c.axis, c.size);
        EXPECT_EQ(rt.anchorMin(), c.anchorMin) << c.name;
        EXPECT_EQ(rt.anchorMax(), c.anchorMax) << c.name;
        EXPECT_NEAR(rt.sizeDelta().x, c.wantDelta.x, 1e-3f) << c.name;
        EXPECT_NEAR(rt.sizeDelta().y, c.wantDelta.y, 1e-3f) << c.name;
        const float got = c.axis == Axis::Horizontal ? rt.size().x : rt.size().y;
        EXPECT_NEAR(got, c.size, 1e-3f) << c.name;
        EXPECT_NEAR(rt.anchoredPosition().x, 12, 1e-3f) << c.name;
        EXPECT_NEAR(rt.anchoredPosition().y, 34, 1e-3f) << c.name;
    }
}

TEST(Layout, ScaleTurnAndMinimumHeightShapeTheRectangle) {
    TestEngine te;
    SceneObject& canvas = makeCanvas(*te);
    SceneObject& o = te->scene().create("Panel", &canvas);
    RectTransform& rt = addRect(o, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {400, 200}, {0, 0}});
    o.setLocalScale({0.5f, 0.5f, 1});
    expectRect(rt.canvasRect(), {960 - 100, 540 - 50, 200, 100}, 1e-3f, "half scale about the pivot");
    o.setLocalScale({1, 1, 1});
    o.setLocalEulerAngles({0, 0, 90});
    expectRect(rt.canvasRect(), {960 - 100, 540 - 200, 200, 400}, 1e-3f, "a quarter turn about the pivot");
    o.setLocalEulerAngles({0, 0, 0});
    // Moving the canvas object moves its whole tree with it, which keeps its place on the canvas.
    canvas.setPosition({500, -300, 0});
    expectRect(rt.canvasRect(), {960 - 200, 540 - 100, 400, 200}, 1e-3f, "a moved canvas");
    auto& le = o.addComponent<LayoutElement>();
    le.minHeight = 300;
    EXPECT_FLOAT_EQ(rt.size().y, 300);
    le.minHeight = 100;  // below the rectangle's own height: no effect
    EXPECT_FLOAT_EQ(rt.size().y, 200);
}

namespace {
// Reads an object's position in its first activation, as the match manager's slide-in would.
class PositionProbe final : public Component {
public:
    explicit PositionProbe(SceneObject& o) : Component(o) {}
    Ref<SceneObject> target;
    Vec3 seen{-1, -1, -1};
    void start() override { seen = target->position(); }
};
}  // namespace

// An authored anchored position reaches the transform before any component of the first
// frame runs, also for an object that starts inactive (the slide-in reads its position).
TEST(Layout, AuthoredAnchoredPositionPlacesInactiveObjects) {
    TestEngine te;
    SceneObject& canvas = makeCanvas(*te);
    te->beginActivationBatch();
    auto& probe = te->scene().create("Probe").addComponent<PositionProbe>();
    SceneObject& panel = te->scene().create("Panel", &canvas);
    panel.setActive(false);
    auto& rt = panel.addComponent<RectTransform>();
    const TypeInfo* t = te->registry().find("RectTransform");
    ASSERT_NE(t, nullptr);
    const test::NoRefs none;
    const json anchors = json::array({0, 1});
    for (const char* f : {"anchorMin", "anchorMax", "pivot"}) t->field(f)->apply(rt, anchors, none);
    t->field("anchoredPosition")->apply(rt, json::array({50, -60}), none);
    probe.target = panel;
    te->endActivationBatch();
    te->setScreenSize({720, 1280});  // the window reports its real size before the first frame
    te.step();
    EXPECT_NEAR(panel.position().x, 50, 1e-4f);
    EXPECT_NEAR(panel.position().y, 1920 - 60, 1e-3f);
    EXPECT_EQ(probe.seen, panel.position());
    // Without an authored anchored position the transform's own position stands.
    SceneObject& free = te->scene().create("Free", &canvas);
    free.setPosition({300, 200, 0});
    free.addComponent<RectTransform>();
    te.step();
    EXPECT_EQ(free.position(), (Vec3{300, 200, 0}));
}

// The panel slide-in: 1920 units to the left along the panel's own x axis puts it wholly off
// the screen, and the move back lands it where it was.
TEST(Layout, SlideInStartsOffScreenAndLandsInPlace) {
    for (const Screen& s : kScreens) {
        TestEngine te;
        te->setScreenSize(s.pixels);
        SceneObject& canvas = makeCanvas(*te);
        SceneObject& panel = te->scene().create("Panel", &canvas);
        RectTransform& rt = addRect(panel, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {1200, 700}, {0, 80}});
        panel.setActive(false);
        const Vec3 home = panel.position();
        const Rect homeRect = rt.screenRect();
        panel.translate({-1920, 0, 0}, Space::Self);
        panel.setActive(true);
        EXPECT_LE(rt.screenRect().x + rt.screenRect().width, 0.0f) << s.name;
        tween::moveTo(panel, {.position = home, .easetype = EaseType::EaseOutExpo, .time = 1.5f});
        te.step(45);
        EXPECT_GT(rt.screenRect().x + rt.screenRect().width, 0.0f) << s.name;
        EXPECT_LT(rt.screenRect().x, homeRect.x) << s.name;
        te.step(45);
        EXPECT_EQ(panel.position(), home) << s.name;
        expectRect(rt.screenRect(), homeRect, 1e-3f, s.name);
    }
}
