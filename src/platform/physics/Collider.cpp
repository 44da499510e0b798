/*
 * Passes a collider's enabling, disabling and destruction on to the physics world and keeps its
 * authored shape and material. A shape setter stores the value first, then has the object's whole
 * group rebuilt.
 */
#include "platform/physics/Collider.h"

#include <cassert>

#include "platform/engine/Engine.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/Registry.h"

namespace swish {

Collider::~Collider() {
    // A backend still set means the world still points at this collider, so it must leave before
    // its memory goes.
    if (backend_) engine().physics().detach(*this);
}

void Collider::onEnable() { engine().physics().attach(*this); }
void Collider::onDisable() { engine().physics().detach(*this); }
void Collider::onDestroy() { engine().physics().detach(*this); }

void Collider::shapeChanged() {
    // A disabled collider is in no group, so its new value just waits in the field until it is
    // enabled.
    if (enabledState()) engine().physics().invalidate(object());
}

void Collider::setTrigger(bool on) {
    isTrigger_ = on;
    shapeChanged();
}
void Collider::setCenter(Vec3 c) {
    center_ = c;
    shapeChanged();
}
// Materials are read at every step; no rebuild needed.
void Collider::setBounciness(float b) { bounciness_ = b; }
void Collider::setFriction(float f) { friction_ = f; }

RigidBody* Collider::attachedRigidBody() const { return object().getComponent<RigidBody>(); }

void SphereCollider::reflect(TypeBuilder<SphereCollider>& b) {
    reflectCommon(b);
    b.field("radius", &SphereCollider::radius_);
}
void SphereCollider::setRadius(float r) {
    assert(r >= 0);
    radius_ = r;
    shapeChanged();
}

void BoxCollider::reflect(TypeBuilder<BoxCollider>& b) {
    reflectCommon(b);
    b.field("size", &BoxCollider::size_);
}
void BoxCollider::setSize(Vec3 s) {
    size_ = s;
    shapeChanged();
}

}  // namespace swish
