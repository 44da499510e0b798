// Ray casts: the nearest solid collider within the length, triggers passed through, colliders
// where the scene has them right now (added or moved since the last step), world scale applied.
#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/scene/Scene.h"

namespace swish::test {
namespace {

struct RayCase {
    const char* name;
    Vec3 origin, direction;
    float maxDistance;
    const char* hit;  // nullptr: nothing
    float distance;
    Vec3 normal;
};

class Raycast : public ::testing::TestWithParam<RayCase> {};

TEST_P(Raycast, FindsTheNearestColliderWithinItsLength) {
    const RayCase& c = GetParam();
    TestEngine te;
    // Along +z: a trigger at 1..2, a box face at 2.5, a sphere from 5.5 to 6.5.
    makeBox(*te, "Goal", {0, 0, 1.5f}, {1, 1, 1}, true);
    makeBox(*te, "Near", {0, 0, 3}, {1, 1, 1});
    makeSphere(*te, "Far", {0, 0, 6}, 0.5f);
    // Above: a sphere of radius 0.5 under a parent of scale 2 (radius 1, bottom at y = 4).
    SceneObject& parent = te->scene().create("Scaled");
    parent.setLocalScale({2, 2, 2});
    SceneObject& child = te->scene().create("Big", &parent);
    child.setPosition({0, 5, 0});
    child.addComponent<SphereCollider>().setRadius(0.5f);
    // No step yet: the world must already hold everything.
    const auto hit = te->physics().raycast(c.origin, c.direction, c.maxDistance);
    if (!c.hit) {
        EXPECT_FALSE(hit) << "hit " << hit->object->name();
        return;
    }
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), c.hit);
    ASSERT_NE(hit->collider, nullptr);
    EXPECT_EQ(&hit->collider->object(), hit->object);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    const Vec3 expectedPoint = c.origin + c.direction.normalized() * c.distance;
    EXPECT_NEAR(distance(hit->point, expectedPoint), 0, 1e-3f);
    EXPECT_NEAR(distance(hit->normal, c.normal), 0, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(
    Rays, Raycast,
    ::testing::Values(RayCase{"NearestThroughTrigger", {0, 0, 0}, {0, 0, 1}, 100, "Near", 2.5f, {0, 0, -1}},
                      RayCase{"TooShort", {0, 0, 0}, {0, 0, 1}, 2.4f, nullptr, 0, {}},
                      RayCase{"JustLongEnough", {0, 0, 0}, {0, 0, 1}, 2.51f, "Near", 2.5f, {0, 0, -1}},
                      RayCase{"UnnormalisedDirection", {0, 0, 0}, {0, 0, 5}, 100, "Near", 2.5f, {0, 0, -1}},
                      RayCase{"FromTheOtherSide", {0, 0, 10}, {0, 0, -1}, 100, "Far", 3.5f, {0, 0, 1}},
                      RayCase{"StartsBetween", {0, 0, 4}, {0, 0, 1}, 100, "Far", 1.5f, {0, 0, -1}},
                      RayCase{"OnlyTheTrigger", {0, 0, 0}, {0, 0, 1}, 2.2f, nullptr, 0, {}},
                      RayCase{"WorldScale", {0, 0, 0}, {0, 1, 0}, 100, "Big", 4, {0, -1, 0}},
                      RayCase{"Misses", {0, 0, 0}, {1, 0, 0}, 100, nullptr, 0, {}},
                      RayCase{"ZeroDirection", {0, 0, 0}, {0, 0, 0}, 100, nullptr, 0, {}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST(RaycastSync, SeesAColliderMovedAfterTheLastStep) {
    TestEngine te;
    SceneObject& near = makeBox(*te, "Near", {0, 0, 3}, {1, 1, 1});
    makeSphere(*te, "Far", {0, 0, 6}, 0.5f);
    te.step(1, kStep);
    near.setPosition({5, 0, 3});
    auto hit = te->physics().raycast({0, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Far");
    hit = te->physics().raycast({5, 0, 0}, {0, 0, 1}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->name(), "Near");
}

}  // namespace
}  // namespace swish::test
