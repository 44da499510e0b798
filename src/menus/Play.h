#pragma once
// The menu's play button: fades to black and loads the match scene.
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class Play final : public Component {
public:
    explicit Play(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<Play>& b);
    void start() override;
    void playgame();
};

}  // namespace swish
