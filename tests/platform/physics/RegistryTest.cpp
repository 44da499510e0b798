// Scene files author the physics types by these names and fields.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>

#include "PhysicsFixture.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "support/NoRefs.h"

namespace swish::test {
namespace {

// Each authored field, given a value unlike its default through the registry, is read back
// from the component: a field wired to the wrong member, or not registered, fails here.
struct FieldCase {
    const char* type;
    const char* field;
    // Compared as printed text, so a number needs a fraction that float holds exactly: 0.1 would
    // read back as 0.10000000149011612, and a whole 2 would not match 2.0.
    json value;
    std::function<std::string(Component&)> read;  // the component's value, printed like `value`
};

std::string text(float v) { return json(v).dump(); }
std::string text(Vec3 v) { return json::array({v.x, v.y, v.z}).dump(); }
// Hides the getter's class and return type so that every row fits one table. T is the class that
// declares the getter, and the cast to it is unchecked, so a row's type must name a component
// derived from T.
template <class T, class R>
std::function<std::string(Component&)> reads(R (T::*getter)() const) {
    return [getter](Component& c) {
        const R v = (static_cast<T&>(c).*getter)();
        // Without this branch a bool would convert to float and print as 1.0 instead of true.
        if constexpr (std::is_same_v<R, bool>) return json(v).dump();
        else return text(v);
    };
}

TEST(PhysicsRegistry, EveryAuthoredFieldReachesItsMember) {
    const FieldCase cases[] = {
        {"RigidBody", "mass", 3.5, reads(&RigidBody::mass)},
        {"RigidBody", "useGravity", false, reads(&RigidBody::useGravity)},
        {"RigidBody", "isKinematic", true, reads(&RigidBody::isKinematic)},
        {"RigidBody", "continuous", true, reads(&RigidBody::continuous)},
        {"RigidBody", "drag", 0.75, reads(&RigidBody::drag)},
        {"RigidBody", "angularDrag", 0.25, reads(&RigidBody::angularDrag)},
        {"SphereCollider", "isTrigger", true, reads(&Collider::isTrigger)},
        {"SphereCollider", "center", json::array({1.5, 2.5, -3.5}), reads(&Collider::center)},
        {"SphereCollider", "bounciness", 0.625, reads(&Collider::bounciness)},
        {"SphereCollider", "friction", 0.125, reads(&Collider::friction)},
        {"SphereCollider", "radius", 1.75, reads(&SphereCollider::radius)},
        {"BoxCollider", "isTrigger", true, reads(&Collider::isTrigger)},
        {"BoxCollider", "center", json::array({-1.5, 0.5, 2.5}), reads(&Collider::center)},
        {"BoxCollider", "bounciness", 0.375, reads(&Collider::bounciness)},
        {"BoxCollider", "friction", 0.875, reads(&Collider::friction)},
        {"BoxCollider", "size", json::array({2.5, 3.5, 4.5}), reads(&BoxCollider::size)},
    };
    const test::NoRefs none;
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(std::string(c.type) + "." + c.field);
        // A new engine for each row, so no row sees an object left by another.
        TestEngine te;
        const TypeInfo* t = te->registry().find(c.type);
        ASSERT_NE(t, nullptr);
        const FieldInfo* f = t->field(c.field);
        ASSERT_NE(f, nullptr);
        // The field is written inside the batch, before activation, as it is for an authored
        // object.
        te->beginActivationBatch();
        Component& comp = t->add(te->scene().create("Probe"));
        const std::string before = c.read(comp);
        // If the default equalled the value, a field that writes nowhere would still pass the last
        // comparison.
        ASSERT_NE(before, c.value.dump()) << "pick a value unlike the default";
        // A false result means the value is accepted; it is checked before it is applied.
        ASSERT_FALSE(f->check(c.value, none));
        f->apply(comp, c.value, none);
        te->endActivationBatch();
        EXPECT_EQ(c.read(comp), c.value.dump());
    }
    TestEngine te;
    // Both shapes must also be known as Collider, the base class whose getters the rows above use.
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
    // Whole numbers will do here, because the outcome is measured by the ray and not compared as
    // text.
    sphere.typeInfo()->field("center")->apply(sphere, json::array({1, 0, 0}), none);
    te->endActivationBatch();
    te.step(5, kStep);
    // With gravity on, five steps of 0.02 s would drop it by about 0.06, so exact equality shows
    // the field was used.
    EXPECT_EQ(o.position().y, 5) << "no gravity";
    auto hit = te->physics().raycast({1, 20, 0}, {0, -1, 0}, 100);
    ASSERT_TRUE(hit);
    // The sphere's centre is at (1, 5, 0) and its top at y 7, which is 13 below the ray's start.
    // With the centre left at x 0, the ray would meet the sphere lower, about 13.27 down, and
    // fail.
    EXPECT_NEAR(hit->distance, 20 - 5 - 2, 1e-3f) << "radius 2 about the offset centre";
}

}  // namespace
}  // namespace swish::test
