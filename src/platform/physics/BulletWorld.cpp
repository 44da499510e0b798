#include "platform/physics/BulletWorld.h"

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/physics/Collision.h"

namespace swish {

namespace {

btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 vec(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
Quat quat(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }

// What a Bullet object's user index says its user pointer is.
enum ObjectKind : int { kColliderObject = 1, kBodyObject = 2, kCompoundObject = 3 };

// A contact counts as touching when the bodies overlap, or nearly so, or the solver pushed.
constexpr btScalar kTouchSlop = 0.005f;
// Below these speeds for two seconds a body falls asleep (Bullet's defaults suit heavy crates).
constexpr btScalar kSleepLinear = 0.05f, kSleepAngular = 0.05f;

float maxAbs(Vec3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }
Vec3 absScale(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

std::unique_ptr<btCollisionShape> makeShape(const Collider& c, Vec3 worldScale) {
    if (auto* s = dynamic_cast<const SphereCollider*>(&c))
        return std::make_unique<btSphereShape>(std::max(s->radius() * maxAbs(worldScale), 1e-4f));
    auto* b = dynamic_cast<const BoxCollider*>(&c);
    assert(b && "unknown collider type");
    Vec3 half = scale(absScale(b->size()), absScale(worldScale)) * 0.5f;
    half = {std::max(half.x, 1e-4f), std::max(half.y, 1e-4f), std::max(half.z, 1e-4f)};
    auto box = std::make_unique<btBoxShape>(bt(half));
    // The margin sits inside the box; keep it from swallowing thin boxes.
    box->setMargin(std::min<btScalar>(box->getMargin(), std::min({half.x, half.y, half.z}) * 0.5f));
    return box;
}

// Smallest half-extent of a convex collider: the ball's own radius for a sphere.
float innerRadius(const Collider& c, Vec3 worldScale) {
    if (auto* s = dynamic_cast<const SphereCollider*>(&c)) return s->radius() * maxAbs(worldScale);
    const Vec3 half = scale(absScale(static_cast<const BoxCollider&>(c).size()), absScale(worldScale)) * 0.5f;
    return std::min({half.x, half.y, half.z});
}

// Bullet damps by v *= (1 - d)^dt; drag takes drag x dt of the speed per step.
btScalar bulletDamping(float drag, float dt) {
    const float keep = std::clamp(1.0f - drag * dt, 0.0f, 1.0f);
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

}  // namespace

// Bullet's dynamics world with the hooks this engine needs inside a step.
class BulletWorld::DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    DynamicsWorld(BulletWorld& owner, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                  btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), owner_(owner) {}

    void solveConstraints(btContactSolverInfo& info) override {
        owner_.beforeSolve(info);
        btDiscreteDynamicsWorld::solveConstraints(info);
    }

protected:
    // Bullet's speculative contacts carry no restitution, so a fast ball would stop dead on the
    // rim instead of bouncing. Continuous bodies rely on the motion clamp of integrateTransforms.
    void createPredictiveContacts(btScalar) override {}
    void integrateTransforms(btScalar dt) override {
        owner_.beforeIntegrate();
        btDiscreteDynamicsWorld::integrateTransforms(dt);
    }

private:
    BulletWorld& owner_;
};

namespace {
// The solver's scratch pools sized up front for a busy court, so that a step with more
// contacts than any before does not grow them in the middle of play.
class ReservedSolver final : public btSequentialImpulseConstraintSolver {
public:
    ReservedSolver() {
        constexpr int kBodies = 256, kContacts = 1024;
        m_tmpSolverBodyPool.reserve(kBodies);
        m_tmpSolverContactConstraintPool.reserve(kContacts);
        m_tmpSolverContactFrictionConstraintPool.reserve(2 * kContacts);
        m_tmpSolverContactRollingFrictionConstraintPool.reserve(kContacts);
        m_orderTmpConstraintPool.reserve(kContacts);
        m_orderFrictionConstraintPool.reserve(2 * kContacts);
    }
};
}  // namespace

BulletWorld::BulletWorld(Engine&) {
    // Bullet's default pools hold 4,096 contact manifolds and algorithms, megabytes that are
    // written through at start-up; a court has a few dozen pairs at most.
    btDefaultCollisionConstructionInfo pools;
    pools.m_defaultMaxPersistentManifoldPoolSize = 512;
    pools.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(pools);
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    // A ball against the floor, a wall or the backboard has a closed-form answer; the general
    // convex test (GJK and EPA) it would otherwise get costs several times more.
    sphereBox_.m_swapped = false;
    boxSphere_.m_swapped = true;
    dispatcher_->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox_);
    dispatcher_->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere_);
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<ReservedSolver>();
    world_ = std::make_unique<DynamicsWorld>(*this, dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity({0, -9.81f, 0});
    // Static colliders are re-placed by hand when their object moves.
    world_->setForceUpdateAllAabbs(false);
    btContactSolverInfo& info = world_->getSolverInfo();
    info.m_numIterations = 10;
    info.m_splitImpulse = true;  // push-out of overlaps adds no bounce
    touching_.reserve(256);
    touchingNow_.reserve(256);
    reports_.reserve(64);
    delivering_.reserve(64);
    receivers_.reserve(32);
}

BulletWorld::~BulletWorld() {
    for (auto& g : groups_)
        if (g) teardown(*g);
}

Vec3 BulletWorld::gravity() const { return vec(world_->getGravity()); }
void BulletWorld::setGravity(Vec3 g) { world_->setGravity(bt(g)); }

int BulletWorld::bulletObjectCount() const { return world_->getNumCollisionObjects(); }

// --- membership ---------------------------------------------------------------------------

PhysicsGroup* BulletWorld::groupOf(SceneObject& obj, bool create) {
    auto it = byObject_.find(&obj);
    if (it != byObject_.end()) return it->second;
    if (!create) return nullptr;
    groups_.push_back(std::make_unique<PhysicsGroup>());
    PhysicsGroup* g = groups_.back().get();
    g->slot = groups_.size() - 1;
    g->object = &obj;
    byObject_[&obj] = g;
    return g;
}

void BulletWorld::dropIfEmpty(PhysicsGroup& g) {
    if (g.rigidBody || !g.colliders.empty()) return;
    teardown(g);
    byObject_.erase(g.object);
    // A scene leaving drops every group one by one: each leaves a hole, and the list is closed
    // up (in order) once holes are half of it, so a whole scene costs linear time, not the
    // quadratic one of erasing each from the middle.
    groups_[g.slot].reset();
    if (++holes_ * 2 < groups_.size()) return;
    std::erase(groups_, nullptr);
    for (size_t i = 0; i < groups_.size(); ++i) groups_[i]->slot = i;
    holes_ = 0;
}

void BulletWorld::attach(RigidBody& rb) {
    PhysicsGroup& g = *groupOf(rb.object(), true);
    assert((!g.rigidBody || g.rigidBody == &rb) && "one RigidBody per object");
    teardown(g);
    g.rigidBody = &rb;
}

void BulletWorld::detach(RigidBody& rb) {
    PhysicsGroup* g = groupOf(rb.object(), false);
    if (!g || g->rigidBody != &rb) return;
    teardown(*g);
    g->rigidBody = nullptr;
    rb.force_ = rb.torque_ = rb.angularAcceleration_ = {};  // meant for a step it will not take
    dropIfEmpty(*g);
}

void BulletWorld::attach(Collider& c) {
    PhysicsGroup& g = *groupOf(c.object(), true);
    teardown(g);
    if (std::find(g.colliders.begin(), g.colliders.end(), &c) == g.colliders.end()) g.colliders.push_back(&c);
}

void BulletWorld::detach(Collider& c) {
    PhysicsGroup* g = groupOf(c.object(), false);
    if (!g) return;
    auto it = std::find(g->colliders.begin(), g->colliders.end(), &c);
    if (it == g->colliders.end()) return;
    teardown(*g);
    g->colliders.erase(it);
    // Re-entering later is a new begin.
    forgetPairsOf(&c);
    dropIfEmpty(*g);
}

void BulletWorld::invalidate(SceneObject& obj) {
    if (PhysicsGroup* g = groupOf(obj, false)) teardown(*g);
}

void BulletWorld::forgetPairsOf(const Collider* c) {
    std::erase_if(touching_, [c](const Pair& p) { return p.first == c || p.second == c; });
}

// --- building -----------------------------------------------------------------------------

void BulletWorld::teardown(PhysicsGroup& g) {
    if (!g.built) return;
    if (g.body) {
        g.object->settleRotation();  // the turn it may still point at goes with the body
        g.object->clearStepStart();
        btRigidBody& body = *g.body->body;
        RigidBody& rb = *g.rigidBody;
        if (g.body->dynamic) {
            // The body's motion outlives a rebuild or a deactivation.
            rb.pendingVelocity_ = vec(body.getLinearVelocity());
            rb.pendingAngular_ = vec(body.getAngularVelocity());
            bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), &g), bodies_.end());
        }
        world_->removeRigidBody(&body);
        rb.setBackend(nullptr);
        g.body.reset();
    }
    if (g.compound) {
        world_->removeCollisionObject(g.compound->object.get());
        g.compound.reset();
    }
    for (auto& p : g.parts) {
        if (p->object) world_->removeCollisionObject(p->object.get());
        p->collider->setBackend(nullptr);
    }
    g.parts.clear();
    g.built = false;
}

