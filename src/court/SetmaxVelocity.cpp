#include "court/SetmaxVelocity.h"

#include "platform/reflect/Registry.h"

#include <cassert>

namespace swish {

void SetmaxVelocity::reflect(TypeBuilder<SetmaxVelocity>& b) {
    b.field("maxVelocity", &SetmaxVelocity::maxVelocity);
}

void SetmaxVelocity::start() {
    body = getComponent<RigidBody>();
    assert(body && "SetmaxVelocity needs a RigidBody on its object");
    body->setMaxDepenetrationVelocity(10);
    body->setMaxAngularVelocity(3);
}

void SetmaxVelocity::fixedUpdate() {
    if (!body) return;  // not started yet
    const Vec3 v = body->velocity();
    const float s = v.length();
    // A brake, not a clamp: the speed only drifts down towards maxVelocity.
    if (s > maxVelocity) body->addForce(-v.normalized() * (s - maxVelocity), ForceMode::Force);
}

}  // namespace swish
