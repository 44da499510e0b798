/*
 * Places boxes, spheres and balls in an engine's scene and gives tests a record to assert on. Each
 * builder creates an object, sets its position, adds its components and hands back references or
 * pointers to what the scene holds. A ball also carries a log that gathers contacts and velocities
 * while the engine steps, so a test builds first, then steps, then reads the lists.
 */
#pragma once
// Builders for small physics scenes and a component that logs what the physics reports.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/scene/Scene.h"
#include "support/TestEngine.h"

namespace swish::test {

// One engine frame of 0.02 s runs exactly one physics step.
constexpr float kStep = 0.02f;

struct ContactLog final : Component {
    explicit ContactLog(SceneObject& o) : Component(o) {}
    struct Hit {
        std::string other;
        Vec3 relativeVelocity, point, normal;
        // The value of steps when the hit came in; fixedUpdate counts it up from 0.
        int step;
        const Collider* collider;  // the other object's collider that was touched
    };
    std::vector<Hit> collisions;
    std::vector<std::string> triggers;  // names of the other colliders' objects
    std::vector<Vec3> velocities;       // own body's velocity at every fixed step, before it
    std::function<void(ContactLog&, const Collision&)> onHit;
    std::function<void(ContactLog&, Collider&)> onTrigger;
    int steps = 0;

    void fixedUpdate() override {
        ++steps;
        // On an object with no body, velocities stays empty while steps goes on counting.
        if (auto* rb = getComponent<RigidBody>()) velocities.push_back(rb->velocity());
    }
    void onCollisionEnter(const Collision& c) override {
        collisions.push_back(
            {c.other ? c.other->name() : std::string("?"), c.relativeVelocity, c.point, c.normal, steps, c.otherCollider});
        // Runs after the hit is stored, so the callback finds it at collisions.back().
        if (onHit) onHit(*this, c);
    }
    void onTriggerEnter(Collider& other) override {
        triggers.push_back(other.object().name());
        if (onTrigger) onTrigger(*this, other);
    }
    // Matches by object name, so hits on different objects sharing a name add up.
    int hitsWith(const std::string& name) const {
        int n = 0;
        for (auto& h : collisions) n += h.other == name;
        return n;
    }
};

// The size is in full edge lengths: at y -0.5 with height 1, the top lies at y 0.
inline SceneObject& makeBox(Engine& e, const std::string& name, Vec3 pos, Vec3 size, bool trigger = false) {
    SceneObject& o = e.scene().create(name);
    o.setPosition(pos);
    auto& box = o.addComponent<BoxCollider>();
    box.setSize(size);
    box.setTrigger(trigger);
    return o;
}

inline SceneObject& makeSphere(Engine& e, const std::string& name, Vec3 pos, float radius) {
    SceneObject& o = e.scene().create(name);
    o.setPosition(pos);
    o.addComponent<SphereCollider>().setRadius(radius);
    return o;
}

// Borrowed pointers, not to be used once the object is destroyed.
struct Ball {
    SceneObject* obj;
    RigidBody* body;
    ContactLog* log;
};

inline Ball makeBall(Engine& e, const std::string& name, Vec3 pos, float radius, bool continuous = false,
                     float mass = 1) {
    SceneObject& o = e.scene().create(name);
    o.setPosition(pos);
    // The body goes on before the sphere, so the collider never stands alone as a static one.
    auto& rb = o.addComponent<RigidBody>();
    rb.setMass(mass);
    rb.setContinuous(continuous);
    o.addComponent<SphereCollider>().setRadius(radius);
    auto& log = o.addComponent<ContactLog>();
    return {&o, &rb, &log};
}

}  // namespace swish::test
