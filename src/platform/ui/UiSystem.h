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

    // RectTransform side: new rectangles get their authored placement before the next
    // frame's components run, also when they start inactive.
    void rectCreated(RectTransform& rt);

private:
    // The control a press on this hit target reaches (see controlAt).
    static Component* controlFrom(const SceneObject* hit);
    struct Impl;
    Engine& engine_;
    Impl* impl_;
};

class ComponentRegistry;
void registerUiComponents(ComponentRegistry& r);  // ui/ and tween/

}  // namespace swish
