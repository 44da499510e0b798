#pragma once
// Gives the hoop its rim: a ring of twelve small solid spheres a ball can bounce off. A hard
// hit on the ring sets the rim's drawn parts wobbling about the point where the ring meets the
// board; the solid spheres never move, so the wobble is only seen.
#include <cstdint>
#include <vector>

#include "platform/core/Reflect.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/scene/Component.h"

namespace swish {

class GoalHoop final : public Component {
public:
    // The ring in the hoop's own coordinates (tools/gen_scenes.py lays the rim out on it).
    static constexpr Vec3 kRingCentre{0.088f, 2.874f, 1.109f};
    static constexpr float kRingRadius = 1.046f;

    explicit GoalHoop(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<GoalHoop>& b);
    void start() override;
    void update() override;
    void onCollisionEnter(const Collision& c) override;

    std::vector<Ref<SceneObject>> rimParts;  // children of this object that draw the rim
    float hardHitSpeed = 4;    // a ball's speed against the ring above which the rim wobbles
    float wobbleDegrees = 3;   // tilt of the hardest hit's first swing
    float wobbleSeconds = 0.7f;
    float wobbleHz = 7;

    // Hard hits on the ring so far (the camera's punch counts them).
    int32_t hardHits() const { return hardHits_; }
    // The rim's tilt now, in degrees (0 at rest).
    float tilt() const;

private:
    struct Rest {
        Ref<SceneObject> part;
        Vec3 position;
        Quat rotation;
    };
    std::vector<Rest> rest_;
    int32_t hardHits_ = 0;
    float amplitude_ = 0;
    float age_ = -1;  // seconds since the last hard hit; negative at rest
};

}  // namespace swish
