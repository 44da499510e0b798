#pragma once
// Removes its object 15 scaled seconds after the object's first activation.
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class DestoryOnStart final : public Component {
public:
    explicit DestoryOnStart(SceneObject& o) : Component(o) {}
    void start() override;
};

}  // namespace swish
