#include <gtest/gtest.h>

#include <cmath>

#include "court/AutoMoveAndRotate.h"
#include "platform/physics/RigidBody.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "support/TestEngine.h"

using namespace swish;

namespace {

constexpr float kDt = 0.25f;  // exact in binary, so leg ends land on whole frames
const Vec3 kHome{1, 0.5f, 5};

void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
// Component-wise, up to the sign that names the same rotation (acos-based angles are too coarse
// near zero for a tight bound).
void expectSameRotation(Quat a, Quat b, float tol = 1e-4f) {
    const float s = dot(a, b) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(a.x, s * b.x, tol);
    EXPECT_NEAR(a.y, s * b.y, tol);
    EXPECT_NEAR(a.z, s * b.z, tol);
    EXPECT_NEAR(a.w, s * b.w, tol);
}
Quat turnZ(float deg) { return Quat::euler(0, 0, deg); }

struct Court {
    test::TestEngine te;
    SceneObject& holder = te->scene().create("GoalHolder");
    SceneObject& root = te->scene().create("Hoop", &holder);
    SceneObject& rim = te->scene().create("Rim", &root);          // with a body
    SceneObject& board = te->scene().create("Board", &root);      // without a body
    SceneObject& net = te->scene().create("Net", &root);          // inactive at the recording
    AutoMoveAndRotate& mover = holder.addComponent<AutoMoveAndRotate>();
    RigidBody& rimBody = rim.addComponent<RigidBody>();

