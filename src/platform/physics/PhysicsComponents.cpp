/*
 * Registers the physics components and the camera under the names scenes use; each add also runs
 * the type's reflect, if any.
 */
#include "platform/camera/Camera.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/Registry.h"

namespace swish {

void registerPhysicsComponents(ComponentRegistry& r) {
    r.add<RigidBody>("RigidBody");
    r.add<SphereCollider>("SphereCollider");
    r.add<BoxCollider>("BoxCollider");
    r.add<Camera>("Camera");
}

}  // namespace swish
