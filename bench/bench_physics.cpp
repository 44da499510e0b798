// The engine's physics layer against bare Bullet, and Bullet's closed-form sphere-box contacts
// against its general convex ones. Both sides of a comparison run in one loop, in alternating
// blocks of steps, and the ratio of their median block times is reported: on a shared, noisy
// machine a slow spell then hits both sides alike.
//
// Court: 30 live balls in a closed room with a moving hoop. The engine's whole physics step
// (pose sync, Bullet step, pose write-back, contact reports) against a bare Bullet world holding
// the same bodies with the same settings and the same collision algorithms. Every 100 steps
// both worlds relaunch the balls from the same start, so the balls stay awake and both run the
// same kind of play; the hoop moves every step, as the goal holder moves it.
//
// Resting: 30 or 100 balls lying on a floor box, kept awake, in bare Bullet with and without
// the closed-form sphere-box algorithm.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/scene/Scene.h"
#include "support/TestEngine.h"

namespace {

using namespace swish;

constexpr int kBalls = 30;
constexpr float kStep = 0.02f;
constexpr float kBallRadius = 0.25f;
constexpr float kBallMass = 0.6f;
constexpr Vec3 kRingCentre{0.088f, 2.874f, 1.109f};
constexpr float kRingRadius = 1.046f, kRimRadius = 0.042f;
constexpr int kRelaunchEvery = 100;
// Material of every collider. The engine combines a contact's two by their average; the bare
// world is given the same rule (see BareCourt), so both worlds play the same game to the bit.
constexpr float kBounce = 0.8f, kFriction = 0.3f;
constexpr float kMaxAngularVelocity = 7;  // the engine's default cap on a body's spin

struct BoxSpec {
    Vec3 centre, size;
};
// Floor, four walls and a lid: a closed 12 x 8 x 12 room.
const BoxSpec kRoom[] = {{{0, -0.5f, 0}, {12, 1, 12}}, {{0, 8.5f, 0}, {12, 1, 12}}, {{-6.5f, 4, 0}, {1, 8, 12}},
                         {{6.5f, 4, 0}, {1, 8, 12}},   {{0, 4, -6.5f}, {12, 8, 1}}, {{0, 4, 6.5f}, {12, 8, 1}}};

Vec3 rimCentre(int i) {
    const float a = float(i) * 30 * 3.1415927f / 180;
    return {kRingCentre.x + kRingRadius * std::sin(a), kRingCentre.y, kRingCentre.z + kRingRadius * std::cos(a)};
}

// Same start for both worlds: a grid of balls with scattered velocities.
void ballStart(int i, Vec3& pos, Vec3& vel) {
    pos = {-4.0f + 1.6f * float(i % 6), 1.0f + 1.2f * float(i / 6), -3.0f + 0.9f * float(i % 5)};
    uint32_t s = 2654435761u * uint32_t(i + 1);
    auto next = [&] {
        s = s * 1664525u + 1013904223u;
        return float(s >> 8) / float(1 << 24) * 2 - 1;
    };
    vel = {8 * next(), 8 * next(), 8 * next()};
}

float hoopOffset(int step) { return 0.8f * std::sin(float(step) * kStep); }

// Counts contacts the way the floor's sound component listens to them.
struct Listener final : Component {
    explicit Listener(SceneObject& o) : Component(o) {}
    int hits = 0;
    void onCollisionEnter(const Collision& c) override { hits += c.relativeVelocity.length() > 5; }
    void onTriggerEnter(Collider&) override { ++hits; }
};

struct EngineCourt {
    test::TestEngine te;
    SceneObject* holder = nullptr;
    int steps = 0;

