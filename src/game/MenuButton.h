#pragma once
// The game-over and level-up panels' way back to the menu: through the same fade as the
// menu's play button.
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class MenuButton final : public Component {
public:
    explicit MenuButton(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<MenuButton>& b);
    void gotomenu();
};

}  // namespace swish
