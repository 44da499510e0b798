#pragma once
// Dynamic (or kinematic) body. Authored fields are read when the body enters the world (on
// enable); the setters below change a live body.
#include <memory>

#include "platform/core/Reflect.h"
#include "platform/math/Vec.h"
#include "platform/scene/Component.h"

namespace swish {

enum class ForceMode : int32_t { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 3 };

class RigidBody : public Component {
public:
    explicit RigidBody(SceneObject& o);
    ~RigidBody() override;
    static void reflect(TypeBuilder<RigidBody>& b);

    float mass() const { return mass_; }
    void setMass(float m);
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    bool isKinematic() const { return isKinematic_; }
    bool continuous() const { return continuous_; }
    void setContinuous(bool on);

    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;  // radians per second
    void setAngularVelocity(Vec3 w);
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float w);
    float maxDepenetrationVelocity() const { return maxDepenetrationVelocity_; }
    void setMaxDepenetrationVelocity(float v);
    // Linear and angular drag: the speed loses drag x step of itself per physics step.
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);

    // Force and Acceleration act over the next physics step and are then cleared; Impulse and
    // VelocityChange act at once.
    void addForce(Vec3 f, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 t, ForceMode mode = ForceMode::Force);

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    struct Backend;  // owned by the physics world
    Backend* backend() const { return backend_; }
    void setBackend(Backend* b) { backend_ = b; }

private:
    friend class BulletWorld;
    float mass_ = 1;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    bool continuous_ = false;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = 7;
    float maxDepenetrationVelocity_ = 1e10f;
    // Kept while no Bullet body exists (before the first step, while disabled) and applied when
    // one is built.
    Vec3 pendingVelocity_{}, pendingAngular_{};
    Vec3 pendingAngularImpulse_{};
    // Force-mode accumulators, handed to the next physics step and then cleared.
    Vec3 force_{}, torque_{};
    Vec3 angularAcceleration_{};  // turned into torque through the body's inertia at the step
    Backend* backend_ = nullptr;
};

}  // namespace swish
