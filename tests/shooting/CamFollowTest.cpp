#include <gtest/gtest.h>

#include <cmath>

#include "platform/math/Mathf.h"
#include "platform/scene/Scene.h"
#include "shooting/CamFollow.h"
#include "platform/camera/Camera.h"
#include "platform/math/Mat4.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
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

// With an eye above or below the object it is the eye whose line of sight meets the target,
// at once or, with a bounded turn, once the turn has caught up; where the object stands is
// unchanged. An eye farther off than the target leaves no such tilt and no bad number.
TEST(CamFollow, TheEyeLooksAtTheTarget) {
    struct Case {
        float lift;
        Vec3 target;
        float distance, height, maxTurnSpeed;
    };
    const Case cases[] = {
        {1.8f, {1, 2, 5}, 7, 1.5f, 0},     // the eye high above, looking down at the ball
        {1.8f, {1, 6, 5}, 7, -3, 0},       // the ball far above the object
        {1.8f, {0, 2, 0}, 2, 1, 0},        // near: the tilt differs most from a plain look
        {-0.6f, {-2, 3, 4}, 5, 2, 0},      // an eye below the object
        {1.8f, {1, 2, 5}, 7, 1.5f, 90},    // turned at a bounded speed
        {0, {1, 2, 5}, 7, 1.5f, 0},        // an eye on the object itself
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "lift " << c.lift << ", distance " << c.distance);
        Rig r;
        SceneObject& eye = r.te->scene().create("Eye", r.follower);
        eye.setLocalPosition({0, c.lift, 0});
        r.target->setPosition(c.target);
        r.target->setRotation(Quat::euler(0, 30, 0));
        r.follower->setPosition(c.target - Quat::euler(0, 30, 0) * Vec3::forward() * c.distance +
                                Vec3{0, c.height, 0});
        r.follow->target = r.target;
        r.follow->eye = &eye;
        r.follow->distance = c.distance;
        r.follow->height = c.height;
        r.follow->maxTurnSpeed = c.maxTurnSpeed;
        r.te.step(c.maxTurnSpeed > 0 ? 200 : 1, 0.02f);
        const Vec3 t = r.target->position(), p = r.follower->position();
        EXPECT_NEAR(std::hypot(t.x - p.x, t.z - p.z), c.distance, 1e-4f);
        EXPECT_NEAR(p.y, t.y + c.height, 1e-4f);
        const Vec3 sight = (t - eye.position()).normalized();
        EXPECT_NEAR(dot(sight, eye.forward()), 1.0f, 1e-5f);
        EXPECT_NEAR(r.follower->right().y, 0, 1e-5f) << "the view rolled";
    }
    // Nearer than the eye is high: no tilt puts the target in its line of sight; the object
    // itself looks at it.
    Rig r;
    SceneObject& eye = r.te->scene().create("Eye", r.follower);
    eye.setLocalPosition({0, 3, 0});
    r.target->setPosition({0, 0, 1});
    r.follower->setPosition({0, 0, 0});
    r.follow->target = r.target;
    r.follow->eye = &eye;
    r.follow->distance = 1;
    r.follow->height = 0;
    r.te.step(1, 0.02f);
    EXPECT_NEAR(dot(r.follower->forward(), (r.target->position() - r.follower->position()).normalized()), 1.0f, 1e-5f);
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

