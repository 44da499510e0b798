#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/scene/Scene.h"
#include "shooting/CamFollow.h"
#include "support/TestEngine.h"

namespace swish::test {
namespace {

struct Rig {
    Rig() {
        target = &te->scene().create("Ball");
        follower = &te->scene().create("Shooter");
        follow = &follower->addComponent<CamFollow>();
    }
    TestEngine te;
    SceneObject* target;
    SceneObject* follower;
    CamFollow* follow;
};

float headingOf(const SceneObject& follower, const SceneObject& target) {
    // Behind the target along the heading: the heading is the direction from follower to target.
    const Vec3 d = target.position() - follower.position();
    float h = std::atan2(d.x, d.z) * mathf::kRad2Deg;
    return h < 0 ? h + 360 : h;
}

// One 0.25 s frame; rotationDamping = factor x 4 gives the heading factor.
TEST(CamFollow, HeadingTakesTheShortWayRound) {
    struct Case {
        float wanted, current, factor, expected;
    };
    const Case cases[] = {
        {350, 10, 0.25f, 5},    // through 0, by -20
        {10, 350, 0.25f, 355},  // and back
        {90, 0, 0.5f, 45},
        {270, 90, 0.5f, 180},   // exactly opposite: +180
        {200, 10, 1.5f, 200},   // a factor of 1 or more snaps
        {40, 40, 0.5f, 40},
    };
    for (const Case& c : cases) {
        Rig r;
        r.target->setPosition({2, 1, 3});
        r.target->setRotation(Quat::euler(0, c.wanted, 0));
        r.follower->setPosition({0, 4, -6});
        r.follower->setRotation(Quat::euler(0, c.current, 0));
        r.follow->target = r.target;
        r.follow->rotationDamping = c.factor * 4;
        r.te.step(1, 0.25f);
        float h = headingOf(*r.follower, *r.target);
        if (std::fabs(h - c.expected) > 180) h += h < c.expected ? 360 : -360;
        EXPECT_NEAR(h, c.expected, 1e-3f) << "wanted " << c.wanted << " from " << c.current;
    }
}

// A ball spun backwards pitches past 90 degrees, where its Euler yaw reads 180 degrees more:
// the heading the view follows is still the ball's turn about the vertical, so the view stays
// behind it.
TEST(CamFollow, StaysBehindABallThatSpinsOverBackwards) {
    struct Case {
        float yaw, pitch;
    };
    const Case cases[] = {{0, 0}, {0, 60}, {0, 100}, {0, 179}, {0, 181}, {0, 270}, {0, -95},
                          {30, 120}, {330, 200}, {90, 91}};
    for (const Case& c : cases) {
        Rig r;
        r.target->setPosition({0, 2, 0});
        r.target->setRotation(Quat::euler(c.pitch, c.yaw, 0));
        r.follower->setRotation(Quat::euler(0, c.yaw, 0));
        r.follower->setPosition(r.target->position() - Quat::euler(0, c.yaw, 0) * Vec3::forward() * 10);
        r.follow->target = r.target;
        r.te.step(20, 0.1f);
        float h = headingOf(*r.follower, *r.target);
        if (std::fabs(h - c.yaw) > 180) h += h < c.yaw ? 360 : -360;
        EXPECT_NEAR(h, c.yaw, 1e-2f) << "yaw " << c.yaw << " pitch " << c.pitch;
    }
}

// Each step ends exactly `distance` behind horizontally, at the eased height, looking at the
// target; with no target (or a destroyed one) nothing moves.
TEST(CamFollow, DistanceHeightAndLook) {
    Rig r;
    r.target->setPosition({1, 2, 5});
    r.target->setRotation(Quat::euler(10, 30, 5));
    r.follower->setPosition({-3, 0, -2});
    r.follow->target = r.target;
    r.follow->distance = 6;
    float y = 0;
    for (int i = 0; i < 20; ++i) {
        r.target->setPosition(r.target->position() + Vec3{0.1f, 0.05f, 0.2f});
        r.te.step(1, 0.1f);
        const Vec3 t = r.target->position(), p = r.follower->position();
        y = y + (t.y + 5 - y) * 0.2f;  // heightDamping 2 x dt 0.1
        EXPECT_NEAR(std::hypot(t.x - p.x, t.z - p.z), 6.0f, 1e-4f);
        EXPECT_NEAR(p.y, y, 1e-4f);
        const Vec3 look = (t - p).normalized(), f = r.follower->forward();
        EXPECT_NEAR(dot(look, f), 1.0f, 1e-5f);
    }
}

// The easing runs on scaled time: at time scale 0.5 a 0.25 s frame eases by half as much.
TEST(CamFollow, EasesOnScaledTime) {
    Rig r;
    r.te->time().setTimeScale(0.5f);
    r.target->setPosition({0, 0, 0});
    r.target->setRotation(Quat::euler(0, 90, 0));
    r.follower->setPosition({0, 0, -6});
    r.follow->target = r.target;
    r.te.step(1, 0.25f);  // scaled 0.125 s: heading factor 3 x 0.125, height factor 2 x 0.125
    EXPECT_NEAR(headingOf(*r.follower, *r.target), 90 * 0.375f, 1e-3f);
    EXPECT_NEAR(r.follower->position().y, 5 * 0.25f, 1e-4f);
}

TEST(CamFollow, NoTargetOrDestroyedTargetLeavesTheObjectAlone) {
    for (const bool destroyTarget : {false, true}) {
        Rig r;
        r.follower->setPosition({1, 2, 3});
        r.follower->setRotation(Quat::euler(0, 70, 0));
        if (destroyTarget) {
            r.follow->setTarget(r.target);
            r.te->scene().destroyImmediate(*r.target);
        }
        r.te.step(10, 0.1f);
        EXPECT_EQ(r.follower->position(), (Vec3{1, 2, 3}));
        EXPECT_LT(Quat::angle(r.follower->rotation(), Quat::euler(0, 70, 0)), 1e-3f);
    }
}

}  // namespace
}  // namespace swish::test
