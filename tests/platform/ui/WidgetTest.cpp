/*
 * Checks single components rather than pointer handling: group alpha, image fill, text, particles,
 * material properties, and the fields that types expose by name. Tests build a fresh engine, set
 * values through code or reflection, and read them back. Where a change should be visible outside,
 * the trace is switched on first and its events are counted, so both missing and surplus events
 * fail.
 */
#include "platform/reflect/Registry.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"
#include "support/NoRefs.h"
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "UiTestSupport.h"

using namespace swish;
using namespace swish::test;

// The result is the product of each group's alpha, clamped to 0..1 before it is multiplied. Thus
// 1.5 over 0.5 gives 1 * 0.5 = 0.5, not 0.75.
TEST(Widgets, GroupAlphaMultipliesDownTheTree) {
    struct Case {
        const char* name;
        std::vector<std::vector<float>> groups;  // per level from the root: the alphas of its groups
        float want;
    };
    const Case cases[] = {
        {"no group", {{}, {}, {}}, 1},
        {"one group at the root", {{0.5f}, {}, {}}, 0.5f},
        {"nested groups", {{0.5f}, {0.5f}, {}}, 0.25f},
        {"a gap between groups", {{0.8f}, {}, {0.5f}}, 0.4f},
        {"two groups on one object", {{}, {0.5f, 0.5f}, {}}, 0.25f},
        {"a zero anywhere hides all", {{1}, {0}, {1}}, 0},
        {"out of range alphas are clamped", {{1.5f}, {-0.5f}, {}}, 0},
        {"above one counts as one", {{1.5f}, {0.5f}, {}}, 0.5f},
    };
    for (const Case& c : cases) {
        TestEngine te;
        SceneObject* parent = nullptr;
        for (const auto& level : c.groups) {
            SceneObject& o = te->scene().create("L", parent);
            for (float a : level) o.addComponent<CanvasGroup>().alpha = a;
            // After the loop this is the deepest of the three objects, from which the alpha is
            // gathered up to the root.
            parent = &o;
        }
        EXPECT_FLOAT_EQ(CanvasGroup::effectiveAlpha(*parent), c.want) << c.name;
    }
}

// NaN needs its own step because it fails every ordinary comparison, so a clamp written with those
// alone could let it through.
TEST(Widgets, ImageFillStaysInRange) {
    TestEngine te;
    auto& img = te->scene().create("Fill").addComponent<Image>();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::pair<float, float> steps[] = {{0.3f, 0.3f}, {1.5f, 1}, {-0.2f, 0}, {nan, 0}, {0.999f, 0.999f}};
    for (auto [set, want] : steps) {
        img.setFillAmount(set);
        EXPECT_EQ(img.fillAmount(), want) << "set " << set;
    }
    // The combo timer's decay: fill - 0.3 * dt from a small fill stops at 0.
    img.setFillAmount(0.001f);
    // One frame takes 0.3 / 60 = 0.005, so 0.001 would become -0.004 and is clamped to exactly 0.
    img.setFillAmount(img.fillAmount() - 0.3f * (1.0f / 60));
    EXPECT_EQ(img.fillAmount(), 0.0f);
}

TEST(Widgets, TextTracesOnlyRealChanges) {
    TestEngine te;
    te.recordTrace();
    auto& t = te->scene().create("ScoreText").addComponent<Text>();
    t.setText("");  // the authored text is already empty
    t.setText("12");
    t.setText("12");
    t.setText("13");
    // Four calls give two events: the empty text and the repeated "12" change nothing.
    ASSERT_EQ(te.events.size(), 2u);
    EXPECT_EQ(te.events[0]["ev"], "text");
    EXPECT_EQ(te.events[0]["obj"], "ScoreText");
    EXPECT_EQ(te.events[0]["text"], "12");
    EXPECT_EQ(te.events[1]["text"], "13");
    EXPECT_EQ(t.text(), "13");
}

TEST(Widgets, ParticleBurstPlaysForItsDurationOnScaledTime) {
    TestEngine te;
    te.recordTrace();
    auto& ps = te->scene().create("Stars").addComponent<ParticleSystem>();
    ps.duration = 0.5f;
    EXPECT_FALSE(ps.isPlaying());
    // An age of -1 marks a system that has not been played, distinct from 0 for a burst that has
    // just begun.
    EXPECT_EQ(ps.age(), -1.0f);
    ps.play();
    ASSERT_EQ(te.events.size(), 1u);
    EXPECT_EQ(te.events[0]["ev"], "particles");
    EXPECT_EQ(te.events[0]["obj"], "Stars");
    // At 1/60 s a frame, 0.5 s is 30 frames: after 29 the age is about 0.483 and the burst still
    // runs, and the next step ends it.
    te.step(29);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_NEAR(ps.age(), 29 / 60.0f, 1e-5f);
    te.step(1);
    EXPECT_FALSE(ps.isPlaying());
    // Playing again starts the burst over; time scale 0 holds it where it is.
    ps.play();
    te->time().setTimeScale(0);
    te.step(60);
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.age(), 0.0f);
    // Counting from the start, the events are two plays and one time scale change; a burst running
    // out adds none.
    EXPECT_EQ(te.events.size(), 3u);  // the second play and the time scale
}

