#pragma once
// The engine's narrow physics interface; the Bullet backend implements it. Game code never
// sees a Bullet type.
#include <memory>
#include <optional>

#include "platform/math/Vec.h"

namespace swish {

class Engine;
class Collider;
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
};

std::unique_ptr<PhysicsWorld> createBulletWorld(Engine& engine);

}  // namespace swish
