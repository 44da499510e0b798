#pragma once
// Gives the hoop its rim: a ring of twelve small solid spheres a ball can bounce off.
#include "platform/core/Reflect.h"
#include "platform/math/Vec.h"
#include "platform/scene/Component.h"

namespace swish {

class GoalHoop final : public Component {
public:
    // The ring in the hoop's own coordinates (tools/gen_scenes.py lays the rim out on it).
    static constexpr Vec3 kRingCentre{0.088f, 2.874f, 1.109f};
    static constexpr float kRingRadius = 1.046f;

    explicit GoalHoop(SceneObject& o) : Component(o) {}
    void start() override;
};

}  // namespace swish
