#pragma once
// Removes its object 15 scaled seconds after the object's first activation.
#include "platform/runtime/Component.h"
#include "platform/scenes/Registry.h"

namespace swish {

class DestoryOnStart final : public Component {
public:
    explicit DestoryOnStart(SceneObject& o) : Component(o) {}
    void start() override;
};

}  // namespace swish
