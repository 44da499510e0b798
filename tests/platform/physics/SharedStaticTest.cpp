// Several solid colliders on one static object (the hoop's rim spheres) share one collision
// object in the world. Each must still act as itself: a contact and a ray name the collider
// touched, each meets the ball with its own material, and the set follows colliders that
// change, join or turn into triggers, and the object's scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "PhysicsFixture.h"
#include "platform/physics/BulletWorld.h"
#include "platform/render/Material.h"
#include "platform/scene/Scene.h"

namespace swish::test {
namespace {

int bulletObjects(TestEngine& te) { return static_cast<BulletWorld&>(te->physics()).bulletObjectCount(); }

// Spheres of radius 0.3 along x, two units apart, on one object at the origin.
std::vector<SphereCollider*> rack(SceneObject& o, int count) {
    std::vector<SphereCollider*> out;
    for (int i = 0; i < count; ++i) {
        auto& s = o.addComponent<SphereCollider>();
        s.setCenter({2.0f * float(i), 0, 0});
        s.setRadius(0.3f);
        out.push_back(&s);
    }
    return out;
}

TEST(SharedStatic, AContactNamesTheColliderTouchedOnBothSides) {
    for (int target = 0; target < 4; ++target) {
        TestEngine te;
        SceneObject& o = te->scene().create("Rack");
        const auto spheres = rack(o, 4);
        auto& rackLog = o.addComponent<ContactLog>();
        Ball ball = makeBall(*te, "Ball", {2.0f * float(target) + 0.1f, 2, 0}, 0.5f);
        te.run(1.0f, kStep);
        ASSERT_FALSE(ball.log->collisions.empty()) << target;
        EXPECT_EQ(ball.log->collisions[0].collider, spheres[size_t(target)]) << target;
        ASSERT_FALSE(rackLog.collisions.empty()) << target;
        EXPECT_EQ(rackLog.collisions[0].collider, ball.obj->getComponent<SphereCollider>()) << target;
    }
}

// Two spheres of opposite materials, one ball dropped a little off the top of each: the ball's
// apex after the bounce and its spin (friction's work) match those off a sphere of the same
// material that is an object of its own.
TEST(SharedStatic, EachColliderMeetsTheBallWithItsOwnMaterial) {
    struct Material {
        float bounciness, friction;
    } const materials[] = {{0.1f, 0.0f}, {0.9f, 1.0f}};
    struct Result {
        float apex, spin;
    };
    auto drop = [&](bool shared) {
        TestEngine te;
        SceneObject* holder = shared ? &te->scene().create("Rack") : nullptr;
        std::vector<Ball> balls;
        for (int i = 0; i < 2; ++i) {
            SceneObject& o = shared ? *holder : te->scene().create("Sphere");
            auto& s = o.addComponent<SphereCollider>();
            s.setRadius(0.3f);
            s.setBounciness(materials[i].bounciness);
            s.setFriction(materials[i].friction);
            if (shared) s.setCenter({4.0f * float(i), 0, 0});
            else o.setPosition({4.0f * float(i), 0, 0});
            balls.push_back(makeBall(*te, "Ball", {4.0f * float(i) + 0.2f, 2, 0}, 0.5f));
            balls.back().obj->getComponent<SphereCollider>()->setFriction(0);  // the sphere's alone counts
        }
        std::vector<Result> out(2, Result{-1e9f, 0});
        for (int step = 0; step < 100; ++step) {
            te.step(1, kStep);
            for (size_t i = 0; i < 2; ++i) {
                if (balls[i].log->collisions.empty()) continue;
                out[i].apex = std::max(out[i].apex, balls[i].obj->position().y);
                out[i].spin = std::max(out[i].spin, balls[i].body->angularVelocity().length());
            }
        }
        return out;
    };
    const std::vector<Result> alone = drop(false), shared = drop(true);
    ASSERT_GT(alone[1].apex, alone[0].apex + 0.3f) << "the materials differ enough to tell apart";
    ASSERT_GT(alone[1].spin, alone[0].spin + 0.5f);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(shared[i].apex, alone[i].apex, 0.01f) << i;
        EXPECT_NEAR(shared[i].spin, alone[i].spin, 0.02f * alone[i].spin + 0.01f) << i;
    }
}

TEST(SharedStatic, FollowsItsCollidersAndScale) {
    TestEngine te;
    SceneObject& o = te->scene().create("Rack");
    auto spheres = rack(o, 2);
    auto& goal = o.addComponent<BoxCollider>();
    goal.setTrigger(true);
    goal.setSize({10, 0.2f, 10});
    goal.setCenter({0, 1, 0});
    auto rayAt = [&](float x) { return te->physics().raycast({x, 5, 0}, {0, -1, 0}, 10); };
    auto hit = rayAt(2);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, spheres[1]) << "through the trigger to the second sphere";
    EXPECT_NEAR(hit->distance, 4.7f, 1e-3f);
    te.step(1, kStep);
    EXPECT_EQ(bulletObjects(te), 2) << "the two spheres as one, the trigger apart";

    spheres[1]->setTrigger(true);
    EXPECT_FALSE(rayAt(2)) << "a sphere turned trigger is passed through";
    ASSERT_TRUE(rayAt(0));
    EXPECT_EQ(rayAt(0)->collider, spheres[0]);
    te.step(1, kStep);
    EXPECT_EQ(bulletObjects(te), 3) << "one solid left, on its own, and two triggers";

    auto& late = o.addComponent<SphereCollider>();
    late.setCenter({4, 0, 0});
    late.setRadius(0.3f);
    hit = rayAt(4);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &late);
    EXPECT_EQ(rayAt(0)->collider, spheres[0]);

    o.setLocalScale({2, 2, 2});  // centres and radii double
    hit = rayAt(8);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &late);
    EXPECT_NEAR(hit->distance, 5 - 0.6f, 1e-3f);
    EXPECT_FALSE(rayAt(4)) << "nothing is left where the sphere was before the scale";
}

}  // namespace
}  // namespace swish::test
