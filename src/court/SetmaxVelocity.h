#pragma once
// Caps a ball's spin and push-out speed, and brakes it while it is faster than maxVelocity.
#include "platform/core/Reflect.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Component.h"

namespace swish {

class SetmaxVelocity final : public Component {
public:
    explicit SetmaxVelocity(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<SetmaxVelocity>& b);
    void start() override;
    void fixedUpdate() override;

    float maxVelocity = 0;
    Ref<RigidBody> body;
};

}  // namespace swish
