/*
 * Feeds synthetic pointer events into a running engine and checks who receives them: overlapping
 * buttons, images that cover them, a slider, or the game itself. Two rigs build a small interface,
 * one with two buttons and one with a slider, and bind the widgets' callbacks to call counters. A
 * test sends events, steps the engine so that they are handled, and then reads the counters, the
 * slider's value or the input state. Widgets are placed in canvas units but events are in screen
 * pixels, so points are converted before they are sent. The table-driven tests build a fresh rig
 * for each case or range, so no count carries over.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "UiTestSupport.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UiSystem.h"

using namespace swish;
using namespace swish::test;

namespace {

// Canvas units to screen pixels on the default 1280 x 720 screen.
Vec2 px(float cx, float cy) { return {cx * 1280.0f / 1920.0f, cy * 720.0f / 1080.0f}; }

// An engine with one canvas and two overlapping buttons, each bound to its own counter. The rig
// holds plain pointers into the scene, so a case that destroys B must not use b afterwards.
struct TwoButtons {
    TestEngine te;
    SceneObject* canvas;
    SceneObject *a, *b;
    CallCounter *countA, *countB;

    // The counter type is registered before the first counter is added, because binding looks up
    // the method through the type's reflected information.
    TwoButtons() {
        registerCounter(*te);
        canvas = &makeCanvas(*te);
        SceneObject& counters = te->scene().create("Counters");
        countA = &counters.addComponent<CallCounter>();
        countB = &counters.addComponent<CallCounter>();
        // A spans canvas x 810..1010, B 910..1110: they overlap in 910..1010.
        a = &button("A", {-50, 0}, *countA);
        // B is created after A under the same canvas, which makes it the later sibling and so the
        // one on top where they overlap.
        b = &button("B", {50, 0}, *countB);
    }
    // Adds a 200 x 100 button whose centre is offset by pos from its parent's centre; without a
    // parent it goes on the rig's canvas. Several cases pass a counter that A or B already uses,
    // so a hit there can also mean a click on the extra button.
    SceneObject& button(const char* name, Vec2 pos, CallCounter& c, SceneObject* parent = nullptr) {
        SceneObject& o = te->scene().create(name, parent ? parent : canvas);
        addRect(o, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, pos});
        o.addComponent<Button>().onClick.bindings.push_back(bind(c, "hit"));
        return o;
    }
    // Sends a press and a release. With sameFrame both arrive before a single step, so the
    // interface has to handle a whole click in one frame; otherwise a step between them makes it
    // remember the pressed button until the next frame.
    void press(Vec2 down, Vec2 up, bool sameFrame) {
        te->input().pointerDown(down);
        if (!sameFrame) te.step();
        te->input().pointerUp(up);
        te.step();
    }
};

// All but the last lie on the buttons' common centre line. A alone covers x 810..910 and B alone
// 1010..1110, so 850 and 1080 each hit one button; px(960, 540) is pixel (640, 360), the middle of
// the screen.
const Vec2 kOverlap = px(960, 540), kOnlyA = px(850, 540), kOnlyB = px(1080, 540), kNowhere = px(300, 300);

}  // namespace

// Both counters are checked in each case, so a click that reaches the covered button as well as
// the top one fails too. Where both are expected to be 0, the press was blocked, missed, or ended
// somewhere else.
TEST(Pointer, TheTopmostActiveButtonUnderAPressAndReleaseIsClicked) {
    struct Case {
        const char* name;
        std::function<void(TwoButtons&)> setup;
        Vec2 down, up;
        int wantA, wantB;
    };
    const Case cases[] = {
        {"overlap: the later sibling is on top", nullptr, kOverlap, kOverlap, 0, 1},
        {"only A", nullptr, kOnlyA, kOnlyA, 1, 0},
        {"only B", nullptr, kOnlyB, kOnlyB, 0, 1},
        {"neither", nullptr, kNowhere, kNowhere, 0, 0},
        {"an inactive top button never takes it", [](TwoButtons& t) { t.b->setActive(false); }, kOverlap, kOverlap, 1, 0},
        {"an inactive parent hides its button",
         [](TwoButtons& t) {
             // The group is made after both buttons and would be on top of A, but B inherits its
             // inactive state, and the press falls through to A.
             SceneObject& group = t.te->scene().create("Group", t.canvas);
             t.b->setParent(&group);
             group.setActive(false);
         },
         kOverlap, kOverlap, 1, 0},
        {"a button that is not interactable still covers", [](TwoButtons& t) { t.b->getComponent<Button>()->interactable = false; },
         kOverlap, kOverlap, 0, 0},
        {"press on one, release on the other", nullptr, kOnlyA, kOnlyB, 0, 0},
        {"press on a button, release beside it", nullptr, kOverlap, kNowhere, 0, 0},
        {"a raycast image on top blocks",
         [](TwoButtons& t) {
             // Created last under the canvas, so it lies above both buttons. Anchors from 0 to 1
             // with a zero size stretch it over the whole canvas.
             SceneObject& cover = t.te->scene().create("Cover", t.canvas);
             addRect(cover, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
             cover.addComponent<Image>().raycastTarget = true;
         },
         kOverlap, kOverlap, 0, 0},
        {"a plain image on top lets it through",
         [](TwoButtons& t) {
             // The same cover as in the case before but with raycastTarget left at its default,
             // which must let presses pass.
             SceneObject& cover = t.te->scene().create("Cover", t.canvas);
             addRect(cover, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
             cover.addComponent<Image>();
         },
         kOverlap, kOverlap, 0, 1},
        {"a press on a button's own label reaches the button",
         [](TwoButtons& t) {
             // The label fills A and is itself a raycast target, so it is what the press hits
             // first. The click then has to go up to the button on its parent; a search that
             // looked at the hit object alone would count nothing.
             SceneObject& label = t.te->scene().create("Label", t.a);
             addRect(label, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
             label.addComponent<Image>().raycastTarget = true;
             // Setting the parent it already has moves A to the end of the canvas's children.
             t.a->setParent(t.canvas);  // A now comes after B in the hierarchy
         },
         kOverlap, kOverlap, 1, 0},
        {"a canvas of lower sort order stays below, even when later",
         [](TwoButtons& t) {
             // C fills the whole lower canvas and counts into A's counter. If creation order
             // decided instead of sort order, C would take the press and the result would be 1, 0
             // instead of 0, 1.
             SceneObject& low = makeCanvas(*t.te, "Low");
             low.getComponent<Canvas>()->sortOrder = -1;
             t.button("C", {0, 0}, *t.countA, &low).getComponent<RectTransform>()->setSizeDelta({1920, 1080});
         },
         kOverlap, kOverlap, 0, 1},
    };
    for (bool sameFrame : {true, false}) {
        for (const Case& c : cases) {
            TwoButtons t;
            // Cases that need no change to the rig leave setup empty, and calling an empty
            // std::function would throw.
            if (c.setup) c.setup(t);
            t.press(c.down, c.up, sameFrame);
            const std::string what = std::string(c.name) + (sameFrame ? " (one frame)" : " (two frames)");
            EXPECT_EQ(t.countA->hits, c.wantA) << what;
            EXPECT_EQ(t.countB->hits, c.wantB) << what;
        }
    }
}

// The interface finds what a press lands on from the widgets it was told about, not by walking
// the scene: it must keep up with widgets that come, go and change after they were made.
TEST(Pointer, ThePressListKeepsUpWithTheScene) {
    struct Case {
        const char* name;
        std::function<void(TwoButtons&)> setup;
        int wantA, wantB;
    };
    const Case cases[] = {
        {"a button added to an object made before other widgets",
         [](TwoButtons& t) {
             // C gets its rectangle first and its button last, with another button made in
             // between. It is a later sibling than B, so it must win by its place in the
             // hierarchy; its click shows up in countA.
             SceneObject& c = t.te->scene().create("C", t.canvas);
             addRect(c, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 100}, {0, 0}});
             // Centred at canvas (260, 140), far from the point pressed.
             t.button("Elsewhere", {-700, -400}, *t.countB);
             c.addComponent<Button>().onClick.bindings.push_back(bind(*t.countA, "hit"));
         },
         1, 0},
        {"a destroyed top button is gone", [](TwoButtons& t) { t.te->scene().destroyImmediate(*t.b); }, 1, 0},
        {"a button moved under an inactive group and back",
         [](TwoButtons& t) {
             // B leaves the set of active buttons and returns to it without being rebuilt. Coming
             // back also makes it the last child, so it is above A again.
             SceneObject& group = t.te->scene().create("Group", t.canvas);
             group.setActive(false);
             t.b->setParent(&group);
             t.b->setParent(t.canvas);
         },
         0, 1},
        {"a later canvas of the same sort order is on top",
         [](TwoButtons& t) {
             // Both canvases keep the default sort order, so the tie goes to the one created later
             // and C covers B.
             SceneObject& other = makeCanvas(*t.te, "Other");
             t.button("C", {0, 0}, *t.countA, &other);
         },
         1, 0},
        {"an earlier canvas of a higher sort order is on top",
         [](TwoButtons& t) {
             // Raising the first canvas to 5 puts B above C even though C's canvas is created
             // later.
             t.canvas->getComponent<Canvas>()->sortOrder = 5;
             t.button("C", {0, 0}, *t.countA, &makeCanvas(*t.te, "Other"));
         },
         0, 1},
    };
    for (const Case& c : cases) {
        TwoButtons t;
        c.setup(t);
        t.press(kOverlap, kOverlap, true);
        EXPECT_EQ(t.countA->hits, c.wantA) << c.name;
        EXPECT_EQ(t.countB->hits, c.wantB) << c.name;
    }
}

// What a press learnt of a widget's components must not outlive a change to them: a press
// first lands beside everything, then the widgets change, then a press on the overlap.
TEST(Pointer, AChangeAfterAPressReachesTheNextOne) {
    struct Case {
        const char* name;
        int images;  // plain images on the cover over both buttons
        std::function<void(TwoButtons&, SceneObject& cover)> change;
        int wantA, wantB;
    };
    // Picks one of the cover's images by index, so a case can change the first of two and show
    // that an object's images are all considered, not just the last one.
    auto imageAt = [](SceneObject& cover, size_t i) { return cover.getComponents<Image>()[i]; };
    const Case cases[] = {
        {"the image becomes a raycast target", 1,
         [&](TwoButtons&, SceneObject& cover) { imageAt(cover, 0)->raycastTarget = true; }, 0, 0},
        {"the first of two images becomes a raycast target", 2,
         [&](TwoButtons&, SceneObject& cover) { imageAt(cover, 0)->raycastTarget = true; }, 0, 0},
        {"the cover gets a second image, a raycast target", 1,
         [](TwoButtons&, SceneObject& cover) { cover.addComponent<Image>().raycastTarget = true; }, 0, 0},
        {"the cover gets a button, which is then on top", 1,
         [](TwoButtons& t, SceneObject& cover) {
             cover.addComponent<Button>().onClick.bindings.push_back(bind(*t.countA, "hit"));
         },
         1, 0},
        {"nothing changes: the top button takes it", 2, [](TwoButtons&, SceneObject&) {}, 0, 1},
    };
    for (const Case& c : cases) {
        TwoButtons t;
        // The cover lies over both buttons from the start, but plain images let presses through;
        // only the change made later can turn it into something that takes them.
        SceneObject& cover = t.te->scene().create("Cover", t.canvas);
        addRect(cover, {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}});
        for (int i = 0; i < c.images; ++i) cover.addComponent<Image>();
        // This press makes the interface look at the widgets in their old state. Without it the
        // change would come before the first look, and stale information could not show.
        t.press(kNowhere, kNowhere, true);
        c.change(t, cover);
        t.press(kOverlap, kOverlap, true);
        EXPECT_EQ(t.countA->hits, c.wantA) << c.name;
        EXPECT_EQ(t.countB->hits, c.wantB) << c.name;
    }
}

// What the interface takes, the game's pointer tests do not see: a press on a button or on a
// raycast image, and the release that ends it, also in a later frame; a press beside them is
// the game's.
TEST(Pointer, PressesTheInterfaceTakesAreHiddenFromTheGame) {
    // Who gets the release is decided by where the press landed, not by where the pointer is let
    // go: a press beside everything stays the game's even when it ends on a button.
    struct Case {
        const char* name;
        Vec2 down, up;
        bool gameSeesPress, gameSeesRelease;
    };
    const Case cases[] = {
        {"on a button", kOnlyA, kOnlyA, false, false},
        {"on a button, released beside it", kOnlyA, kNowhere, false, false},
        {"on a raycast image", px(300, 900), px(300, 900), false, false},
        {"beside everything", kNowhere, kNowhere, true, true},
        {"beside everything, released on a button", kNowhere, kOnlyB, true, true},
    };
    for (bool sameFrame : {true, false}) {
        for (const Case& c : cases) {
            TwoButtons t;
            SceneObject& cover = t.te->scene().create("Cover", t.canvas);
            // Centred at canvas (960 - 660, 540 + 360) = (300, 900) and 200 units wide and high,
            // so it covers 200..400 by 800..1000. That takes in the raycast case's point and
            // leaves kNowhere at (300, 300) free.
            addRect(cover, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {200, 200}, {-660, 360}});
            cover.addComponent<Image>().raycastTarget = true;
            const Input& in = t.te->input();
            const std::string what = std::string(c.name) + (sameFrame ? " (one frame)" : " (two frames)");
            t.te->input().pointerDown(c.down);
            // The pressed state holds for one frame, so in the two-frame run it has to be read
            // after the first step and combined with the reading after the second.
            bool pressed = false;
            if (!sameFrame) {
                t.te.step();
                pressed = in.pointerPressedThisFrame();
            }
            t.te->input().pointerUp(c.up);
            t.te.step();
            pressed = pressed || in.pointerPressedThisFrame();
            EXPECT_EQ(pressed, c.gameSeesPress) << what;
            EXPECT_EQ(in.pointerReleasedThisFrame(), c.gameSeesRelease) << what;
            EXPECT_EQ(in.pointerPosition(), c.up) << what;  // where the pointer is stays known
        }
    }
}

TEST(Pointer, ClickByNameGoesThroughTheScreenCentre) {
    TwoButtons t;
    // At its first place B begins at x 910, exactly A's centre, which would make the hit a matter
    // of edge rounding. Moved to 940..1140 it leaves that centre to A.
    t.b->getComponent<RectTransform>()->setAnchoredPosition({80, 0});  // B: 940..1140
    Vec2 centre;
    ASSERT_TRUE(t.te->ui().screenCenterOf("A", centre));
    EXPECT_NEAR(centre.x, px(910, 540).x, 1e-3f);
    EXPECT_NEAR(centre.y, px(910, 540).y, 1e-3f);
    t.press(centre, centre, true);
    EXPECT_EQ(t.countA->hits, 1);  // A's centre lies outside B
    // This object exists but has no rectangle, so it has no screen centre; the next name matches
    // no object at all.
    EXPECT_FALSE(t.te->ui().screenCenterOf("Counters", centre));
    EXPECT_FALSE(t.te->ui().screenCenterOf("Missing", centre));
}

namespace {
// An engine with one slider and a counter that records each value the slider reports.
struct SliderRig {
    TestEngine te;
    Slider* slider;
    CallCounter* counter;
    SliderRig(float lo, float hi, float start) {
        registerCounter(*te);
        SceneObject& canvas = makeCanvas(*te);
        SceneObject& o = te->scene().create("Volume", &canvas);
        // The size and offset are deliberately uneven: 611 canvas units are about 407.3 pixels, so
        // points for round values seldom fall on whole pixels.
        addRect(o, {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {611, 40}, {100.3f, -200}});
        slider = &o.addComponent<Slider>();
        // The range goes in before the start value because setValue clamps to it.
        slider->minValue = lo;
        slider->maxValue = hi;
        slider->setValue(start);
        counter = &te->scene().create("Counter").addComponent<CallCounter>();
        // Bound after the start value is set, so the counter does not record that first change.
        slider->onValueChanged.bindings.push_back(bind(*counter, "value"));
    }
    // What `slide NAME VALUE` does: press on the handle, move to the value's point, release.
    void slide(float v) {
        // The press must leave the value as it is: if the handle's point read back as a slightly
        // different value, the counter would hold an extra entry.
        te->input().pointerDown(slider->screenPointForValue(slider->value()));
        te->input().pointerMove(slider->screenPointForValue(v));
        te->input().pointerUp(slider->screenPointForValue(v));
        te.step();
    }
};
}  // namespace

// The first case has 13 targets but 12 notifications, because the second 0.5 changes nothing. Move
// and release go to the same point, so together they may report a new value just once.
TEST(Pointer, DraggingASliderLandsOnTheValueAndNotifiesEachChange) {
    struct Case {
        float lo, hi, start;
        std::vector<float> targets;
        std::vector<float> wantNotified;
    };
    const Case cases[] = {
        {0, 1, 1, {0.5f, 0.5f, 0, 0.25f, 1, 0.3f, 0.7f, 0.1f, 0.9f, 0.65f, 0.01f, 0.99f, 0.33f},
         {0.5f, 0, 0.25f, 1, 0.3f, 0.7f, 0.1f, 0.9f, 0.65f, 0.01f, 0.99f, 0.33f}},
        {-20, 80, 0, {55.5f, -20, 80, 0}, {55.5f, -20, 80, 0}},
    };
    for (const Case& c : cases) {
        SliderRig r(c.lo, c.hi, c.start);
        for (float v : c.targets) {
            r.slide(v);
            EXPECT_EQ(r.slider->value(), v) << "range " << c.lo << ".." << c.hi;
        }
        EXPECT_EQ(r.counter->values, c.wantNotified) << "range " << c.lo << ".." << c.hi;
    }
    // Every hundredth of the range lands exactly, not a rounding error off it (the mixer would
    // get a slightly different level than the script asked for).
    SliderRig r(0, 1, 0);
    // Counts exact matches over 0..100, both ends included, hence 101. Going down from 100 makes
    // each slide a real move, as the slider starts at 0.
    int exact = 0;
    for (int i = 100; i >= 0; --i) {
        r.slide(float(i) / 100);
        exact += r.slider->value() == float(i) / 100;
    }
    EXPECT_EQ(exact, 101);
}

TEST(Pointer, APressOnTheTrackJumpsAndADragPastTheEndClamps) {
    SliderRig r(0, 1, 0.5f);
    r.te->input().pointerDown(r.slider->screenPointForValue(0.9f));
    r.te.step();
    EXPECT_EQ(r.slider->value(), 0.9f);
    r.te->input().pointerMove({5000, 10});  // far off the slider: the drag goes on
    r.te.step();
    EXPECT_EQ(r.slider->value(), 1.0f);
    // The release carries a position of its own, and the slider follows it before the drag ends:
    // from 1 straight to 0.
    r.te->input().pointerUp({-5000, 10});
    r.te.step();
    EXPECT_EQ(r.slider->value(), 0.0f);
    r.te->input().pointerMove(r.slider->screenPointForValue(0.5f));  // released: no drag
    r.te.step();
    EXPECT_EQ(r.slider->value(), 0.0f);
    // Three changes and no fourth: the move after the release is not reported either.
    EXPECT_EQ(r.counter->values, (std::vector<float>{0.9f, 1.0f, 0.0f}));
}

// Code goes through the same clamping and change check as a drag, and the comparison is made after
// clamping: 2 becomes 1 and notifies, then 5 also becomes 1 and stays silent.
TEST(Pointer, SliderNotifiesOnlyChangedValuesAlsoFromCode) {
    SliderRig r(0, 1, 0.5f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Step {
        float set;
        float want;
    };
    // NaN must end as 0, which is both the minimum and the value before it, so it adds no
    // notification.
    const Step steps[] = {{0.5f, 0.5f}, {0.7f, 0.7f}, {2, 1}, {5, 1}, {-1, 0}, {0, 0}, {nan, 0}, {0.25f, 0.25f}};
    for (const Step& s : steps) {
        r.slider->setValue(s.set);
        EXPECT_EQ(r.slider->value(), s.want) << "set " << s.set;
    }
    EXPECT_EQ(r.counter->values, (std::vector<float>{0.7f, 1, 0, 0.25f}));
}
