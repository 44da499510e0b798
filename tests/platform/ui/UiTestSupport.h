/*
 * Builds the small scenes that interface tests need and records what their callbacks do. A test
 * registers the counter type with its engine, makes a canvas, places rectangles on it, and binds
 * widget events to a counter's methods by name.
 */
#pragma once
// Small helpers shared by the UI tests: a canvas, rectangles on it, and a component whose
// methods count the calls that bindings make.
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widgets.h"
#include "support/TestEngine.h"

namespace swish::test {

// With equal anchors, size is the rectangle's own size; with anchors from 0 to 1 it is added to
// the parent's, so zero fills the parent.
struct Rig {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f}, pivot{0.5f, 0.5f}, size{100, 100}, pos{};
};

inline RectTransform& addRect(SceneObject& o, const Rig& r) {
    auto& rt = o.addComponent<RectTransform>();
    rt.setAnchorMin(r.anchorMin);
    rt.setAnchorMax(r.anchorMax);
    rt.setPivot(r.pivot);
    rt.setSizeDelta(r.size);
    rt.setAnchoredPosition(r.pos);
    return rt;
}

inline SceneObject& makeCanvas(Engine& e, const char* name = "Canvas") {
    SceneObject& c = e.scene().create(name);
    c.addComponent<Canvas>();
    return c;
}

// Counts calls reaching it through Callback / FloatCallback bindings.
class CallCounter final : public Component {
public:
    explicit CallCounter(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<CallCounter>& b) {
        b.method("hit", &CallCounter::hit);
        b.method("value", &CallCounter::value);
    }
    // Stands in for a click handler that takes no argument.
    void hit() { ++hits; }
    void value(float v) { values.push_back(v); }
    int hits = 0;
    // Kept in order of arrival, so tests can compare the whole sequence.
    std::vector<float> values;
};

inline void registerCounter(Engine& e) {
    // The lookup makes a second call on the same engine harmless.
    if (!e.registry().find("CallCounter")) e.registry().add<CallCounter>("CallCounter");
}

// The counter's type must be registered first, as the method comes from its type information.
inline MethodBinding bind(CallCounter& c, const char* method) {
    return {Ref<Component>(&c), c.typeInfo()->method(method)};
}

inline void expectRect(const Rect& got, const Rect& want, float tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.width, want.width, tol) << what;
    EXPECT_NEAR(got.height, want.height, tol) << what;
}

}  // namespace swish::test