TEST(Widgets, MaterialPropertiesByName) {
    TestEngine te;
    auto& m = te->scene().addAsset<Material>("Fire");
    EXPECT_EQ(m.getFloat("_Glow"), 0.0f);
    // Reading a missing float gives 0 and must not create it.
    EXPECT_FALSE(m.hasFloat("_Glow"));
    m.setFloat("_Glow", 2.5f);
    EXPECT_EQ(m.getFloat("_Glow"), 2.5f);
    // The main colour's name leads to the color field itself, while other names are stored apart
    // and leave that field alone.
    m.setColor(Material::kMainColor, {1, 0, 0, 1});
    EXPECT_EQ(m.color, (Color{1, 0, 0, 1}));
    m.setColor("_EmissionColor", {0, 1, 0, 1});
    EXPECT_EQ(m.getColor("_EmissionColor"), (Color{0, 1, 0, 1}));
    EXPECT_EQ(m.color, (Color{1, 0, 0, 1}));
    EXPECT_FALSE(m.hasColor("_Other"));
    auto& mr = te->scene().create("Ball").addComponent<MeshRenderer>();
    mr.color = {0, 0, 1, 1};
    EXPECT_EQ(mr.drawColor(), (Color{0, 0, 1, 1}));
    mr.material = &m;
    // The material's colour replaces the renderer's own. Multiplying the two would give black,
    // since blue and red share no channel.
    EXPECT_EQ(mr.drawColor(), (Color{1, 0, 0, 1}));
}

// Fields are found by name, so renaming one here or in its type breaks this test.
TEST(Widgets, EveryTypeIsRegisteredWithItsAuthoredFields) {
    TestEngine te;
    const std::pair<const char*, std::vector<const char*>> types[] = {
        {"Text", {"text", "fontSize", "color", "alignment"}},
        {"Image", {"color", "fillAmount", "fillMethod"}},
        {"Slider", {"minValue", "maxValue", "value", "onValueChanged"}},
        {"Button", {"onClick", "interactable"}},
        {"RectTransform", {"anchorMin", "anchorMax", "pivot", "sizeDelta", "anchoredPosition"}},
        {"Canvas", {"referenceResolution", "sortOrder"}},
        {"CanvasGroup", {"alpha"}},
        {"LayoutElement", {"minHeight"}},
        {"SpriteRenderer", {"color"}},
        {"MeshRenderer", {"shape", "material", "color"}},
        {"ParticleSystem", {"color", "count", "duration", "speed"}},
        {"AudioSource", {"clip", "volume", "loop", "playOnAwake", "mixer", "group"}},
    };
    for (const auto& [name, fields] : types) {
        const TypeInfo* t = te->registry().find(name);
        // Stops the test when a type is missing, as the loop below uses the pointer; a missing
        // field is just reported, so one run lists them all.
        ASSERT_NE(t, nullptr) << name;
        for (const char* f : fields) EXPECT_NE(t->field(f), nullptr) << name << "." << f;
    }
    // Authored values go into the widget without notifying or tracing.
    te.recordTrace();
    // Made with the trace already on, so the empty event list at the end also covers creating the
    // object and its components.
    SceneObject& o = te->scene().create("W");
    auto& s = o.addComponent<Slider>();
    registerCounter(*te);
    auto& c = o.addComponent<CallCounter>();
    // Bound before the value is applied; otherwise an empty counter would prove nothing.
    s.onValueChanged.bindings.push_back(bind(c, "value"));
    const test::NoRefs none;
    // Applying through the field sets the value without the notification that setValue would send
    // for the same change.
    te->registry().find("Slider")->field("value")->apply(s, 0.75f, none);
    auto& txt = o.addComponent<Text>();
    te->registry().find("Text")->field("text")->apply(txt, "Score", none);
    EXPECT_EQ(s.value(), 0.75f);
    EXPECT_EQ(txt.text(), "Score");
    EXPECT_TRUE(c.values.empty());
    EXPECT_TRUE(te.events.empty());
}
