// Scene files author the physics types by these names and fields.
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "support/NoRefs.h"
#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace swish::test {
namespace {

struct TypeCase {
    const char* type;
    std::vector<const char*> fields;
};

TEST(PhysicsRegistry, TypesCarryTheirAuthoredFields) {
    const TypeCase cases[] = {
        {"RigidBody", {"mass", "useGravity", "isKinematic", "continuous", "drag", "angularDrag"}},
        {"SphereCollider", {"isTrigger", "center", "bounciness", "friction", "radius"}},
        {"BoxCollider", {"isTrigger", "center", "bounciness", "friction", "size"}},
    };
    TestEngine te;
    for (const TypeCase& c : cases) {
        const TypeInfo* t = te->registry().find(c.type);
        ASSERT_NE(t, nullptr) << c.type;
        EXPECT_EQ(t->fields.size(), c.fields.size()) << c.type;
        for (const char* f : c.fields) EXPECT_NE(t->field(f), nullptr) << c.type << "." << f;
    }
    EXPECT_TRUE(te->registry().find("SphereCollider")->is(typeid(Collider)));
    EXPECT_TRUE(te->registry().find("BoxCollider")->is(typeid(Collider)));
}

// Fields written by the loader before the body enters the world are what the body uses.
TEST(PhysicsRegistry, AuthoredFieldsShapeTheBody) {
    TestEngine te;
    const test::NoRefs none;
    te->beginActivationBatch();
    SceneObject& o = te->scene().create("Ball");
    o.setPosition({0, 5, 0});
    Component& rb = te->registry().find("RigidBody")->add(o);
    Component& sphere = te->registry().find("SphereCollider")->add(o);
    rb.typeInfo()->field("useGravity")->apply(rb, json(false), none);
    sphere.typeInfo()->field("radius")->apply(sphere, json(2.0), none);
    sphere.typeInfo()->field("center")->apply(sphere, json::array({1, 0, 0}), none);
    te->endActivationBatch();
    te.step(5, kStep);
    EXPECT_EQ(o.position().y, 5) << "no gravity";
    auto hit = te->physics().raycast({1, 20, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 20 - 5 - 2, 1e-3f) << "radius 2 about the offset centre";
}

}  // namespace
}  // namespace swish::test