namespace {
btTransform poseOf(Vec3 pos, Quat rot) { return btTransform(bt(rot), bt(pos)); }
}  // namespace

void BulletWorld::build(PhysicsGroup& g) {
    assert(!g.built);
    SceneObject& o = *g.object;
    const Vec3 pos = o.position();
    const Quat rot = o.rotation();
    const Vec3 s = o.lossyScale();
    const bool onBody = g.rigidBody != nullptr;
    g.builtScale = s;
    const bool compound =
        !onBody && std::count_if(g.colliders.begin(), g.colliders.end(), [](Collider* c) { return !c->isTrigger(); }) > 1;

    for (Collider* c : g.colliders) {
        auto part = std::make_unique<Collider::Backend>();
        part->group = &g;
        part->collider = c;
        part->shape = makeShape(*c, s);
        part->center = scale(c->center(), s);
        if (c->isTrigger() || (!onBody && !compound)) {
            auto obj = std::make_unique<btCollisionObject>();
            obj->setCollisionShape(part->shape.get());
            const btTransform t = poseOf(pos + rot * part->center, rot);
            obj->setUserPointer(part.get());
            obj->setUserIndex(kColliderObject);
            obj->setCollisionFlags(c->isTrigger() ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0);
            if (onBody) {
                // A trigger carried by a body moves with it and may meet static colliders.
                obj->setWorldTransform(t);
                obj->setInterpolationWorldTransform(t);
                obj->setCollisionFlags(obj->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
                obj->setActivationState(DISABLE_DEACTIVATION);
                world_->addCollisionObject(obj.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            } else {
                addStatic(*obj, t);
            }
            part->object = std::move(obj);
        }
        c->setBackend(part.get());
        g.parts.push_back(std::move(part));
    }
    if (onBody) buildBody(g, poseOf(pos, rot));
    if (compound) buildCompound(g, poseOf(pos, rot));
    g.built = true;
    g.syncedPose = o.poseVersion();
}

// The colliders' shapes at their centres, child i being solids[i].
std::unique_ptr<btCompoundShape> BulletWorld::compoundOf(const std::vector<Collider*>& solids) {
    auto compound = std::make_unique<btCompoundShape>();
    for (Collider* c : solids)
        compound->addChildShape(btTransform(btQuaternion::getIdentity(), bt(c->backend()->center)),
                                c->backend()->shape.get());
    return compound;
}

void BulletWorld::addStatic(btCollisionObject& o, const btTransform& pose) {
    o.setWorldTransform(pose);
    o.setInterpolationWorldTransform(pose);
    o.setCollisionFlags(o.getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    o.setActivationState(ISLAND_SLEEPING);  // as Bullet keeps static bodies
    world_->addCollisionObject(&o, btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
}

// The children sit at the colliders' centres in the object's frame, so the one object takes
// the object's pose as it is. Bullet's swept test passes over an object that a body already
// touches, so a ball on one rim sphere is not swept against the others; a shot moves the ball
// less than its own radius a step, so the discrete test still meets them.
void BulletWorld::buildCompound(PhysicsGroup& g, const btTransform& pose) {
    auto sc = std::make_unique<StaticCompound>();
    for (auto& p : g.parts)
        if (!p->object) sc->solids.push_back(p->collider);
    sc->shape = compoundOf(sc->solids);
    sc->object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *sc->object;
    o.setCollisionShape(sc->shape.get());
    o.setUserPointer(sc.get());
    o.setUserIndex(kCompoundObject);
    addStatic(o, pose);
    g.compound = std::move(sc);
}

void BulletWorld::buildBody(PhysicsGroup& g, const btTransform& pose) {
    RigidBody& rb = *g.rigidBody;
    auto b = std::make_unique<RigidBody::Backend>();
    b->group = &g;
    for (auto& p : g.parts)
        if (!p->object) b->solids.push_back(p->collider);

    btCollisionShape* shape = nullptr;
    Collider::Backend* single = nullptr;
    if (b->solids.size() == 1) {
        single = b->solids[0]->backend();
        if (single->center == Vec3{}) shape = single->shape.get();
    }
    if (!shape && !b->solids.empty()) {
        b->ownShape = compoundOf(b->solids);
        shape = b->ownShape.get();
    }
    const bool hasShape = shape != nullptr;
    if (!hasShape) {
        b->ownShape = std::make_unique<btEmptyShape>();
        shape = b->ownShape.get();
    }

    const bool kinematic = rb.isKinematic();
    b->dynamic = !kinematic;
    const float mass = kinematic ? 0.0f : std::max(rb.mass(), 1e-7f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic) {
        if (hasShape) shape->calculateLocalInertia(mass, inertia);
        else inertia = btVector3(1, 1, 1) * (0.1f * mass);  // a ball of radius 0.5
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = pose;
    info.m_linearDamping = bulletDamping(rb.drag(), stepLength_);
    info.m_angularDamping = bulletDamping(rb.angularDrag(), stepLength_);
    info.m_linearSleepingThreshold = kSleepLinear;
    info.m_angularSleepingThreshold = kSleepAngular;
    b->body = std::make_unique<btRigidBody>(info);
    btRigidBody& body = *b->body;
    body.setUserPointer(b.get());
    body.setUserIndex(kBodyObject);
    if (!rb.useGravity()) body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (kinematic) {
        body.setCollisionFlags(body.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.setActivationState(DISABLE_DEACTIVATION);
    }
    if (hasShape) world_->addRigidBody(&body);
    else world_->addRigidBody(&body, btBroadphaseProxy::DefaultFilter, 0);  // collides with nothing
    if (!rb.useGravity()) body.setGravity({0, 0, 0});

    if (!kinematic) {
        if (rb.continuous() && shape->isConvex() && single) {
            // The swept sphere is a little smaller than the body: the clamped motion then ends
            // in a slight overlap, which the next step's contact test sees (a sphere exactly
            // touching another gets no contact and would stay stuck there).
            const float r = innerRadius(*single->collider, g.builtScale);
            body.setCcdMotionThreshold(r * 0.25f);
            body.setCcdSweptSphereRadius(r - std::min(0.1f * r, 0.01f));
        }
        body.setLinearVelocity(bt(rb.pendingVelocity_));
        body.setAngularVelocity(bt(rb.pendingAngular_));
        if (rb.pendingAngularImpulse_ != Vec3{}) body.applyTorqueImpulse(bt(rb.pendingAngularImpulse_));
        rb.pendingAngularImpulse_ = {};
        bodies_.push_back(&g);
    }
    rb.setBackend(b.get());
    g.body = std::move(b);
}

// --- poses --------------------------------------------------------------------------------

void BulletWorld::wake(RigidBody::Backend& b) {
    if (b.dynamic && !b.body->isActive()) b.body->activate(true);
}

Vec3 BulletWorld::velocity(const RigidBody& rb) const { return vec(rb.backend()->body->getLinearVelocity()); }
Vec3 BulletWorld::angularVelocity(const RigidBody& rb) const { return vec(rb.backend()->body->getAngularVelocity()); }

void BulletWorld::setVelocity(RigidBody& rb, Vec3 v) {
    RigidBody::Backend& b = *rb.backend();
    if (!b.dynamic) return;
    b.body->setLinearVelocity(bt(v));
    wake(b);
}

void BulletWorld::setAngularVelocity(RigidBody& rb, Vec3 w) {
    RigidBody::Backend& b = *rb.backend();
    if (!b.dynamic) return;
    b.body->setAngularVelocity(bt(w));
    wake(b);
}

void BulletWorld::applyTorqueImpulse(RigidBody& rb, Vec3 t) {
    RigidBody::Backend& b = *rb.backend();
    b.body->applyTorqueImpulse(bt(t));
    wake(b);
}

void BulletWorld::wakeBodiesNear(const PhysicsGroup& moved) {
    // Most steps every ball is awake: one look at them serves every group a flush moves (no
    // body falls asleep between steps; one woken here only makes a later look needless).
    if (sleepersSeen_ < 0)
        sleepersSeen_ = std::any_of(bodies_.begin(), bodies_.end(),
                                    [](const PhysicsGroup* g) { return !g->body->body->isActive(); });
    if (!sleepersSeen_) return;
    for (PhysicsGroup* g : bodies_) {
        btRigidBody& body = *g->body->body;
        if (body.isActive() || !body.getBroadphaseHandle() || g == &moved) continue;
        const btBroadphaseProxy* q = body.getBroadphaseHandle();
        auto touches = [&](const btCollisionObject& o) {
            const btBroadphaseProxy* p = o.getBroadphaseHandle();
            return p && TestAabbAgainstAabb2(p->m_aabbMin, p->m_aabbMax, q->m_aabbMin, q->m_aabbMax);
        };
        bool near = (moved.body && !moved.body->dynamic && touches(*moved.body->body)) ||
                    (moved.compound && touches(*moved.compound->object));
        for (size_t i = 0; i < moved.parts.size() && !near; ++i)
            near = moved.parts[i]->object && touches(*moved.parts[i]->object);
        if (near) body.activate(true);
    }
}

// The scene moved the object: static and kinematic parts follow, a dynamic body is teleported
// (no velocity comes of it, nothing is swept on the way).
void BulletWorld::place(PhysicsGroup& g) {
    SceneObject& o = *g.object;
    const Vec3 pos = o.position();
    const Quat rot = o.rotation();
    const btMatrix3x3 basis(bt(rot));  // the object's own parts share one turn
    if (g.compound) {
        btCollisionObject& c = *g.compound->object;
        const btTransform t(basis, bt(pos));
        c.setWorldTransform(t);
        c.setInterpolationWorldTransform(t);
        world_->updateSingleAabb(&c);
    }
    for (auto& p : g.parts) {
        if (!p->object) continue;
        const btTransform t(basis, bt(pos + rot * p->center));
        p->object->setWorldTransform(t);
        p->object->setInterpolationWorldTransform(t);
        world_->updateSingleAabb(p->object.get());
    }
    if (g.body) {
        btRigidBody& body = *g.body->body;
        body.setCenterOfMassTransform(poseOf(pos, rot));
        world_->updateSingleAabb(&body);
        if (g.body->dynamic) body.activate(true);
    }
    wakeBodiesNear(g);  // a sleeping ball would not notice being pushed
    g.syncedPose = o.poseVersion();
}

void BulletWorld::placeTriggersOfBody(PhysicsGroup& g) {
    const btTransform& bodyPose = g.body->body->getWorldTransform();
    for (auto& p : g.parts) {
        if (!p->object) continue;
        btTransform t = bodyPose;
        t.setOrigin(bodyPose * bt(p->center));
        p->object->setWorldTransform(t);
        p->object->setInterpolationWorldTransform(t);
        world_->updateSingleAabb(p->object.get());
    }
}

void BulletWorld::flush() {
    sleepersSeen_ = -1;
    for (auto& gp : groups_) {
        if (!gp) continue;
        PhysicsGroup& g = *gp;
        if (!g.built) {
            build(g);
            continue;
        }
        if (g.object->poseVersion() == g.syncedPose) continue;
        const Vec3 s = g.object->lossyScale();
        if (!(s == g.builtScale)) {
            teardown(g);
            build(g);
            continue;
        }
        place(g);
    }
}

void BulletWorld::writeBack() {
    for (PhysicsGroup* g : bodies_) {
        btRigidBody& body = *g->body->body;
        if (!body.isActive()) {
            g->object->clearStepStart();  // still: drawn where it lies
            continue;
        }
        const btTransform& t = body.getWorldTransform();
        RigidBody::Backend& b = *g->body;
        b.turn.basis = t.getBasis();
        b.fromTurn.basis = b.startBasis;
        g->object->setPositionAndPendingRotation(vec(t.getOrigin()), b.turn);
        g->object->setStepStart(vec(b.startOrigin), b.fromTurn);
        g->syncedPose = g->object->poseVersion();
        placeTriggersOfBody(*g);
    }
}

Quat RigidBody::Backend::Turn::rotation() const {
    btQuaternion q;
    basis.getRotation(q);
    return quat(q);
}

// --- inside the Bullet step ----------------------------------------------------------------

namespace {
// A compound's child index names its collider; a lone shape's points carry -1.
Collider* childAt(const std::vector<Collider*>& solids, int childIndex) {
    if (solids.empty()) return nullptr;
    if (childIndex >= 0 && childIndex < int(solids.size())) return solids[size_t(childIndex)];
    return solids[0];
}
}  // namespace

Collider* BulletWorld::colliderAt(const btCollisionObject* o, int childIndex) const {
    switch (o->getUserIndex()) {
        case kColliderObject: return static_cast<Collider::Backend*>(o->getUserPointer())->collider;
        case kBodyObject: return childAt(static_cast<RigidBody::Backend*>(o->getUserPointer())->solids, childIndex);
        case kCompoundObject: return childAt(static_cast<StaticCompound*>(o->getUserPointer())->solids, childIndex);
        default: return nullptr;
    }
}

void BulletWorld::beforeSolve(btContactSolverInfo& info) {
    // Overlaps deeper than this come out slower than the body's maximum depenetration speed.
    const btScalar erp = std::max(info.m_erp, info.m_erp2);
    const btScalar depthPerSpeed = info.m_timeStep / erp;
    auto maxDepen = [](const btCollisionObject* o) -> float {
        if (o->getUserIndex() != kBodyObject) return INFINITY;
        auto* b = static_cast<const RigidBody::Backend*>(o->getUserPointer());
        return b->dynamic ? b->group->rigidBody->maxDepenetrationVelocity() : INFINITY;
    };
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* oa = m->getBody0();
        const btCollisionObject* ob = m->getBody1();
        const float limit = std::min(maxDepen(oa), maxDepen(ob));
        // Materials combine by their average; between two single colliders every point has
        // the same pair, so the same materials.
        const bool onePair = oneColliderPerPoint(oa) && oneColliderPerPoint(ob);
        const Collider* a = nullptr;
        const Collider* b = nullptr;
        for (int k = 0; k < points; ++k) {
            btManifoldPoint& p = m->getContactPoint(k);
            if (k == 0 || !onePair) {
                a = colliderAt(oa, p.m_index0);
                b = colliderAt(ob, p.m_index1);
            }
            if (a && b) {
                p.m_combinedRestitution = (a->bounciness() + b->bounciness()) * 0.5f;
                p.m_combinedFriction = (a->friction() + b->friction()) * 0.5f;
            }
            if (std::isfinite(limit)) p.m_distance1 = std::max(p.m_distance1, -limit * depthPerSpeed);
        }
    }
}

void BulletWorld::beforeIntegrate() {
    for (PhysicsGroup* g : bodies_) {
        btRigidBody& body = *g->body->body;
        const float cap = g->rigidBody->maxAngularVelocity();
        const btScalar w = body.getAngularVelocity().length();
        if (w > cap) body.setAngularVelocity(body.getAngularVelocity() * (std::max(cap, 0.0f) / w));
    }
}

// --- the step -----------------------------------------------------------------------------

void BulletWorld::step(float dt) {
    if (dt <= 0) return;
    stepLength_ = dt;
    flush();
    for (PhysicsGroup* g : bodies_) {
        RigidBody& rb = *g->rigidBody;
        RigidBody::Backend& b = *g->body;
        if (rb.force_ != Vec3{} || rb.torque_ != Vec3{} || rb.angularAcceleration_ != Vec3{}) {
            btVector3 torque = bt(rb.torque_);
            if (rb.angularAcceleration_ != Vec3{})
                torque += b.body->getInvInertiaTensorWorld().inverse() * bt(rb.angularAcceleration_);
            b.body->applyCentralForce(bt(rb.force_));
            b.body->applyTorque(torque);
            b.body->activate(true);
            rb.force_ = rb.torque_ = rb.angularAcceleration_ = {};
        }
        b.startVelocity = b.body->getLinearVelocity();
        b.startAngular = b.body->getAngularVelocity();
        b.startOrigin = b.body->getWorldTransform().getOrigin();
        b.startBasis = b.body->getWorldTransform().getBasis();
    }
    if (profiling_) {
        const auto t0 = std::chrono::steady_clock::now();
        world_->stepSimulation(dt, 0);
        profile_.backendSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++profile_.steps;
    } else {
        world_->stepSimulation(dt, 0);
    }
    writeBack();
    collectContacts();
    deliver();
}

Vec3 BulletWorld::pointVelocity(const btCollisionObject* o, const btVector3& p) const {
    const RigidBody::Backend* b = nullptr;
    if (o->getUserIndex() == kBodyObject) b = static_cast<const RigidBody::Backend*>(o->getUserPointer());
    else if (o->getUserIndex() == kColliderObject)
        b = static_cast<const Collider::Backend*>(o->getUserPointer())->group->body.get();
    if (!b || !b->dynamic) return {};
    return vec(b->startVelocity + b->startAngular.cross(p - b->startOrigin));
}

bool BulletWorld::oneColliderPerPoint(const btCollisionObject* o) {
    if (o->getUserIndex() == kCompoundObject) return false;
    if (o->getUserIndex() != kBodyObject) return true;
    return static_cast<const RigidBody::Backend*>(o->getUserPointer())->solids.size() <= 1;
}

void BulletWorld::collectContacts() {
    touchingNow_.clear();
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* oa = m->getBody0();
        const btCollisionObject* ob = m->getBody1();
        const bool trigger = !oa->hasContactResponse() || !ob->hasContactResponse();
        // Unless a side is a body of several colliders, every point names the same pair, and
        // only its first touching point can report it.
        const bool onePair = oneColliderPerPoint(oa) && oneColliderPerPoint(ob);
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& p = m->getContactPoint(k);
            const bool touches = trigger ? p.getDistance() < 0
                                         : (p.getDistance() < kTouchSlop || p.getAppliedImpulse() > 0);
            if (!touches) continue;
            Collider* a = colliderAt(oa, p.m_index0);
            Collider* b = colliderAt(ob, p.m_index1);
            if (!a || !b || &a->object() == &b->object()) {
                if (onePair) break;
                continue;
            }
            if (trigger && a->isTrigger() && b->isTrigger()) {
                if (onePair) break;
                continue;
            }
            const Pair key = std::less<const Collider*>()(a, b) ? Pair{a, b} : Pair{b, a};
            // A pair begins when it was not touching after the last step; it is reported at its
            // first point of this step.
            touchingNow_.push_back(key);
            if (!std::binary_search(touching_.begin(), touching_.end(), key) &&
                std::none_of(reports_.begin(), reports_.end(), [&](const Report& x) { return x.key == key; })) {
                Report r;
                r.key = key;
                r.a = &a->object();
                r.b = &b->object();
                r.colliderA = a;
                r.colliderB = b;
                r.trigger = trigger;
                const btVector3 at = (p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f;
                r.point = vec(at);
                r.normal = vec(p.m_normalWorldOnB);
                r.relativeVelocity = pointVelocity(oa, at) - pointVelocity(ob, at);
                reports_.push_back(std::move(r));
            }
            if (onePair) break;
        }
    }
    std::sort(touchingNow_.begin(), touchingNow_.end());
    touchingNow_.erase(std::unique(touchingNow_.begin(), touchingNow_.end()), touchingNow_.end());
    touching_.swap(touchingNow_);
}

namespace {
// Calls fn on every component of obj that is still live and enabled when its turn comes.
template <class Fn>
void forEachReceiver(SceneObject& obj, std::vector<Ref<Component>>& scratch, Fn fn) {
    scratch.clear();
    for (auto& c : obj.components()) scratch.emplace_back(c.get());
    for (auto& r : scratch) {
        Component* c = r.get();
        if (c && !c->destroyed() && c->enabledState()) fn(*c);
    }
}
}  // namespace

void BulletWorld::deliver() {
    if (reports_.empty()) return;
    // Both lists keep their storage from step to step.
    delivering_.swap(reports_);
    std::vector<Ref<Component>>& scratch = receivers_;
    for (const Report& r : delivering_) {
        if (r.trigger) {
            if (SceneObject* a = r.a.get(); a && r.colliderB)
                forEachReceiver(*a, scratch, [&](Component& c) {
                    if (Collider* other = r.colliderB.get()) c.onTriggerEnter(*other);
                });
            if (SceneObject* b = r.b.get(); b && r.colliderA)
                forEachReceiver(*b, scratch, [&](Component& c) {
                    if (Collider* other = r.colliderA.get()) c.onTriggerEnter(*other);
                });
            continue;
        }
        if (SceneObject* a = r.a.get(); a && r.b) {
            Collision info{r.b, r.colliderB.get(), r.relativeVelocity, r.point, r.normal};
            forEachReceiver(*a, scratch, [&](Component& c) { c.onCollisionEnter(info); });
        }
        if (SceneObject* b = r.b.get(); b && r.a) {
            Collision info{r.a, r.colliderA.get(), -r.relativeVelocity, r.point, -r.normal};
            forEachReceiver(*b, scratch, [&](Component& c) { c.onCollisionEnter(info); });
        }
    }
    delivering_.clear();
    scratch.clear();
}

// --- queries ------------------------------------------------------------------------------

std::optional<RaycastHit> BulletWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance) {
    const Vec3 d = direction.normalized();
    if (d == Vec3{} || !(maxDistance > 0)) return std::nullopt;
    flush();  // colliders added or moved since the last step are where the scene says

    struct Closest final : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        int child = -1;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            return o->hasContactResponse() && ClosestRayResultCallback::needsCollision(proxy);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };
    const btVector3 from = bt(origin), to = bt(origin + d * maxDistance);
    Closest cb(from, to);
    world_->rayTest(from, to, cb);
    if (!cb.hasHit()) return std::nullopt;
    Collider* c = colliderAt(cb.m_collisionObject, cb.child);
    if (!c) return std::nullopt;
    RaycastHit hit;
    hit.collider = c;
    hit.object = &c->object();
    hit.point = vec(cb.m_hitPointWorld);
    hit.normal = vec(cb.m_hitNormalWorld.normalized());
    hit.distance = float(cb.m_closestHitFraction) * maxDistance;
    return hit;
}

std::unique_ptr<PhysicsWorld> createBulletWorld(Engine& engine) { return std::make_unique<BulletWorld>(engine); }

}  // namespace swish
