#pragma once
// The level-up panel's button: asks the match manager for the next level.
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class GameMgr;

class NextButton final : public Component {
public:
    explicit NextButton(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<NextButton>& b);
    void start() override;
    void startnext();

    Ref<GameMgr> gamemanagerscript;
};

}  // namespace swish
