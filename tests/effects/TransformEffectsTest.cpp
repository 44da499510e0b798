// The transform and layout effects: one table over what varies between them, then the
// behaviours only one of them has.
#include <cmath>
#include <functional>
#include <limits>

#include "JuiceFixture.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"

using namespace swish;
using swish::test::JuiceTest;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// 0 below progress 1, 0.2 from exactly 1, 0.9 past it: the last value written tells whether
// the progress was clamped (0.2) or not (0.9), or the effect stopped before writing (0).
AnimationCurve clampProbe() { return AnimationCurve({{0, 0, 0, 0}, {1, 0.2f, kInf, kInf}, {1.000001f, 0.9f, 0, 0}}); }

struct OpCase {
    const char* name;
    std::function<void(Juice&, SceneObject&, float time, Juice::Curve, Juice::Callback)> call;
    std::function<float(SceneObject&)> read;
    float start, end;  // start as found on a fresh target (a rectangle's position: any)
    bool instant;      // a duration of 0 writes at once without registering
    float lastFactor;  // the curve factor of the last write under clampProbe
    bool physics;      // steps after physics steps, not at the end of the frame
};

float zAngle(const SceneObject& o) {
    const float z = o.eulerAngles().z;
    return z > 180 ? z - 360 : z;
}

const OpCase kOps[] = {
    {"Tween", [](Juice& j, SceneObject& o, float t, Juice::Curve c, Juice::Callback cb) {
         j.Tween(o.getComponent<RectTransform>(), t, {100, 0}, std::move(c), std::move(cb)); },
     [](SceneObject& o) { return o.getComponent<RectTransform>()->anchoredPosition().x; }, 0, 100, false, 0.9f, false},
    {"Stretch", [](Juice& j, SceneObject& o, float t, Juice::Curve c, Juice::Callback cb) {
         j.Stretch(o.getComponent<RectTransform>(), t, {-1, 300}, std::move(c), std::move(cb)); },
     [](SceneObject& o) { return o.getComponent<RectTransform>()->sizeDelta().y; }, 100, 300, false, 0.9f, false},
    {"RotateRect", [](Juice& j, SceneObject& o, float t, Juice::Curve c, Juice::Callback cb) {
         j.RotateRect(o.getComponent<RectTransform>(), t, {0, 0, 90}, 1, std::move(c), std::move(cb)); },
     zAngle, 0, 90, false, 0.9f, false},
    {"Rotate", [](Juice& j, SceneObject& o, float t, Juice::Curve c, Juice::Callback cb) {
         j.Rotate(&o, t, {0, 0, 90}, 1, std::move(c), std::move(cb)); },
     zAngle, 0, 90, false, 0.9f, false},
    {"MoveTo", [](Juice& j, SceneObject& o, float t, Juice::Curve c, Juice::Callback cb) {
         j.MoveTo(&o, t, {10, 0, 0}, false, std::move(c), std::move(cb)); },
     [](SceneObject& o) { return o.position().x; }, 0, 10, true, 0.2f, true},
    {"ApplyForce", [](Juice& j, SceneObject& o, float t, Juice::Curve c, Juice::Callback cb) {
         j.ApplyForce(&o, t, {10, 0, 0}, false, std::move(c), std::move(cb)); },
     [](SceneObject& o) { return o.position().x; }, 0, 10, false, 0, true},
    {"Scale", [](Juice& j, SceneObject& o, float t, Juice::Curve c, Juice::Callback cb) {
         j.Scale(&o, {1, 1, 1}, t, std::move(c), std::move(cb)); },
     [](SceneObject& o) { return o.localScale().x; }, 1, 2, false, 0.2f, true},
    {"ResizeLayoutElement", [](Juice& j, SceneObject& o, float t, Juice::Curve c, Juice::Callback cb) {
         j.ResizeLayoutElement(o.getComponent<LayoutElement>(), 300, t, std::move(c), std::move(cb)); },
     [](SceneObject& o) { return o.getComponent<LayoutElement>()->minHeight; }, 100, 300, false, 0.9f, false},
};

class TransformOps : public JuiceTest, public ::testing::WithParamInterface<OpCase> {
protected:
    void SetUp() override {
        JuiceTest::SetUp();
        w<LayoutElement>().minHeight = 100;
    }
};