    EngineCourt() {
        Engine& e = *te;
        for (const BoxSpec& b : kRoom) {
            SceneObject& o = e.scene().create("Wall");
            o.setPosition(b.centre);
            auto& box = o.addComponent<BoxCollider>();
            box.setSize(b.size);
            box.setBounciness(kBounce);
            box.setFriction(kFriction);
        }
        e.scene().find("Wall")->addComponent<Listener>();
        holder = &e.scene().create("GoalHolder");
        SceneObject& hoop = e.scene().create("Hoop", holder);
        for (int i = 0; i < 12; ++i) {
            auto& s = hoop.addComponent<SphereCollider>();
            s.setCenter(rimCentre(i));
            s.setRadius(kRimRadius);
            s.setBounciness(kBounce);
            s.setFriction(kFriction);
        }
        SceneObject& goal = e.scene().create("GoalArea", holder);
        goal.setLocalPosition(kRingCentre - Vec3{0, 0.3f, 0});
        auto& trigger = goal.addComponent<BoxCollider>();
        trigger.setTrigger(true);
        trigger.setSize({1.2f, 0.3f, 1.2f});
        goal.addComponent<Listener>();
        for (int i = 0; i < kBalls; ++i) {
            Vec3 p, v;
            ballStart(i, p, v);
            SceneObject& ball = e.scene().create("Ball");
            ball.setPosition(p);
            auto& rb = ball.addComponent<RigidBody>();
            rb.setMass(kBallMass);
            rb.setContinuous(true);
            rb.setVelocity(v);
            auto& s = ball.addComponent<SphereCollider>();
            s.setRadius(kBallRadius);
            s.setBounciness(kBounce);
            s.setFriction(kFriction);
            ball.addComponent<Listener>();
            balls.push_back(&rb);
        }
    }
    std::vector<RigidBody*> balls;
    void step() {
        if (steps % kRelaunchEvery == 0)
            for (int i = 0; i < kBalls; ++i) {
                Vec3 p, v;
                ballStart(i, p, v);
                balls[size_t(i)]->object().setPositionAndRotation(p, Quat::identity());  // as the bare court resets it
                balls[size_t(i)]->setVelocity(v);
                balls[size_t(i)]->setAngularVelocity({});
            }
        holder->setPosition({hoopOffset(steps++), 0, 0});
        te->physics().step(kStep);
    }
};

// Bullet's sphere-box algorithm for both orders of the pair, as the engine's world has it.
struct ClosedFormSphereBox {
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
    explicit ClosedFormSphereBox(btCollisionDispatcher& d) {
        boxSphere.m_swapped = true;
        d.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
        d.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
    }
};

// The same bodies, written against Bullet directly.
struct BareCourt {
    // As the engine's world: no speculative contacts, and spin capped before integrating.
    struct NoPredictive final : btDiscreteDynamicsWorld {
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        void createPredictiveContacts(btScalar) override {}
        void integrateTransforms(btScalar dt) override {
            for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
                btRigidBody& body = *m_nonStaticRigidBodies[i];
                const btScalar w = body.getAngularVelocity().length();
                if (w > kMaxAngularVelocity) body.setAngularVelocity(body.getAngularVelocity() * (kMaxAngularVelocity / w));
            }
            btDiscreteDynamicsWorld::integrateTransforms(dt);
        }
    };
    // Bullet multiplies a contact's two materials; the engine averages them. These are process
    // globals, set for the bare court's lifetime only (the engine overwrites what they give).
    static btScalar average(btScalar a, btScalar b) { return (a + b) * 0.5f; }
    struct AveragedMaterials {
        CalculateCombinedCallback restitution = gCalculateCombinedRestitutionCallback;
        CalculateCombinedCallback friction = gCalculateCombinedFrictionCallback;
        AveragedMaterials() {
            gCalculateCombinedRestitutionCallback = [](const btCollisionObject* a, const btCollisionObject* b) {
                return average(a->getRestitution(), b->getRestitution());
            };
            gCalculateCombinedFrictionCallback = [](const btCollisionObject* a, const btCollisionObject* b) {
                return average(a->getFriction(), b->getFriction());
            };
        }
        ~AveragedMaterials() {
            gCalculateCombinedRestitutionCallback = restitution;
            gCalculateCombinedFrictionCallback = friction;
        }
    } materials;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    ClosedFormSphereBox closedForm{dispatcher};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    NoPredictive world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> balls;
    // The rim's spheres are one static compound, as the engine builds several solids of one
    // object; the goal trigger is an object of its own.
    btCompoundShape rim;
    std::vector<btCollisionObject*> hoopParts;
    std::vector<btVector3> hoopLocal;
    int steps = 0;

