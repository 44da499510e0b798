#pragma once
// The full-screen dim under a sliding panel: it stays where it is and fades in, in real time,
// while the panel is up (so no edge of it crosses the screen as the panel slides), and out when
// the panel goes. It takes the presses that miss the panel only while the panel is up.
// Sits on the dim itself, with its image and a group alpha, ahead of the panel on the canvas.
#include "platform/scene/Component.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Widgets.h"

namespace swish {

class PanelDim final : public Component {
public:
    explicit PanelDim(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<PanelDim>& b);
    void start() override;
    void update() override;

    Ref<SceneObject> panel;
    float fadeSeconds = 0.3f;

private:
    Ref<Image> image_;
    Ref<CanvasGroup> group_;
    float level_ = 0;
};

}  // namespace swish