// The softened hand-over: the distance blends in from where the object stood, the heading stays
// within the swing of the hand-over heading and turns, like the view, at a bounded speed, and a
// target past the wall does not pull the object past it.
TEST(CamFollow, SoftenedHandOver) {
    Rig r;
    r.target->setPosition({0, 1, 2});
    r.follower->setPosition({0, 1, 0});
    r.follower->setRotation(Quat::identity());
    CamFollow& c = *r.follow;
    c.distance = 7;
    c.height = 1;
    c.blendTime = 0.5f;
    c.maxSwing = 20;
    c.maxTurnSpeed = 90;
    SceneObject& wall = r.te->scene().create("Wall");
    wall.setPosition({0, 0, 6});
    c.stayBefore = &wall;
    c.stayBeforeMargin = 1;
    c.target = r.target;
    const float dt = 1.0f / 60;
    float lastHeading = 0;
    Vec3 lastFwd = r.follower->forward();
    for (int f = 1; f <= 90; ++f) {
        r.target->setRotation(Quat::euler(0, 170.0f * float(f) / 90, 0));  // spun round by the rim
        r.te.step(1, dt);
        SCOPED_TRACE(testing::Message() << "frame " << f);
        const Vec3 t = r.target->position(), p = r.follower->position();
        const float d = std::hypot(t.x - p.x, t.z - p.z);
        if (f == 1) { EXPECT_LT(d, 2.1f) << "cut to the follow distance"; }
        if (f >= 30) { EXPECT_NEAR(d, 7, 1e-3f); }
        const float h = headingOf(*r.follower, *r.target);
        const float signedH = h > 180 ? h - 360 : h;
        EXPECT_LE(std::fabs(signedH), 20 + 1e-3f);
        EXPECT_LE(std::fabs(signedH - lastHeading), 90 * dt + 1e-3f);
        lastHeading = signedH;
        const Vec3 fwd = r.follower->forward();
        EXPECT_LE(std::acos(std::fmin(1.0f, dot(fwd, lastFwd))) * mathf::kRad2Deg, 90 * dt + 0.05f);
        EXPECT_NEAR(r.follower->right().y, 0, 1e-4f) << "rolled";
        lastFwd = fwd;
    }
    EXPECT_GT(lastHeading, 18);  // held at the swing, not turned round with the target
    // The target rolls on past the wall: the object stops short of it.
    r.target->setPosition({0, 1, 12});
    r.te.step(1, dt);
    EXPECT_NEAR(dot(r.follower->position() - wall.position(), Quat::euler(0, 0, 0) * Vec3::forward()), -1, 1e-4f);
}

// A while after the hand-over the object slows down and then stands still, however the
// target goes on moving.
TEST(CamFollow, ComesToRest) {
    Rig r;
    r.follower->setPosition({0, 1, -7});
    r.follow->target = r.target;
    r.follow->restAfter = 1;
    r.follow->restTime = 0.5f;
    const float dt = 0.1f;
    Vec3 last = r.follower->position();
    for (int f = 1; f <= 25; ++f) {
        r.target->setPosition({0.5f * float(f), 0, 0});
        r.te.step(1, dt);
        const float moved = distance(r.follower->position(), last);
        last = r.follower->position();
        if (f <= 10) { EXPECT_GT(moved, 0.4f) << "frame " << f; }  // following
        if (f == 13) { EXPECT_LT(moved, 0.4f) << "slowing"; }
        if (f > 15) { EXPECT_EQ(moved, 0.0f) << "frame " << f; }   // at rest
    }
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

// The bonus shot's view: a camera trailing a ball in flight sees the ball hold still however
// the frames fall between the physics steps, and the ball is drawn between them.
TEST(CamFollow, TheBallItTrailsHoldsStillInTheDrawnView) {
    Rig r;
    r.target->setPosition({0, 3, 0});
    auto& body = r.target->addComponent<RigidBody>();
    r.target->addComponent<SphereCollider>().setRadius(0.25f);
    body.setUseGravity(false);
    body.setVelocity({0, 0, 8});
    r.follower->setPosition({0, 3 + r.follow->height, -r.follow->distance});
    SceneObject& eye = r.te->scene().create("Eye", r.follower);
    auto& cam = eye.addComponent<Camera>();
    r.follow->target = r.target;
    std::vector<Vec3> seen;
    for (int frame = 0; frame < 30; ++frame) {
        r.te.step(1, 1.0f / 60);
        Mat4 view;
        cam.viewMatrix(view.m);
        if (frame >= 3) seen.push_back(view.transformPoint(r.target->drawnPose().position));
    }
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_LT(distance(seen[i], seen[0]), 1e-3f) << "frame " << i;
}

}  // namespace
}  // namespace swish::test