    btCollisionObject& addStatic(btCollisionShape* shape, const btVector3& at, bool trigger) {
        statics.push_back(std::make_unique<btCollisionObject>());
        btCollisionObject& o = *statics.back();
        o.setCollisionShape(shape);
        o.setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                            (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        o.setActivationState(ISLAND_SLEEPING);
        o.setRestitution(kBounce);
        o.setFriction(kFriction);
        world.addCollisionObject(&o, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        return o;
    }

    BareCourt() {
        world.setGravity({0, -9.81f, 0});
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_splitImpulse = true;
        for (const BoxSpec& b : kRoom) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
            addStatic(shapes.back().get(), {b.centre.x, b.centre.y, b.centre.z}, false);
        }
        for (int i = 0; i < 12; ++i) {
            shapes.push_back(std::make_unique<btSphereShape>(kRimRadius));
            const Vec3 c = rimCentre(i);
            rim.addChildShape(btTransform(btQuaternion::getIdentity(), {c.x, c.y, c.z}), shapes.back().get());
        }
        hoopLocal.emplace_back(0, 0, 0);
        hoopParts.push_back(&addStatic(&rim, hoopLocal.back(), false));
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.6f, 0.15f, 0.6f)));
        hoopLocal.emplace_back(kRingCentre.x, kRingCentre.y - 0.3f, kRingCentre.z);
        hoopParts.push_back(&addStatic(shapes.back().get(), hoopLocal.back(), true));

        shapes.push_back(std::make_unique<btSphereShape>(kBallRadius));
        btCollisionShape* ballShape = shapes.back().get();
        btVector3 inertia;
        ballShape->calculateLocalInertia(kBallMass, inertia);
        for (int i = 0; i < kBalls; ++i) {
            Vec3 p, v;
            ballStart(i, p, v);
            btRigidBody::btRigidBodyConstructionInfo info(kBallMass, nullptr, ballShape, inertia);
            info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z});
            info.m_restitution = kBounce;
            info.m_friction = kFriction;
            info.m_angularDamping = 1 - std::pow(1 - 0.05f * kStep, 1 / kStep);  // the engine's default drag
            info.m_linearSleepingThreshold = info.m_angularSleepingThreshold = 0.05f;
            balls.push_back(std::make_unique<btRigidBody>(info));
            btRigidBody& b = *balls.back();
            b.setCcdMotionThreshold(kBallRadius * 0.25f);
            b.setCcdSweptSphereRadius(kBallRadius - 0.01f);
            b.setLinearVelocity({v.x, v.y, v.z});
            world.addRigidBody(&b);
        }
    }
    void step() {
        if (steps % kRelaunchEvery == 0)
            for (int i = 0; i < kBalls; ++i) {
                Vec3 p, v;
                ballStart(i, p, v);
                btRigidBody& b = *balls[size_t(i)];
                b.setCenterOfMassTransform(btTransform(btQuaternion::getIdentity(), {p.x, p.y, p.z}));
                b.setLinearVelocity({v.x, v.y, v.z});
                b.setAngularVelocity({0, 0, 0});
                b.activate(true);
            }
        const btVector3 offset(hoopOffset(steps++), 0, 0);
        for (size_t i = 0; i < hoopParts.size(); ++i) {
            hoopParts[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), hoopLocal[i] + offset));
            world.updateSingleAabb(hoopParts[i]);
        }
        world.stepSimulation(kStep, 0);
    }
};