TEST_P(TransformOps, RunsFromStartToEndAndIsRefusedWhileRunning) {
    const OpCase& c = GetParam();
    const float from = c.read(*target), to = from + (c.end - c.start);
    c.call(*juice, *target, 1, Juice::Curves::Linear(), note("done"));
    EXPECT_NEAR(c.read(*target), from, 1e-3f);
    c.call(*juice, *target, 1, Juice::Curves::Linear(), note("refused"));  // same operation, same target
    te.run(0.5f);
    EXPECT_NEAR(c.read(*target), from + (to - from) * 0.5f, std::fabs(to - from) * 0.05f);
    te.run(0.6f);
    EXPECT_NEAR(c.read(*target), to, 0.5f);
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
    EXPECT_FALSE(juice->ObjectRegistered(target, ""));
}

TEST_P(TransformOps, ZeroDuration) {
    const OpCase& c = GetParam();
    const float to = c.read(*target) + (c.end - c.start);
    c.call(*juice, *target, 0, {}, note("done"));
    // With an instant path the end is written inside the call and nothing registers; without
    // one the first step takes progress 1 and the effect finishes at its next step.
    EXPECT_NEAR(c.read(*target), to, 1e-3f);
    EXPECT_EQ(juice->registry().entryCount() > 0, !c.instant);
    te.step(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
    EXPECT_FALSE(std::isnan(c.read(*target)));
    c.call(*juice, *target, -1, {}, {});
    EXPECT_FALSE(std::isnan(c.read(*target)));
}

TEST_P(TransformOps, ClampedProgress) {
    const OpCase& c = GetParam();
    const float from = c.read(*target);
    c.call(*juice, *target, 1.01f, clampProbe(), note("done"));
    for (int i = 0; i < 8 && calls.empty(); ++i) te.step(1, 0.3f);
    EXPECT_EQ(calls, (std::vector<std::string>{"done"}));
    EXPECT_NEAR(c.read(*target), from + (c.end - c.start) * c.lastFactor, 1e-3f);
}

TEST_P(TransformOps, WaitKindShowsAtTimeScaleZero) {
    const OpCase& c = GetParam();
    const float from = c.read(*target);
    c.call(*juice, *target, 1, {}, note("done"));
    te->time().setTimeScale(0);
    // Cancel through the effect's key: the object, or the component it drives.
    EngineObject* key = target;
    if (std::string(c.name) == "ResizeLayoutElement") key = &w<LayoutElement>();
    juice->DeregisterObject(key, "", {});  // noticed at the effect's next step
    te.step(3);
    // No physics step runs at time scale 0, so only the end-of-frame effects have finished.
    EXPECT_EQ(calls.empty(), c.physics);
    EXPECT_NEAR(c.read(*target), from, 1e-3f);  // nothing writes an end value at the finish
}

INSTANTIATE_TEST_SUITE_P(Ops, TransformOps, ::testing::ValuesIn(kOps),
                         [](const ::testing::TestParamInfo<OpCase>& p) { return std::string(p.param.name); });

// ---- what only one operation does ----

TEST_F(JuiceTest, ExtraStopTestsEndWithinTheirTolerance) {
    auto& rect = w<RectTransform>();
    const float x = rect.anchoredPosition().x;
    juice->Tween(&rect, 1, {0.4f, 0}, {}, note("tween"));  // already within 0.5 of its end
    w<LayoutElement>().minHeight = 299.6f;
    juice->ResizeLayoutElement(&w<LayoutElement>(), 300, 1, {}, note("resize"));
    EXPECT_EQ(rect.anchoredPosition().x, x);  // ended before writing
    EXPECT_EQ(w<LayoutElement>().minHeight, 299.6f);
    EXPECT_FALSE(juice->ObjectRegistered(target, ""));
    te.step();
    EXPECT_EQ(calls, (std::vector<std::string>{"tween", "resize"}));
}

TEST_F(JuiceTest, StretchLeavesAnAxisAtMinusOneOrBelow) {
    auto& rect = w<RectTransform>();
    rect.setSizeDelta({100, 100});
    juice->Stretch(&rect, 1, {-1, 200}, {});
    te.run(1.1f);
    EXPECT_EQ(rect.sizeDelta().x, 100);
    EXPECT_NEAR(rect.sizeDelta().y, 200, 1e-3f);
    juice->Stretch(&rect, 1, {-0.5f, 200}, {});
    te.run(1.1f);
    EXPECT_NEAR(rect.sizeDelta().x, -0.5f, 1e-3f);
}

TEST_F(JuiceTest, RotateTurnsInItsOwnFrame) {
    target->setRotation(Quat::euler(0, 90, 0));
    juice->Rotate(target, 1, {0, 0, 90}, 0, {});
    te.run(1.1f);
    const Quat expected = Quat::euler(0, 90, 0) * Quat::euler(0, 0, 90);
    EXPECT_NEAR(std::fabs(dot(target->rotation(), expected)), 1, 1e-5f);
}

TEST_F(JuiceTest, RotateFinishClearsItsTransformsEntry) {
    juice->MoveTo(target, 10, {10, 0, 0}, false, {}, note("move"));
    juice->Rotate(target, 0.5f, {0, 0, 90}, 0, {}, note("rotate"));
    for (int i = 0; i < 60 && calls.empty(); ++i) te.step();
    // The rotation's finish at the end of one frame cleared the entry; the move ended at the
    // next physics step, before the drain that runs both callbacks.
    EXPECT_EQ(calls, (std::vector<std::string>{"rotate", "move"}));
    const float x = target->position().x;
    EXPECT_LT(x, 1);  // a tenth of the way at most
    EXPECT_FALSE(juice->ObjectRegistered(target, ""));
    te.run(0.5f);
    EXPECT_NEAR(target->position().x, x, 0.1f);
}

TEST_F(JuiceTest, RotateRectOutlivesItsOwnIdWhileAnotherEffectRuns) {
    auto& rect = w<RectTransform>();
    juice->Tween(&rect, 10, {1000, 0}, Juice::Curves::Linear(), note("tween"));
    juice->RotateRect(&rect, 1, {0, 0, 90}, 0, {}, note("rotate"));
    juice->DeregisterObject(target, EffectRegistry::makeId("RotateRect", target->instanceId()), {});
    te.run(0.5f);
    EXPECT_TRUE(calls.empty());
    EXPECT_NEAR(zAngle(*target), 45, 3);  // still turning
    te.run(0.6f);
    // Its finish found its id gone, cleared the entry, and so ended the tween too.
    EXPECT_EQ(calls, (std::vector<std::string>{"rotate", "tween"}));
    EXPECT_NEAR(zAngle(*target), 90, 1e-2f);
}

TEST_F(JuiceTest, ApplyForceCarriesAnOutsideDisplacement) {
    juice->ApplyForce(target, 2, {10, 0, 0}, false, {});
    te.run(1);
    const Vec3 mid = target->position();
    target->setPosition(mid + Vec3{0, 1, 0});  // another component moves it between two steps
    te.run(1.2f);
    EXPECT_NEAR(target->position().y, 1, 1e-4f);  // the move carried the lift to the end
    EXPECT_NEAR(target->position().x, 10, 0.15f);
    EXPECT_LE(target->position().x, 10);  // ends at the last step with progress <= 1
}

TEST_F(JuiceTest, MoveToInLocalSpaceOfTheParent) {
    SceneObject& parent = te->scene().create("Parent");
    parent.setPosition({5, 0, 0});
    SceneObject& child = te->scene().create("Child", &parent);
    juice->MoveTo(&child, 0.2f, {1, 0, 0}, true, {});
    te.run(0.3f);
    EXPECT_NEAR(child.localPosition().x, 1, 1e-5f);
    EXPECT_NEAR(child.position().x, 6, 1e-5f);
}

TEST_F(JuiceTest, ScaleAddsItsAmountAndFollowsAnOvershootingCurve) {
    juice->Scale(target, {1, 1, 1}, 1, Juice::Curves::Linear());
    te.run(1.1f);
    EXPECT_NEAR(target->localScale().x, 2, 1e-5f);
    SceneObject& other = make("Other");
    juice->Scale(&other, {1, 1, 1}, 1, AnimationCurve({{0, 0, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}}));
    float peak = 0;
    for (int i = 0; i < 66; ++i) {
        te.step();
        peak = std::max(peak, other.localScale().x);
    }
    EXPECT_NEAR(peak, 2.5f, 0.01f);
}

TEST_F(JuiceTest, SpinTurnsFurtherEachPhysicsStepBySpeedTimesCurve) {
    juice->Spin(target, 10, 10, {0, 0, 1}, {});
    float before = zAngle(*target);
    for (int i = 0; i < 5; ++i) {
        te.step(1, 0.02f);  // one physics step a frame
        const float now = zAngle(*target);
        const float p = static_cast<float>(i + 1) * 0.02f / 10;  // progress at this step
        EXPECT_NEAR(now - before, 10 * p, 1e-3f) << i;
        before = now;
    }
}

TEST_F(JuiceTest, DestroyedTargetEndsTheEffectWithoutItsCallback) {
    SceneObject& other = make("Other");
    juice->MoveTo(&other, 1, {1, 0, 0}, false, {}, note("move"));
    destroy(other);
    te.run(1.5f);
    EXPECT_TRUE(calls.empty());
}

}  // namespace
