/*
 * Holds a body's settings and routes its motion to one of two places. While the world has built a
 * body, velocities are read from and written to it; otherwise they go to pending fields that are
 * applied when one is built. Force and Acceleration only add to sums that the next step takes,
 * while Impulse and VelocityChange alter the velocity at once.
 */
#include "platform/physics/RigidBody.h"

#include <algorithm>
#include <cassert>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/reflect/Registry.h"

namespace swish {

RigidBody::RigidBody(SceneObject& o) : Component(o) {}

RigidBody::~RigidBody() {
    if (backend_) engine().physics().detach(*this);
}

void RigidBody::reflect(TypeBuilder<RigidBody>& b) {
    // The limits on angular and depenetration velocity are not listed, so a scene cannot author
    // them; they change only through their setters.
    b.field("mass", &RigidBody::mass_);
    b.field("useGravity", &RigidBody::useGravity_);
    b.field("isKinematic", &RigidBody::isKinematic_);
    b.field("continuous", &RigidBody::continuous_);
    b.field("drag", &RigidBody::drag_);
    b.field("angularDrag", &RigidBody::angularDrag_);
}

void RigidBody::onEnable() { engine().physics().attach(*this); }
void RigidBody::onDisable() { engine().physics().detach(*this); }
void RigidBody::onDestroy() { engine().physics().detach(*this); }

// Structural settings rebuild the body at the next step.
void RigidBody::setMass(float m) {
    assert(m > 0 && "mass must be positive");
    mass_ = m;
    if (enabledState()) engine().physics().invalidate(object());
}
void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    if (enabledState()) engine().physics().invalidate(object());
}
void RigidBody::setContinuous(bool on) {
    continuous_ = on;
    if (enabledState()) engine().physics().invalidate(object());
}
void RigidBody::setDrag(float d) {
    assert(d >= 0);
    drag_ = d;
    if (enabledState()) engine().physics().invalidate(object());
}
void RigidBody::setAngularDrag(float d) {
    assert(d >= 0);
    angularDrag_ = d;
    if (enabledState()) engine().physics().invalidate(object());
}

// Unlike the setters above, the two limits are only stored and do not cause a rebuild.
void RigidBody::setMaxAngularVelocity(float w) {
    assert(w >= 0);
    maxAngularVelocity_ = w;
}
void RigidBody::setMaxDepenetrationVelocity(float v) {
    assert(v >= 0);
    maxDepenetrationVelocity_ = v;
}

Vec3 RigidBody::velocity() const {
    return backend_ ? engine().physics().velocity(*this) : pendingVelocity_;
}

Vec3 RigidBody::angularVelocity() const {
    return backend_ ? engine().physics().angularVelocity(*this) : pendingAngular_;
}

void RigidBody::setVelocity(Vec3 v) {
    if (!backend_) {
        pendingVelocity_ = v;  // a body spawned this frame gets it when it is built
        return;
    }
    engine().physics().setVelocity(*this, v);
}

void RigidBody::setAngularVelocity(Vec3 w) {
    if (!backend_) {
        pendingAngular_ = w;
        return;
    }
    engine().physics().setAngularVelocity(*this, w);
}

void RigidBody::addForce(Vec3 f, ForceMode mode) {
    if (isKinematic_) return;
    switch (mode) {
        case ForceMode::Force: force_ += f; return;
        // Scaled by mass so that the mass cancels out in the step: with mass 2, an acceleration of
        // 3 adds a force of 6.
        case ForceMode::Acceleration: force_ += f * mass_; return;
        // An impulse of 3 on mass 2 adds 1.5 to the speed. The lower bound keeps a zero mass from
        // dividing by zero. Going through velocity() lets several impulses add up even before the
        // body is built.
        case ForceMode::Impulse: setVelocity(velocity() + f / std::max(mass_, 1e-7f)); return;
        case ForceMode::VelocityChange: setVelocity(velocity() + f); return;
    }
}

void RigidBody::addTorque(Vec3 t, ForceMode mode) {
    if (isKinematic_) return;
    switch (mode) {
        case ForceMode::Force: torque_ += t; return;
        // Summed apart from torque_, because turning it into torque takes the body's inertia.
        case ForceMode::Acceleration: angularAcceleration_ += t; return;
        case ForceMode::Impulse:
            // Without a body there is no inertia to turn the impulse into a change of spin, so it
            // is summed separately from pendingAngular_.
            if (!backend_) {
                pendingAngularImpulse_ += t;
                return;
            }
            engine().physics().applyTorqueImpulse(*this, t);
            return;
        case ForceMode::VelocityChange: setAngularVelocity(angularVelocity() + t); return;
    }
}

}  // namespace swish
