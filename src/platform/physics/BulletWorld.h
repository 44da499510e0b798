#pragma once
// The Bullet backend of PhysicsWorld. Only the physics module includes this header; game code
// sees PhysicsWorld, RigidBody and the colliders.
//
// Model: every scene object with enabled physics components has one PhysicsGroup. A group with
// a RigidBody owns one btRigidBody whose shape is made of the object's solid colliders. Without
// a body, several solid colliders share one static btCollisionObject with a compound shape, so
// that a moving object is one broadphase proxy placed once per move (the hoop's rim is twelve
// spheres that move every step); a lone solid collider, and every trigger, is a
// btCollisionObject of its own that follows the object's pose. Any change to what a group is
// made of tears its Bullet objects down at once (so Bullet never points at a dead component)
// and the group is rebuilt at the next step or ray cast.
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace swish {

struct PhysicsGroup;

// A collider's share of a group: its scaled shape and, unless it is a solid child of the
// group's body, its own collision object.
struct Collider::Backend {
    PhysicsGroup* group = nullptr;
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object;  // null for a solid of a body or of a static compound
    Vec3 center{};                              // centre in the object's frame, scaled
};

struct RigidBody::Backend {
    PhysicsGroup* group = nullptr;
    std::unique_ptr<btCollisionShape> ownShape;  // compound or empty shape; null when a collider's shape is used
    std::unique_ptr<btRigidBody> body;
    std::vector<Collider*> solids;  // the body's colliders, in compound child order
    bool dynamic = false;
    // The body's turn as of the last write-back, made a quaternion only when the object's
    // rotation is read.
    struct Turn final : SceneObject::PendingRotation {
        btMatrix3x3 basis;
        Quat rotation() const override;
    } turn;
    // The turn before the last written-back step, which the object is drawn from.
    Turn fromTurn;
    // State at the start of the step, for the relative velocity of contacts and for drawing
    // between the steps.
    btVector3 startVelocity{0, 0, 0}, startAngular{0, 0, 0}, startOrigin{0, 0, 0};
    btMatrix3x3 startBasis = btMatrix3x3::getIdentity();
};

// The solid colliders of an object without a RigidBody, when it has more than one.
struct StaticCompound {
    std::vector<Collider*> solids;  // in compound child order
    std::unique_ptr<btCompoundShape> shape;
    std::unique_ptr<btCollisionObject> object;
};

struct PhysicsGroup {
    SceneObject* object = nullptr;
    RigidBody* rigidBody = nullptr;   // the object's enabled RigidBody, if any
    std::vector<Collider*> colliders; // its enabled colliders, in enabling order
    std::unique_ptr<RigidBody::Backend> body;
    std::unique_ptr<StaticCompound> compound;
    std::vector<std::unique_ptr<Collider::Backend>> parts;
    bool built = false;
    uint64_t syncedPose = 0;  // pose version the Bullet objects were last placed at
    Vec3 builtScale{1, 1, 1};
    size_t slot = 0;  // index in the world's list of groups
};

class BulletWorld final : public PhysicsWorld {
public:
    explicit BulletWorld(Engine& engine);
    ~BulletWorld() override;

    void step(float dt) override;
    // Triggers are not hit: a ray passes through trigger volumes (the shot ray at the resting
    // ball must not stop in the goal trigger). Bodies without colliders are not hit either.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance) override;
    Vec3 gravity() const override;
    void setGravity(Vec3 g) override;

    // Component side.
    void attach(RigidBody& rb) override;
    void detach(RigidBody& rb) override;
    void attach(Collider& c) override;
    void detach(Collider& c) override;
    void invalidate(SceneObject& obj) override;
    Vec3 velocity(const RigidBody& rb) const override;
    Vec3 angularVelocity(const RigidBody& rb) const override;
    void setVelocity(RigidBody& rb, Vec3 v) override;
    void setAngularVelocity(RigidBody& rb, Vec3 w) override;
    void applyTorqueImpulse(RigidBody& rb, Vec3 t) override;
    // Wakes a sleeping body (a velocity or force was given).
    static void wake(RigidBody::Backend& b);

    // Number of Bullet collision objects in the world (tests check the lifecycle with it).
    int bulletObjectCount() const;

    // Called by the Bullet world subclass inside its step.
    void beforeSolve(btContactSolverInfo& info);
    void beforeIntegrate();

private:
    class DynamicsWorld;
    using Pair = std::pair<const Collider*, const Collider*>;  // lower address first
    struct Report {
        Pair key;
        Ref<SceneObject> a, b;
        Ref<Collider> colliderA, colliderB;
        bool trigger = false;
        Vec3 relativeVelocity;  // a's minus b's
        Vec3 point, normal;     // normal from b to a
    };

    PhysicsGroup* groupOf(SceneObject& obj, bool create);
    void dropIfEmpty(PhysicsGroup& g);
    void build(PhysicsGroup& g);
    void teardown(PhysicsGroup& g);
    void buildBody(PhysicsGroup& g, const btTransform& pose);
    void buildCompound(PhysicsGroup& g, const btTransform& pose);
    static std::unique_ptr<btCompoundShape> compoundOf(const std::vector<Collider*>& solids);
    void addStatic(btCollisionObject& o, const btTransform& pose);
    void place(PhysicsGroup& g);
    void placeTriggersOfBody(PhysicsGroup& g);
    // Wakes sleeping bodies whose bounds touch the group's static or kinematic parts.
    void wakeBodiesNear(const PhysicsGroup& moved);
    // Builds what is missing and applies poses the scene changed (moves and teleports).
    void flush();
    void writeBack();
    void collectContacts();
    void deliver();
    void forgetPairsOf(const Collider* c);
    Collider* colliderAt(const btCollisionObject* o, int childIndex) const;
    // The object's contact points all belong to one collider (it is not a compound of several).
    static bool oneColliderPerPoint(const btCollisionObject* o);
    Vec3 pointVelocity(const btCollisionObject* o, const btVector3& p) const;

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox_, boxSphere_;  // outlive the dispatcher
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<DynamicsWorld> world_;
    std::vector<std::unique_ptr<PhysicsGroup>> groups_;  // creation order keeps steps deterministic; null: dropped
    size_t holes_ = 0;                                   // null entries in groups_
    std::unordered_map<SceneObject*, PhysicsGroup*> byObject_;
    std::vector<PhysicsGroup*> bodies_;                   // built groups with a dynamic body
    // Pairs touching after the last step, sorted, and the ones of the step being collected:
    // flat lists that keep their storage, so a step with balls in play allocates nothing.
    std::vector<Pair> touching_, touchingNow_;
    std::vector<Report> reports_, delivering_;
    std::vector<Ref<Component>> receivers_;
    float stepLength_ = 0.02f;
    int sleepersSeen_ = -1;  // during a flush: whether any body sleeps (-1: not looked yet)
};

}  // namespace swish
