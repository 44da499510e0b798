// Deactivating an object takes its bodies and colliders out of the world, reactivating puts
// them back as they were, destroying removes them for good; colliders may join at run time.
#include <gtest/gtest.h>

#include <vector>

#include "PhysicsFixture.h"
#include "platform/physics/BulletWorld.h"
#include "platform/scene/Scene.h"

namespace swish::test {
namespace {

int bulletObjects(TestEngine& te) { return static_cast<BulletWorld&>(te->physics()).bulletObjectCount(); }
bool rayHitsBall(TestEngine& te) {
    auto hit = te->physics().raycast({0, 20, 0}, {0, -1, 0}, 100);
    return hit && hit->object->name() == "Ball";
}

TEST(Lifecycle, DeactivateReactivateDestroy) {
    TestEngine te;
    makeBox(*te, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    SceneObject& holder = te->scene().create("Holder");
    Ball ball = makeBall(*te, "Ball", {0, 10, 0}, 0.5f);
    ball.obj->setParent(&holder);
    te.step(5, kStep);
    ASSERT_EQ(bulletObjects(te), 2);
    const Vec3 velocity = ball.body->velocity();
    const float y = ball.obj->position().y;
    ASSERT_LT(velocity.y, -0.5f);

    holder.setActive(false);  // through the parent: active-in-hierarchy is what counts
    EXPECT_EQ(bulletObjects(te), 1) << "removed at once";
    EXPECT_FALSE(rayHitsBall(te));
    te.step(10, kStep);
    EXPECT_EQ(ball.obj->position().y, y) << "a disabled body does not move";
    EXPECT_EQ(ball.body->velocity(), velocity) << "and keeps its motion";

    holder.setActive(true);
    EXPECT_TRUE(rayHitsBall(te)) << "back in the world";
    te.step(1, kStep);
    EXPECT_EQ(bulletObjects(te), 2);
    EXPECT_NEAR(ball.body->velocity().y, velocity.y - 9.81f * kStep, 1e-4f) << "resumes its fall";

    Ref<SceneObject> ref(ball.obj);
    te->scene().destroy(holder);
    te.step(1, kStep);
    EXPECT_FALSE(ref);
    EXPECT_EQ(bulletObjects(te), 1);
    EXPECT_FALSE(rayHitsBall(te));
    te.step(50, kStep);  // steps on without the ball
}

TEST(Lifecycle, ReactivatedWhileTouchingIsANewBegin) {
    TestEngine te;
    makeBox(*te, "Floor", {0, -0.5f, 0}, {20, 1, 20});
    Ball ball = makeBall(*te, "Ball", {0, 0.5f, 0}, 0.5f);
    te.run(1, kStep);
    ASSERT_EQ(ball.log->hitsWith("Floor"), 1);
    ball.obj->setActive(false);
    te.step(1, kStep);
    ball.obj->setActive(true);
    te.run(1, kStep);
    EXPECT_EQ(ball.log->hitsWith("Floor"), 2);
}

// Like the rim ring: spheres added to a static object that is already in the world.
TEST(Lifecycle, CollidersAddedAtRunTimeJoinTheWorld) {
    TestEngine te;
    SceneObject& hoop = makeBox(*te, "Hoop", {0, 0, 0}, {0.1f, 0.1f, 0.1f});
    te.step(1, kStep);
    std::vector<SphereCollider*> spheres;
    for (int i = 0; i < 12; ++i) {
        auto& s = hoop.addComponent<SphereCollider>();
        s.setCenter({float(i), 3, 0});
        s.setRadius(0.042f);
        spheres.push_back(&s);
    }
    for (int i = 0; i < 12; ++i) {
        auto hit = te->physics().raycast({float(i), 10, 0}, {0, -1, 0}, 20);
        ASSERT_TRUE(hit) << i;
        EXPECT_NEAR(hit->distance, 7 - 0.042f, 1e-3f);
        EXPECT_EQ(hit->object, &hoop);
        EXPECT_EQ(hit->collider, spheres[size_t(i)]) << "the ray names the sphere it hit";
    }
    te.step(1, kStep);
    EXPECT_EQ(bulletObjects(te), 1) << "the solids of a static object share one collision object";
}

// Adding or removing a RigidBody turns an object's colliders between static and moving.
TEST(Lifecycle, RigidBodyAddedLaterMakesTheCollidersMove) {
    TestEngine te;
    SceneObject& o = makeSphere(*te, "Ball", {0, 5, 0}, 0.5f);
    te.step(10, kStep);
    EXPECT_EQ(o.position().y, 5) << "a collider alone is static";
    auto& rb = o.addComponent<RigidBody>();
    te.step(10, kStep);
    EXPECT_LT(o.position().y, 4.9f);
    EXPECT_EQ(bulletObjects(te), 1);
    te->scene().destroyImmediate(o);
    EXPECT_EQ(bulletObjects(te), 0);
    (void)rb;
}

// Groups leave the world's list as holes that are closed up in bulk: whichever ones go, in
// whatever order, the rest stay in the world, stay hittable and keep being placed when their
// object moves, and nothing points at what left (the sanitizer build checks the last part).
TEST(Lifecycle, ManyCollidersLeavingInAnyOrderLeaveTheRestWhole) {
    struct Case {
        const char* order;
        std::vector<int> leaving;
    };
    constexpr int kBoxes = 40;
    std::vector<int> firstHalf, evens, lastFirst, all;
    for (int i = 0; i < kBoxes; ++i) {
        if (i < kBoxes / 2) firstHalf.push_back(i);
        if (i % 2 == 0) evens.push_back(i);
        all.push_back(i);
    }
    for (int i = kBoxes - 1; i >= 3; --i) lastFirst.push_back(i);
    for (const Case& c : {Case{"first half", firstHalf}, Case{"every other", evens}, Case{"last first", lastFirst},
                          Case{"all", all}}) {
        SCOPED_TRACE(c.order);
        TestEngine te;
        std::vector<SceneObject*> boxes;
        for (int i = 0; i < kBoxes; ++i) boxes.push_back(&makeBox(*te, "B" + std::to_string(i), {i * 3.0f, 0, 0}, {1, 1, 1}));
        Ball ball = makeBall(*te, "Ball", {0, 30, 0}, 0.5f);
        te.step(1, kStep);
        ASSERT_EQ(bulletObjects(te), kBoxes + 1);
        std::vector<bool> gone(kBoxes, false);
        for (int i : c.leaving) {
            te->scene().destroy(*boxes[size_t(i)]);
            gone[size_t(i)] = true;
        }
        te.step(1, kStep);
        EXPECT_EQ(bulletObjects(te), kBoxes + 1 - int(c.leaving.size()));
        for (int i = 0; i < kBoxes; ++i) {
            auto hit = te->physics().raycast({i * 3.0f, 10, 0}, {0, -1, 0}, 20);
            EXPECT_EQ(bool(hit), !gone[size_t(i)]) << i;
            if (hit) {
                EXPECT_EQ(hit->object->name(), "B" + std::to_string(i));
            }
        }
        // A survivor that moves is placed anew, and one more joins the list after the holes.
        for (int i = 0; i < kBoxes; ++i)
            if (!gone[size_t(i)]) {
                boxes[size_t(i)]->setPosition({i * 3.0f, 0, 5});
                EXPECT_TRUE(te->physics().raycast({i * 3.0f, 10, 5}, {0, -1, 0}, 20)) << i;
                break;
            }
        makeBox(*te, "Late", {0, 0, -5}, {1, 1, 1});
        te.step(1, kStep);
        auto late = te->physics().raycast({0, 10, -5}, {0, -1, 0}, 20);
        ASSERT_TRUE(late);
        EXPECT_EQ(late->object->name(), "Late");
        EXPECT_LT(ball.body->velocity().y, 0) << "the body goes on falling";
    }
}

}  // namespace
}  // namespace swish::test