    // `rimSpin`: the rim is already moving when the scene starts.
    explicit Court(Vec3 rimSpin = {}) {
        holder.setPosition(kHome);
        root.setLocalPosition({0, 1, 0});
        rim.setLocalPosition({0, 2.874f, 1.109f});
        rim.setLocalRotation(Quat::euler(0, 30, 0));
        board.setLocalPosition({0, 3, 0});
        net.setActive(false);
        rimBody.setUseGravity(false);
        rimBody.setAngularVelocity(rimSpin);
        mover.goalhooproot = &root;
        te.step(1, kDt);  // first activation records the parts
    }
    void run(float seconds) { te.step(static_cast<int>(std::lround(seconds / kDt)), kDt); }
};

TEST(AutoMoveAndRotate, RecordsActivePartsParentsFirstAtRest) {
    Court c({0, 2, 0});
    expectNear(c.rimBody.angularVelocity(), Vec3::zero(), 0);
    ASSERT_EQ(c.mover.initialPositions.size(), 3u);  // the root's tree minus the inactive net
    const SceneObject* order[] = {&c.root, &c.rim, &c.board};
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(c.mover.initialPositions[i].first.get(), order[i]) << i;
    expectNear(c.mover.goalholderinitposition, kHome);
    expectNear(c.mover.initialPositions[1].second.position, c.rim.position());
    expectSameRotation(c.mover.initialPositions[1].second.rotation, c.rim.rotation());
}

// Each pattern from rest: one leg out to +reach, two legs across to -reach, two back to +reach.
struct PatternCase {
    int32_t pattern;
    Vec3 move;    // world units per second
    float turnZ;  // degrees per second
    float leg;    // base leg, seconds
};
class PatternSweep : public ::testing::TestWithParam<PatternCase> {};

TEST_P(PatternSweep, SweepsSymmetricallyAboutTheStartPose) {
    const PatternCase p = GetParam();
    Court c;
    c.mover.moveUnitsPerSecond.space = Space::World;  // straight lines even while turning
    c.mover.StartMove(p.pattern);
    EXPECT_TRUE(c.mover.starting);
    EXPECT_EQ(c.mover.type, p.pattern);
    EXPECT_EQ(c.mover.timerule, p.leg);
    EXPECT_EQ(c.mover.timerulelevel, p.leg);

    struct Mark {
        float t;   // scaled seconds since the start
        float at;  // fraction of the reach: +1, 0 or -1
    };
    const Mark marks[] = {{1, 1}, {2, 0}, {3, -1}, {4, 0}, {5, 1}};
    float elapsed = 0;
    for (const Mark& m : marks) {
        c.run(m.t * p.leg - elapsed);
        elapsed = m.t * p.leg;
        SCOPED_TRACE(testing::Message() << "pattern " << p.pattern << " at " << elapsed << " s");
        expectNear(c.holder.position(), kHome + p.move * (p.leg * m.at));
        expectSameRotation(c.holder.rotation(), turnZ(p.turnZ * p.leg * m.at));
    }
    EXPECT_EQ(c.mover.timerule, 2 * p.leg);  // later legs are twice the first
}

INSTANTIATE_TEST_SUITE_P(AllPatterns, PatternSweep,
                         ::testing::Values(PatternCase{1, {0.2f, 0, 0}, 0, 4}, PatternCase{2, {0, 0.2f, 0}, 0, 4},
                                           PatternCase{3, {0, 0, 0}, 5, 4}, PatternCase{4, {0.4f, 0, 0}, 0, 2},
                                           PatternCase{5, {0, 0.4f, 0}, 0, 2}, PatternCase{6, {0, 0, 0}, 10, 2},
                                           PatternCase{7, {0.8f, 0, 0}, 0, 1}, PatternCase{8, {0, 0.8f, 0}, 0, 1},
                                           PatternCase{9, {0, 0, 0}, 20, 1}, PatternCase{10, {0.8f, 0, 0}, 20, 1},
                                           PatternCase{11, {0.8f, 0.8f, 0}, 20, 1}));

TEST(AutoMoveAndRotate, OwnAxesFollowTheHolderTurn) {
    Court c;  // default: own axes for both records
    c.mover.StartMove(10);
    c.run(1);
    // The path bends: after the first leg the holder has turned 20 degrees and has travelled
    // along an arc, ending above the straight line.
    expectSameRotation(c.holder.rotation(), turnZ(20));
    EXPECT_GT(c.holder.position().y, kHome.y + 0.05f);
    EXPECT_LT(c.holder.position().x, kHome.x + 0.8f);
}

TEST(AutoMoveAndRotate, PatternStartResetsHolderAndParts) {
    Court c;
    const Vec3 rimPos = c.rim.position(), boardPos = c.board.position();
    const Quat rimRot = c.rim.rotation();
    c.mover.StartMove(9);
    c.run(5.5f);  // turning the other way, mid-leg
    ASSERT_LT(c.mover.rotateDegreesPerSecond.value.z, 0);
    // Knock the parts about: the root turned, the rim pushed and spinning, the net moved.
    c.root.setRotation(Quat::euler(10, 50, 0));
    c.rim.setPosition({7, 7, 7});
    c.rimBody.setVelocity({1, 2, 3});
    c.rimBody.setAngularVelocity({0, 4, 0});
    c.net.setPosition({-3, -3, -3});
    const Vec3 netLocal = c.net.localPosition();

    c.mover.StartMove(6);
    expectNear(c.holder.position(), kHome);
    EXPECT_EQ(c.holder.rotation(), Quat::identity());
    expectNear(c.rim.position(), rimPos);  // child restored after its turned parent
    expectSameRotation(c.rim.rotation(), rimRot);
    expectNear(c.board.position(), boardPos);
    expectNear(c.net.localPosition(), netLocal);  // never recorded: it only rides along with its parent
    expectNear(c.rimBody.velocity(), Vec3::zero(), 0);
    expectNear(c.rimBody.angularVelocity(), Vec3::zero(), 0);
    EXPECT_EQ(c.mover.rotateDegreesPerSecond.value.z, 10);  // fresh, positive rates
    EXPECT_EQ(c.mover.timePadding, 0);
}

TEST(AutoMoveAndRotate, PatternZeroRestsAtTheStartPose) {
    Court c;
    c.mover.StartMove(11);
    c.run(1.75f);
    c.mover.StartMove(0);
    EXPECT_FALSE(c.mover.starting);
    EXPECT_EQ(c.mover.type, 0);
    expectNear(c.mover.moveUnitsPerSecond.value, Vec3::zero(), 0);
    expectNear(c.mover.rotateDegreesPerSecond.value, Vec3::zero(), 0);
    EXPECT_EQ(c.mover.timerule, 2);  // leg lengths untouched: pattern 11 had reversed once
    EXPECT_EQ(c.mover.timerulelevel, 1);
    c.run(3);
    expectNear(c.holder.position(), kHome, 0);
    EXPECT_EQ(c.holder.rotation(), Quat::identity());
}

// Numbers outside 0..11 reset the pose and run on with the rates the holder already had.
class OutOfRange : public ::testing::TestWithParam<int32_t> {};

TEST_P(OutOfRange, ResetsPoseAndKeepsPreviousRates) {
    Court c;
    c.mover.StartMove(1);
    c.run(5);  // reversed once: moving -x, legs of 8 s
    ASSERT_EQ(c.mover.moveUnitsPerSecond.value.x, -0.2f);
    c.mover.StartMove(GetParam());
    EXPECT_EQ(c.mover.type, GetParam());
    EXPECT_TRUE(c.mover.starting);
    EXPECT_EQ(c.mover.timePadding, 0);
    EXPECT_EQ(c.mover.timerule, 8);
    EXPECT_EQ(c.mover.timerulelevel, 4);
    expectNear(c.holder.position(), kHome);
    c.run(1);
    expectNear(c.holder.position(), kHome + Vec3{-0.2f, 0, 0});
}

INSTANTIATE_TEST_SUITE_P(Numbers, OutOfRange, ::testing::Values(12, -1));

// With the time scale at 0 the leg clock stands still; only a real-time holder keeps moving.
struct FrozenCase {
    bool ignoreTimescale;
    float travelled;  // after 6 real seconds of pattern 1
};
class Frozen : public ::testing::TestWithParam<FrozenCase> {};

TEST_P(Frozen, LegClockStopsWithScaledTime) {
    Court c;
    c.mover.ignoreTimescale = GetParam().ignoreTimescale;
    c.mover.StartMove(1);
    c.te->time().setTimeScale(0);
    c.run(6);
    EXPECT_EQ(c.mover.timePadding, 0);
    expectNear(c.holder.position(), kHome + Vec3{GetParam().travelled, 0, 0});
    c.te->time().setTimeScale(1);
    c.run(4);  // the first leg's clock now runs out: reverse
    EXPECT_EQ(c.mover.moveUnitsPerSecond.value.x, -0.2f);
}

INSTANTIATE_TEST_SUITE_P(TimeScaleZero, Frozen, ::testing::Values(FrozenCase{false, 0}, FrozenCase{true, 1.2f}));

TEST(AutoMoveAndRotate, ReversalNegatesOnlyTheTurnAboutZ) {
    Court c;
    // Authored values before any pattern start.
    c.mover.moveUnitsPerSecond.value = {1, 2, 3};
    c.mover.rotateDegreesPerSecond.value = {3, 4, 5};
    c.mover.timerule = 1;
    c.mover.starting = true;
    c.run(0.75f);
    expectNear(c.mover.rotateDegreesPerSecond.value, {3, 4, 5}, 0);
    c.run(0.25f);
    expectNear(c.mover.moveUnitsPerSecond.value, {-1, -2, -3}, 0);
    expectNear(c.mover.rotateDegreesPerSecond.value, {3, 4, -5}, 0);
    EXPECT_EQ(c.mover.timerule, 8);  // 2 x the untouched base leg of 4
    EXPECT_EQ(c.mover.timePadding, 0);
    c.run(8);
    expectNear(c.mover.rotateDegreesPerSecond.value, {3, 4, 5}, 0);
}

TEST(AutoMoveAndRotate, StoppedHolderStaysWhereItStopped) {
    Court c;
    c.mover.StartMove(7);
    c.run(0.5f);
    c.mover.starting = false;
    const Vec3 stoppedAt = c.holder.position();
    const float clock = c.mover.timePadding;
    c.run(2);
    expectNear(c.holder.position(), stoppedAt, 0);
    EXPECT_EQ(c.mover.timePadding, clock);
}

// ---- scene-file reader of the rate records ----

struct NoScene final : RefResolver {
    int countObjects(std::string_view) const override { return 0; }
    std::vector<const TypeInfo*> componentTypesOn(std::string_view) const override { return {}; }
    SceneObject* object(std::string_view) const override { return nullptr; }
    Asset* asset(std::string_view, std::string_view) const override { return nullptr; }
    bool assetExists(std::string_view, std::string_view) const override { return false; }
};

struct RecordCase {
    const char* text;
    bool ok;
    Vec3 value;  // when ok
    Space space;
};
class RateRecordField : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RateRecordField, ReadsValueAndSpace) {
    const RecordCase rc = GetParam();
    test::TestEngine te;
    const TypeInfo* info = te->registry().find("AutoMoveAndRotate");
    ASSERT_NE(info, nullptr);
    const FieldInfo* f = info->field("rotateDegreesPerSecond");
    ASSERT_NE(f, nullptr);
    const json j = json::parse(rc.text);
    NoScene none;
    const FieldError err = f->check(j, none);
    ASSERT_EQ(!err.has_value(), rc.ok) << rc.text << ": " << err.value_or("");
    if (!rc.ok) return;
    AutoMoveAndRotate& m = te->scene().create("GoalHolder").addComponent<AutoMoveAndRotate>();
    f->apply(m, j, none);
    expectNear(m.rotateDegreesPerSecond.value, rc.value, 0);
    EXPECT_EQ(m.rotateDegreesPerSecond.space, rc.space);
}

