#pragma once
// Gives the hoop its rim: a ring of twelve small solid spheres a ball can bounce off.
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class GoalHoop final : public Component {
public:
    explicit GoalHoop(SceneObject& o) : Component(o) {}
    void start() override;
};

}  // namespace swish
