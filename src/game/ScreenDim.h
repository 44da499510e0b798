#pragma once
// A full-screen dim under a panel that grows into view: the dim is there in full from the
// panel's first frame, while the panel itself still scales up. It sits on its own, always
// active object (before the panel, so it draws beneath it) and follows the panel's active flag
// after every frame, just before drawing. While shown it takes the presses that miss the panel.
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"
#include "platform/ui/Widgets.h"

namespace swish {

class ScreenDim final : public Component {
public:
    explicit ScreenDim(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<ScreenDim>& b);
    void start() override;
    void lateUpdate() override;

    Ref<SceneObject> panel;
    float alpha = 0.72f;  // of the dim while the panel is open

private:
    Image* image_ = nullptr;
};

}  // namespace swish
