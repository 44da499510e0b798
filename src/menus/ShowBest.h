#pragma once
// Shows the stored best score on the menu's label, so a player sees what to beat.
#include "platform/runtime/Component.h"
#include "platform/scenes/Registry.h"

namespace swish {

class ShowBest final : public Component {
public:
    explicit ShowBest(SceneObject& o) : Component(o) {}
    void start() override;
};

}  // namespace swish
