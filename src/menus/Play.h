#pragma once
// The menu's play button: fades to black and loads the match scene.
#include "platform/runtime/Component.h"
#include "platform/scenes/Registry.h"

namespace swish {

class Play final : public Component {
public:
    explicit Play(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<Play>& b);
    void start() override;
    void playgame();
};

}  // namespace swish
