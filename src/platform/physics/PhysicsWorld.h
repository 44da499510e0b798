#pragma once
// The engine's narrow physics interface; the Bullet backend implements it. Game code never
// sees a Bullet type. The physics components (RigidBody, Collider) join and leave the world
// and move their bodies through it too; their Backend (the Bullet objects built for them) is
// the backend's.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/math/Vec.h"

namespace swish {

class Engine;
class Collider;
class RigidBody;
class SceneObject;

struct RaycastHit {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
};

class PhysicsWorld {
public:
    virtual ~PhysicsWorld() = default;
    // One fixed step: read moved static/kinematic poses, step, write dynamic poses, report.
    virtual void step(float dt) = 0;
    // Nearest solid collider along a ray of limited length. Triggers are not hit: the ray
    // passes through trigger volumes (a tap ray at the resting ball must not stop in the goal
    // trigger in front of it). Colliders added or moved since the last step are seen.
    virtual std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance) = 0;
    virtual Vec3 gravity() const = 0;
    virtual void setGravity(Vec3 g) = 0;

    // The physics components' side: enabled bodies and colliders join the world, disabled or
    // destroyed ones leave it; a changed shape, trigger flag, mass, kinematic or continuous
    // flag rebuilds the object's group at the next step.
    virtual void attach(RigidBody& rb) = 0;
    virtual void detach(RigidBody& rb) = 0;
    virtual void attach(Collider& c) = 0;
    virtual void detach(Collider& c) = 0;
    virtual void invalidate(SceneObject& obj) = 0;
    // A built body's motion (RigidBody asks only once the world has built it). Setting it on a
    // body that is not dynamic does nothing; on a sleeping one it wakes it.
    virtual Vec3 velocity(const RigidBody& rb) const = 0;
    virtual Vec3 angularVelocity(const RigidBody& rb) const = 0;
    virtual void setVelocity(RigidBody& rb, Vec3 v) = 0;
    virtual void setAngularVelocity(RigidBody& rb, Vec3 w) = 0;
    virtual void applyTorqueImpulse(RigidBody& rb, Vec3 t) = 0;

    // Wall time inside the backend's own step (Bullet's, with the engine's hooks that run
    // within it), summed over the steps taken while profiling is on: what the engine's layer
    // costs on top of the library is the rest. Off by default, so a step reads no clock.
    struct Profile {
        double backendSeconds = 0;
        int64_t steps = 0;
    };
    void setProfiling(bool on) { profiling_ = on; }
    const Profile& profile() const { return profile_; }

protected:
    bool profiling_ = false;
    Profile profile_;
};

std::unique_ptr<PhysicsWorld> createBulletWorld(Engine& engine);

class ComponentRegistry;
void registerPhysicsComponents(ComponentRegistry& r);  // physics/ and camera/

}  // namespace swish
