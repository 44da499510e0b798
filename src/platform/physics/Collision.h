#pragma once
// What a collision-begin report carries to the components of both objects.
#include "platform/core/Ref.h"
#include "platform/math/Vec.h"

namespace swish {

class SceneObject;
class Collider;

struct Collision {
    Ref<SceneObject> other;       // the other object
    Collider* otherCollider = nullptr;
    Vec3 relativeVelocity{};      // velocity of this body minus the other's, at the contact
    Vec3 point{};                 // a contact point, world space
    Vec3 normal{};                // contact normal, pointing from the other body to this one
};

}  // namespace swish
