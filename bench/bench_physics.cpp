// One fixed step of a court with 30 live balls: the engine's whole physics step (pose sync,
// Bullet step, pose write-back, contact reports) against a bare Bullet world holding the same
// bodies with the same settings. Every 100 steps both worlds relaunch the balls from the same
// start, so the balls stay awake and both run the same kind of play; the hoop moves every step,
// as the goal holder moves it. Prints the ratio at the end.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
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
// Combined material of every contact. The engine averages the two colliders' values, bare
// Bullet multiplies them: square roots on the bare side give the same contacts.
constexpr float kBounce = 0.8f, kFriction = 0.3f;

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
                balls[size_t(i)]->object().setPosition(p);
                balls[size_t(i)]->setVelocity(v);
                balls[size_t(i)]->setAngularVelocity({});
            }
        holder->setPosition({hoopOffset(steps++), 0, 0});
        te->physics().step(kStep);
    }
};

// The same bodies, written against Bullet directly.
struct BareCourt {
    struct NoPredictive final : btDiscreteDynamicsWorld {
        using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
        void createPredictiveContacts(btScalar) override {}
    };
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    NoPredictive world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> balls;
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
        o.setRestitution(std::sqrt(kBounce));
        o.setFriction(std::sqrt(kFriction));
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
            hoopLocal.emplace_back(c.x, c.y, c.z);
            hoopParts.push_back(&addStatic(shapes.back().get(), hoopLocal.back(), false));
        }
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
            info.m_restitution = std::sqrt(kBounce);
            info.m_friction = std::sqrt(kFriction);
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

template <class Court>
void runCourt(benchmark::State& state) {
    Court court;
    for (int i = 0; i < 50; ++i) court.step();  // past the start-up transients
    for (auto _ : state) court.step();
    state.SetItemsProcessed(state.iterations());
}

void BM_EngineStep(benchmark::State& s) { runCourt<EngineCourt>(s); }
void BM_BareBulletStep(benchmark::State& s) { runCourt<BareCourt>(s); }
BENCHMARK(BM_EngineStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BareBulletStep)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Prints the engine's time per step over bare Bullet's after the usual table.
class RatioReporter final : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                perStep_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        double engine = 0, bare = 0;
        for (auto& [name, t] : perStep_) {
            if (name.rfind("BM_EngineStep", 0) == 0) engine = t;
            if (name.rfind("BM_BareBulletStep", 0) == 0) bare = t;
        }
        if (engine > 0 && bare > 0)
            std::printf("engine %.1f us, bare Bullet %.1f us per step: ratio %.3f (target <= 1.30)\n", engine, bare,
                        engine / bare);
    }

private:
    std::map<std::string, double> perStep_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
