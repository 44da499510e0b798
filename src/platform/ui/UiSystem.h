#pragma once
// User-interface service: canvas scaling, pointer routing to buttons and sliders (the topmost
// active control under the pointer wins; a press that lands on the interface is hidden from
// the game's pointer tests), and the screen fader used by scene transitions.
#include <functional>
#include <string>
#include <string_view>

#include "platform/math/Vec.h"

namespace swish {

class Engine;
class SceneObject;
class Component;
class RectTransform;

// How far the screen's safe area (clear of notches, rounded corners and system bars) lies
// inside each edge, in screen pixels.
struct SafeInsets {
    float left = 0, right = 0, bottom = 0, top = 0;
    bool operator==(const SafeInsets&) const = default;
};

class UiSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    void processPointer();  // engine: right after input is sampled
    void update();          // engine: after the per-frame calls (fader)
    // Engine: before a frame is drawn. The hovered and pressed flags of the buttons are for
    // drawing only; finding what lies under the pointer walks the whole scene, which a frame
    // that is not drawn (headless) need not pay for.
    void showPointerStates();

    // Screen-pixel centre of the named UI object's rectangle (for `click NAME`); false if the
    // object is missing or not a UI object.
    bool screenCenterOf(std::string_view objectName, Vec2& out) const;

    // Scene transition: fades to `color` at `speed` (alpha per real second), loads `scene`
    // once the screen is fully covered, then fades back in. Ignored while a fade runs.
    void fadeToScene(std::string scene, Color color, float speed);
    bool fading() const;
    // Colour of the full-screen cover to draw now (alpha 0 when none).
    Color fadeCover() const;
    // How a transition loads its scene; by default engine.scenes().load(name). Tests put a
    // double here.
    void setSceneLoader(std::function<void(const std::string&)> loader);

    // The control (button or slider) a press at this screen point reaches: the topmost hit
    // target there (later in the hierarchy is on top; a higher canvas sort order above
    // that), passed up to the nearest control at or above it. Null when nothing takes it.
    Component* controlAt(Vec2 screen) const;
    // The topmost hit target (control or raycast image) there; null when a press there
    // reaches the scene.
    const SceneObject* hitAt(Vec2 screen) const;

    // The window reports the safe area here; the layout takes it up at the next input phase,
    // keeping every rectangle's anchored position (as a new screen size does). Canvas anchors
    // then measure from the safe rectangle; a rectangle stretched over the whole canvas
    // (a backdrop) still covers the screen. None by default: the whole window is safe.
    void setSafeInsets(SafeInsets insets) { pendingInsets_ = insets; }
    SafeInsets safeInsets() const { return insets_; }

    // RectTransform side: new rectangles get their authored placement before the next
    // frame's components run, also when they start inactive.
    void rectCreated(RectTransform& rt);
    // Widget side: an object got a component that may take presses (button, slider, image).
    void pressableCreated(SceneObject& o);

private:
    // The control a press on this hit target reaches (see controlAt).
    static Component* controlFrom(const SceneObject* hit);
    struct Impl;
    Engine& engine_;
    Impl* impl_;
    SafeInsets insets_, pendingInsets_;
};

class ComponentRegistry;
void registerUiComponents(ComponentRegistry& r);  // ui/ and tween/

}  // namespace swish
