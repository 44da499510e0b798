#pragma once
// Trails a target from behind and above: eases towards the target's heading (its turn about
// the vertical, whatever its spin) and height and keeps looking at it. Idle without a target (normal play, where the glide moves this object).
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class CamFollow final : public Component {
public:
    explicit CamFollow(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<CamFollow>& b);

    void lateUpdate() override;
    void setTarget(Ref<SceneObject> t) { target = t; }

    Ref<SceneObject> target;
    float distance = 10;        // horizontal, behind the target along the eased heading
    float height = 5;           // above the target
    float heightDamping = 2;    // per second
    float rotationDamping = 3;  // per second
};

}  // namespace swish