INSTANTIATE_TEST_SUITE_P(
    Json, RateRecordField,
    ::testing::Values(RecordCase{R"({"value": [1, 2.5, -3], "space": 0})", true, {1, 2.5f, -3}, Space::World},
                      RecordCase{R"({"value": [0, 0, 20], "space": 1})", true, {0, 0, 20}, Space::Self},
                      RecordCase{R"({"value": [4, 5, 6]})", true, {4, 5, 6}, Space::Self},
                      RecordCase{R"({"space": 2})", false, {}, Space::Self},
                      RecordCase{R"({"space": "World"})", false, {}, Space::Self},
                      RecordCase{R"({"value": [1, 2]})", false, {}, Space::Self},
                      RecordCase{R"({"value": [1, 2, 3], "speed": 1})", false, {}, Space::Self},
                      RecordCase{R"([1, 2, 3])", false, {}, Space::Self}));

TEST(AutoMoveAndRotate, RegistersTheAuthoredFieldsOnly) {
    test::TestEngine te;
    const TypeInfo* info = te->registry().find("AutoMoveAndRotate");
    ASSERT_NE(info, nullptr);
    for (const char* name : {"moveUnitsPerSecond", "rotateDegreesPerSecond", "ignoreTimescale", "timePadding",
                             "timerule", "starting", "goalhooproot"})
        EXPECT_NE(info->field(name), nullptr) << name;
    for (const char* name : {"lastRealTime", "type", "goalholderinitposition", "timerulelevel", "initialPositions"})
        EXPECT_EQ(info->field(name), nullptr) << name;
    EXPECT_TRUE(info->field("goalhooproot")->required);
}

}  // namespace
