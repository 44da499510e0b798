#pragma once
// Colliders: sphere and box, solid or trigger, in the object's own coordinates and scaled by
// its world scale. Without a RigidBody on the same object a collider is static but follows its
// object's transform, pushing dynamic bodies it moves into.
#include "platform/core/Reflect.h"
#include "platform/math/Vec.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace swish {

class RigidBody;

class Collider : public Component {
public:
    explicit Collider(SceneObject& o) : Component(o) {}
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on);
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);
    // Material: restitution (bounciness) and friction, combined by the backend.
    float bounciness() const { return bounciness_; }
    void setBounciness(float b);
    float friction() const { return friction_; }
    void setFriction(float f);

    RigidBody* attachedRigidBody() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    struct Backend;
    Backend* backend() const { return backend_; }
    void setBackend(Backend* b) { backend_ = b; }

protected:
    // Shape changed: the backend rebuilds it.
    void shapeChanged();
    template <class T>
    static void reflectCommon(TypeBuilder<T>& b) {
        b.field("isTrigger", &T::isTrigger_);
        b.field("center", &T::center_);
        b.field("bounciness", &T::bounciness_);
        b.field("friction", &T::friction_);
        b.template base<Collider>();
    }

    bool isTrigger_ = false;
    Vec3 center_{};
    float bounciness_ = 0.6f;
    float friction_ = 0.5f;
    Backend* backend_ = nullptr;
};

class SphereCollider final : public Collider {
public:
    explicit SphereCollider(SceneObject& o) : Collider(o) {}
    static void reflect(TypeBuilder<SphereCollider>& b);
    float radius() const { return radius_; }
    void setRadius(float r);

private:
    friend class Collider;
    float radius_ = 0.5f;
};

class BoxCollider final : public Collider {
public:
    explicit BoxCollider(SceneObject& o) : Collider(o) {}
    static void reflect(TypeBuilder<BoxCollider>& b);
    Vec3 size() const { return size_; }
    void setSize(Vec3 s);

private:
    friend class Collider;
    Vec3 size_{1, 1, 1};
};

}  // namespace swish