// Balls at rest on a floor box, kept awake so that every step tests every contact.
template <bool kClosedForm>
struct RestingBalls {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    std::unique_ptr<ClosedFormSphereBox> closedForm;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    btBoxShape floorShape{btVector3(20, 0.5f, 20)};
    btSphereShape ballShape{kBallRadius};
    btCollisionObject floor;
    std::vector<std::unique_ptr<btRigidBody>> balls;

    explicit RestingBalls(int count) {
        if (kClosedForm) closedForm = std::make_unique<ClosedFormSphereBox>(dispatcher);
        world.setGravity({0, -9.81f, 0});
        world.getSolverInfo().m_splitImpulse = true;
        floor.setCollisionShape(&floorShape);
        floor.setWorldTransform(btTransform(btQuaternion::getIdentity(), {0, -0.5f, 0}));
        floor.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        world.addCollisionObject(&floor, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        btVector3 inertia;
        ballShape.calculateLocalInertia(kBallMass, inertia);
        for (int i = 0; i < count; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(kBallMass, nullptr, &ballShape, inertia);
            // A grid with room between the balls: only ball-floor contacts.
            info.m_startWorldTransform =
                btTransform(btQuaternion::getIdentity(), {-15.0f + 1.5f * float(i % 20), kBallRadius, -15.0f + 1.5f * float(i / 20)});
            balls.push_back(std::make_unique<btRigidBody>(info));
            balls.back()->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(balls.back().get());
        }
    }
    void step() { world.stepSimulation(kStep, 0); }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs `block` steps of each side per iteration, alternating which goes first, and reports both
// medians per step and their ratio a / b.
template <class A, class B>
void interleave(benchmark::State& state, A& a, B& b, int block, const char* ratioName) {
    using Clock = std::chrono::steady_clock;
    for (int i = 0; i < 3 * block; ++i) a.step(), b.step();  // past the start-up transients
    std::vector<double> ta, tb;
    auto timed = [&](auto& side, std::vector<double>& out) {
        const auto t0 = Clock::now();
        for (int i = 0; i < block; ++i) side.step();
        out.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / block);
    };
    bool aFirst = true;
    for (auto _ : state) {
        if (aFirst) timed(a, ta), timed(b, tb);
        else timed(b, tb), timed(a, ta);
        aFirst = !aFirst;
    }
    const double ma = median(ta), mb = median(tb);
    state.counters["a_us_per_step"] = ma;
    state.counters["b_us_per_step"] = mb;
    state.counters[ratioName] = mb > 0 ? ma / mb : 0;
}

// a = the engine, b = bare Bullet; a block is one relaunch cycle.
void BM_EngineOverBareBullet(benchmark::State& state) {
    EngineCourt engine;
    BareCourt bare;
    interleave(state, engine, bare, kRelaunchEvery, "engine_over_bare");
    // Both worlds have taken the same steps: if they still agree, the ratio is the engine's
    // own cost and not two different games.
    float apart = 0;
    for (int i = 0; i < kBalls; ++i) {
        const Vec3 p = engine.balls[size_t(i)]->object().position();
        const btVector3& q = bare.balls[size_t(i)]->getWorldTransform().getOrigin();
        apart = std::max(apart, (p - Vec3{q.x(), q.y(), q.z()}).length());
    }
    state.counters["balls_apart_m"] = apart;
}
BENCHMARK(BM_EngineOverBareBullet)->Unit(benchmark::kMillisecond)->Iterations(300);

// a = the general convex algorithm, b = the closed-form one.
void BM_RestingBallsConvexOverClosedForm(benchmark::State& state) {
    RestingBalls<false> convex(int(state.range(0)));
    RestingBalls<true> closed(int(state.range(0)));
    interleave(state, convex, closed, 50, "convex_over_closed_form");
}
BENCHMARK(BM_RestingBallsConvexOverClosedForm)->Arg(30)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
