// World and local poses through a hierarchy, re-parenting, and the moves components make.
#include <gtest/gtest.h>

#include "platform/scene/Scene.h"
#include "support/TestEngine.h"

namespace swish::test {
namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
void expectSameRotation(Quat a, Quat b) {
    expectNear(a * Vec3::right(), b * Vec3::right());
    expectNear(a * Vec3::forward(), b * Vec3::forward());
}

struct PoseCase {
    Vec3 parentPos;
    Vec3 parentEuler;
    Vec3 parentScale;
    Vec3 childLocal;
    Vec3 childWorld;  // expected
};

class Hierarchy : public ::testing::TestWithParam<PoseCase> {};

TEST_P(Hierarchy, WorldPoseComposesParentAndBackAgain) {
    const PoseCase& c = GetParam();
    TestEngine te;
    auto& gp = te->scene().create("Grand");
    auto& p = te->scene().create("Parent", &gp);
    auto& ch = te->scene().create("Child", &p);
    gp.setPosition({0, 10, 0});
    p.setLocalPosition(c.parentPos);
    p.setLocalEulerAngles(c.parentEuler);
    p.setLocalScale(c.parentScale);
    ch.setLocalPosition(c.childLocal);
    ch.setLocalRotation(Quat::euler(0, 30, 0));
    expectNear(ch.position(), c.childWorld + Vec3{0, 10, 0});
    expectSameRotation(ch.rotation(), Quat::euler(c.parentEuler) * Quat::euler(0, 30, 0));
    expectNear(p.inverseTransformPoint(ch.position()), c.childLocal);
    // Setting the world pose writes the local pose that gives it.
    ch.setPosition({1, 2, 3});
    ch.setRotation(Quat::euler(10, 20, 30));
    expectNear(ch.position(), {1, 2, 3});
    expectSameRotation(ch.rotation(), Quat::euler(10, 20, 30));
    // Re-parenting keeps the world pose unless told otherwise.
    ch.setParent(nullptr);
    expectNear(ch.position(), {1, 2, 3});
    expectNear(ch.localPosition(), {1, 2, 3});
    expectSameRotation(ch.rotation(), Quat::euler(10, 20, 30));
    ch.setParent(&p);
    expectNear(ch.position(), {1, 2, 3});
    const Vec3 local = ch.localPosition();
    ch.setParent(&gp, false);
    expectNear(ch.localPosition(), local);
}

INSTANTIATE_TEST_SUITE_P(
    Poses, Hierarchy,
    ::testing::Values(PoseCase{{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {1, 2, 3}},
                      PoseCase{{5, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1, 2, 3}, {6, 2, 3}},
                      // +90 about y turns local +z to world +x, local +x to world -z
                      PoseCase{{0, 0, 0}, {0, 90, 0}, {1, 1, 1}, {1, 0, 2}, {2, 0, -1}},
                      PoseCase{{1, 1, 1}, {0, 90, 0}, {2, 2, 2}, {1, 0, 2}, {5, 1, -1}},
                      PoseCase{{0, 0, 0}, {0, 0, 0}, {2, 3, 4}, {1, 1, 1}, {2, 3, 4}},
                      PoseCase{{0, 0, 0}, {90, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 1}}));

TEST(Transform, MovesAlongOwnOrWorldAxes) {
    TestEngine te;
    auto& o = te->scene().create("O");
    o.setEulerAngles({0, 90, 0});
    o.translate({0, 0, 1});  // own forward = world +x
    expectNear(o.position(), {1, 0, 0});
    o.translate({0, 0, 1}, Space::World);
    expectNear(o.position(), {1, 0, 1});
    expectNear(o.forward(), {1, 0, 0});
    expectNear(o.right(), {0, 0, -1});
    // A turn about own axes composes on the right, about world axes on the left.
    auto& a = te->scene().create("A");
    auto& b = te->scene().create("B");
    a.setEulerAngles({0, 90, 0});
    b.setEulerAngles({0, 90, 0});
    a.rotate({30, 0, 0}, Space::Self);
    b.rotate({30, 0, 0}, Space::World);
    expectSameRotation(a.rotation(), Quat::euler(0, 90, 0) * Quat::euler(30, 0, 0));
    expectSameRotation(b.rotation(), Quat::euler(30, 0, 0) * Quat::euler(0, 90, 0));
    // Looking at a point puts it straight ahead.
    o.setPosition({1, 1, 1});
    o.lookAt({4, 5, 1});
    expectNear(o.forward(), Vec3{3, 4, 0} / 5);
    EXPECT_GT(o.up().y, 0);
}

TEST(Transform, PoseVersionChangesWithAnyAncestor) {
    TestEngine te;
    auto& p = te->scene().create("P");
    auto& c = te->scene().create("C", &p);
    auto& other = te->scene().create("Other");
    const uint64_t v0 = c.poseVersion();
    other.setPosition({1, 0, 0});
    EXPECT_EQ(c.poseVersion(), v0);
    p.setPosition({1, 0, 0});
    const uint64_t v1 = c.poseVersion();
    EXPECT_GT(v1, v0);
    p.setLocalScale({2, 2, 2});
    EXPECT_GT(c.poseVersion(), v1);
}

// A child's world pose is kept between reads: each read after a change anywhere on the way up
// (a move, a turn or a scale of any ancestor, a new parent) must see the change.
TEST(Transform, WorldPoseFollowsEveryChangeOnTheWayUp) {
    TestEngine te;
    auto& g = te->scene().create("G");
    auto& p = te->scene().create("P", &g);
    auto& c = te->scene().create("C", &p);
    c.setLocalPosition({1, 0, 0});
    expectNear(c.position(), {1, 0, 0});
    g.setPosition({0, 5, 0});
    expectNear(c.position(), {1, 5, 0});
    p.setLocalScale({2, 2, 2});
    expectNear(c.position(), {2, 5, 0});
    expectNear(c.lossyScale(), {2, 2, 2});
    g.setEulerAngles({0, 90, 0});  // +x turns to -z
    expectNear(c.position(), {0, 5, -2});
    expectSameRotation(c.rotation(), Quat::euler(0, 90, 0));
    auto& q = te->scene().create("Q");
    q.setPosition({10, 0, 0});
    c.setParent(&q, false);
    expectNear(c.position(), {11, 0, 0});
    expectNear(c.lossyScale(), {1, 1, 1});
    expectSameRotation(c.rotation(), Quat::identity());
}

// A rotation handed over by a keeper (as the physics hands back each body) is read as the
// keeper's, until a turn set directly replaces it; a child takes it at once.
TEST(Transform, PendingRotationIsTheKeepersUntilATurnReplacesIt) {
    struct Keeper final : SceneObject::PendingRotation {
        Quat q;
        int reads = 0;
        Quat rotation() const override {
            ++const_cast<Keeper*>(this)->reads;
            return q;
        }
    };
    TestEngine te;
    SceneObject& ball = te->scene().create("Ball");
    Keeper keeper;
    keeper.q = Quat::euler({0, 90, 0});
    const uint64_t before = ball.poseVersion();
    ball.setPositionAndPendingRotation({1, 2, 3}, keeper);
    EXPECT_GT(ball.poseVersion(), before);
    EXPECT_EQ(keeper.reads, 0) << "nothing is worked out before it is read";
    expectNear(ball.position(), {1, 2, 3});
    expectSameRotation(ball.rotation(), keeper.q);
    ball.rotation();
    EXPECT_EQ(keeper.reads, 1) << "read once, then kept";

    ball.setPositionAndPendingRotation({0, 0, 0}, keeper);
    ball.rotate({0, 0, 90});  // about its own axes: composes with the keeper's turn
    expectSameRotation(ball.rotation(), keeper.q * Quat::euler({0, 0, 90}));

    ball.setPositionAndPendingRotation({0, 0, 0}, keeper);
    ball.setRotation(Quat::identity());
    keeper.q = Quat::euler({45, 0, 0});
    expectSameRotation(ball.rotation(), Quat::identity());

    SceneObject& child = te->scene().create("Child", &ball);
    child.setPositionAndPendingRotation({0, 0, 0}, keeper);
    const int reads = keeper.reads;
    keeper.q = Quat::identity();
    EXPECT_EQ(keeper.reads, reads);
    expectSameRotation(child.rotation(), Quat::euler({45, 0, 0}));  // a child takes the turn when handed it
}

}  // namespace
}  // namespace swish::test
