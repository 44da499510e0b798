#pragma once
// User-interface service: canvas scaling, pointer routing to buttons and sliders (the topmost
// active control under the pointer wins), and the screen fader used by scene transitions.
#include <string>
#include <string_view>

#include "platform/math/Vec.h"

namespace swish {

class Engine;
class SceneObject;

class UiSystem {
public:
    explicit UiSystem(Engine& engine);
    ~UiSystem();
    void processPointer();  // engine: right after input is sampled
    void update();          // engine: after the per-frame calls (fader)

    // Screen-pixel centre of the named UI object's rectangle (for `click NAME`); false if the
    // object is missing or not a UI object.
    bool screenCenterOf(std::string_view objectName, Vec2& out) const;

    // Scene transition: fades to `color` at `speed` (alpha per real second), loads `scene`
    // once the screen is fully covered, then fades back in. Ignored while a fade runs.
    void fadeToScene(std::string scene, Color color, float speed);
    bool fading() const;
    // Colour of the full-screen cover to draw now (alpha 0 when none).
    Color fadeCover() const;

private:
    struct Impl;
    Engine& engine_;
    Impl* impl_;
};

}  // namespace swish
