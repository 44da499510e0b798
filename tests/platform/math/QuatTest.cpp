#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/math/Quat.h"

namespace swish {
namespace {

void expectNear(Vec3 a, Vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Rotations equal up to sign, compared by what they do to the axes.
void expectSameRotation(Quat a, Quat b, float eps = 2e-5f) {
    expectNear(a * Vec3::right(), b * Vec3::right(), eps);
    expectNear(a * Vec3::up(), b * Vec3::up(), eps);
    expectNear(a * Vec3::forward(), b * Vec3::forward(), eps);
}

TEST(Quat, PlusThetaAboutYTurnsForwardTowardsRight) {
    for (float deg : {10.0f, 45.0f, 90.0f, 135.0f, -30.0f}) {
        const float r = deg * mathf::kDeg2Rad;
        const Vec3 want{std::sin(r), 0, std::cos(r)};
        expectNear(Quat::euler(0, deg, 0) * Vec3::forward(), want);
        expectNear(Quat::angleAxis(deg, Vec3::up()) * Vec3::forward(), want);
    }
    // Likewise +x turns +y towards +z, and +z turns +x towards +y.
    expectNear(Quat::euler(90, 0, 0) * Vec3::up(), Vec3::forward());
    expectNear(Quat::euler(0, 0, 90) * Vec3::right(), Vec3::up());
}

// z first, then x, then y: q = qy * qx * qz.
TEST(Quat, EulerAppliesZThenXThenY) {
    const Quat q = Quat::euler(30, 50, 70);
    const Quat composed =
        Quat::angleAxis(50, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) * Quat::angleAxis(70, Vec3::forward());
    expectSameRotation(q, composed);
    const Vec3 v{0.3f, -0.5f, 0.8f};
    expectNear(q * v, Quat::angleAxis(50, Vec3::up()) *
                          (Quat::angleAxis(30, Vec3::right()) * (Quat::angleAxis(70, Vec3::forward()) * v)));
}

struct EulerCase {
    Vec3 in;
    Vec3 out;  // expected read-back; ignored (rotation compared only) when `lock` is set
    bool lock = false;
    float tol = 2e-3f;  // degrees; near the lock a float quaternion holds the y/z split coarsely
};

class EulerRoundTrip : public ::testing::TestWithParam<EulerCase> {};

TEST_P(EulerRoundTrip, ReadsBackTheSameRotationInZeroTo360) {
    const EulerCase& c = GetParam();
    const Quat q = Quat::euler(c.in);
    const Vec3 e = q.eulerAngles();
    for (float a : {e.x, e.y, e.z}) {
        EXPECT_GE(a, 0.0f);
        EXPECT_LT(a, 360.0f);
        EXPECT_FALSE(std::signbit(a));
    }
    expectSameRotation(Quat::euler(e), q);
    if (!c.lock) {
        for (int i = 0; i < 3; ++i) {
            const float got = (&e.x)[i], want = (&c.out.x)[i];
            EXPECT_NEAR(mathf::deltaAngle(got, want), 0.0f, c.tol) << "axis " << i << " got " << got;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Angles, EulerRoundTrip,
    ::testing::Values(EulerCase{{0, 0, 0}, {0, 0, 0}}, EulerCase{{10, 20, 30}, {10, 20, 30}},
                      EulerCase{{-10, -20, -30}, {350, 340, 330}}, EulerCase{{45, 270, 180}, {45, 270, 180}},
                      EulerCase{{0, 359.5f, 0}, {0, 359.5f, 0}}, EulerCase{{0, 720 + 15, 0}, {0, 15, 0}},
                      // x beyond 90 reads back as the equivalent with x in -90..90
                      EulerCase{{120, 0, 0}, {60, 180, 180}}, EulerCase{{200, 10, 20}, {340, 190, 200}},
                      // close to the lock: the split between y and z must survive
                      EulerCase{{89.9f, 30, 40}, {89.9f, 30, 40}, false, 0.02f},
                      EulerCase{{-89.95f, 10, 70}, {270.05f, 10, 70}, false, 0.05f},
                      EulerCase{{89.99f, 200, 100}, {89.99f, 200, 100}, false, 0.2f},
                      // at the lock only y -+ z is defined; the roll reads back as 0
                      EulerCase{{90, 30, 0}, {90, 30, 0}}, EulerCase{{270, 30, 0}, {270, 30, 0}},
                      EulerCase{{90, 30, 40}, {}, true}, EulerCase{{-90, 75, 15}, {}, true},
                      EulerCase{{90.0001f, 5, 5}, {}, true}));

TEST(Quat, LockedRollFoldsIntoHeading) {
    EXPECT_NEAR(Quat::euler(90, 30, 40).eulerAngles().z, 0.0f, 1e-3f);
    // Tilted up: the roll acts against the heading (y - z); tilted down with it (y + z).
    EXPECT_NEAR(mathf::deltaAngle(Quat::euler(90, 30, 40).eulerAngles().y, 350.0f), 0.0f, 1e-3f);
    EXPECT_NEAR(mathf::deltaAngle(Quat::euler(-90, 30, 40).eulerAngles().y, 70.0f), 0.0f, 1e-3f);
}

struct LookCase {
    Vec3 forward, up;
};

class LookRotation : public ::testing::TestWithParam<LookCase> {};

// Forward goes where asked, the up axis stays perpendicular and as close to the hint as it can.
TEST_P(LookRotation, PointsForwardWithUpClosestToTheHint) {
    const auto [f, up] = GetParam();
    const Quat q = Quat::lookRotation(f, up);
    EXPECT_NEAR(std::sqrt(dot(q, q)), 1.0f, 1e-5f);
    expectNear(q * Vec3::forward(), f.normalized(), 1e-4f);
    const Vec3 u = q * Vec3::up();
    EXPECT_NEAR(dot(u, f.normalized()), 0.0f, 1e-4f);
    EXPECT_NEAR(u.length(), 1.0f, 1e-4f);
    // Right-handed as the engine's axes: right x up = forward.
    expectNear(cross(q * Vec3::up(), q * Vec3::forward()), q * Vec3::right(), 1e-4f);
    const Vec3 side = cross(up, f);
    if (side.length() > 1e-3f * up.length() * f.length()) {
        EXPECT_GT(dot(u, up), 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Directions, LookRotation,
                         ::testing::Values(LookCase{{0, 0, 1}, {0, 1, 0}}, LookCase{{1, 0, 0}, {0, 1, 0}},
                                           LookCase{{0, 0, -5}, {0, 1, 0}}, LookCase{{1, 1, 1}, {0, 1, 0}},
                                           LookCase{{0.3f, -0.8f, 0.2f}, {0, 2, 0}},
                                           // (almost) along the hint: any valid up will do
                                           LookCase{{0, 1, 0}, {0, 1, 0}}, LookCase{{0, -1, 0}, {0, 1, 0}},
                                           LookCase{{1e-6f, 1, 0}, {0, 1, 0}}, LookCase{{2e-5f, 1, 0}, {0, 1, 0}},
                                           LookCase{{5e-6f, 1, 0}, {0, 1, 0}},
                                           LookCase{{1, 0, 0}, {1, 0, 0}}));

TEST(Quat, LookRotationMatchesAHeading) {
    // Looking along +x from the identity is a +90 turn about y.
    expectSameRotation(Quat::lookRotation({1, 0, 0}), Quat::euler(0, 90, 0));
    expectSameRotation(Quat::lookRotation({0, 0, 0}), Quat::identity());
}

TEST(Quat, SlerpTakesTheShorterArcAtConstantSpeed) {
    const Quat a = Quat::euler(0, 10, 0), b = Quat::euler(0, 350, 0);
    const Quat bNeg{-b.x, -b.y, -b.z, -b.w};
    for (Quat target : {b, bNeg}) {
        expectSameRotation(slerp(a, target, 0.5f), Quat::identity());
        expectSameRotation(slerp(a, target, 0.25f), Quat::euler(0, 5, 0));
        expectSameRotation(slerp(a, target, 2.0f), b);  // t clamped
        expectSameRotation(slerp(a, target, -1.0f), a);
    }
    const Quat c = Quat::euler(0, 0, 0), d = Quat::euler(0, 170, 0);
    EXPECT_NEAR(Quat::angle(c, slerp(c, d, 0.3f)), 51.0f, 1e-2f);
    EXPECT_NEAR(Quat::angle(c, d), 170.0f, 1e-2f);
}

TEST(Quat, AngleAxisAndInverse) {
    const Quat q = Quat::angleAxis(90, {0, 0, 3});
    expectNear(q * Vec3::right(), Vec3::up());
    expectNear(q.inverse() * (q * Vec3{1, 2, 3}), {1, 2, 3});
    expectSameRotation(Quat::angleAxis(45, {0, 0, 0}), Quat::identity());
    expectNear(Quat::fromToRotation({1, 0, 0}, {0, 0, 1}) * Vec3::right(), Vec3::forward());
    expectNear(Quat::fromToRotation({1, 0, 0}, {-1, 0, 0}) * Vec3::right(), -Vec3::right());
}

}  // namespace
}  // namespace swish
