// Screen and world through the camera: rays through screen points, the world point under a
// screen point at a depth, the screen point of a world point, and the drawing matrices agreeing
// with all three. Screen origin bottom-left, y up; the camera looks along its forward (+z).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/camera/Camera.h"
#include "platform/math/Mat4.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/Registry.h"
#include "platform/scene/Scene.h"
#include "support/TestEngine.h"

namespace swish::test {
namespace {

struct Pose {
    const char* name;
    Vec3 position;
    Vec3 euler;
    Vec2 screen;
    float fov;
};

class ScreenRoundTrip : public ::testing::TestWithParam<Pose> {};

float angleDeg(Vec3 a, Vec3 b) {
    return std::acos(std::clamp(dot(a.normalized(), b.normalized()), -1.0f, 1.0f)) * mathf::kRad2Deg;
}

TEST_P(ScreenRoundTrip, CentreAndCornersRoundTrip) {
    const Pose& c = GetParam();
    TestEngine te;
    te->setScreenSize(c.screen);
    SceneObject& o = te->scene().create("Cam");
    o.setPosition(c.position);
    o.setEulerAngles(c.euler);
    auto& cam = o.addComponent<Camera>();
    cam.fieldOfView = c.fov;
    EXPECT_FLOAT_EQ(cam.aspect(), c.screen.x / c.screen.y);

    float view[16], proj[16];
    cam.viewMatrix(view);
    cam.projectionMatrix(proj);
    Mat4 v, p;
    std::copy(view, view + 16, v.m);
    std::copy(proj, proj + 16, p.m);
    const Mat4 viewProj = p * v;

    const Vec2 points[] = {c.screen * 0.5f, {0, 0}, {c.screen.x, 0}, {0, c.screen.y}, c.screen, {100, 50}};
    for (Vec2 s : points) {
        SCOPED_TRACE(testing::Message() << "screen " << s.x << "," << s.y);
        const Ray ray = cam.screenPointToRay(s);
        EXPECT_NEAR(ray.direction.length(), 1, 1e-5f);
        const Vec3 w = cam.screenToWorldPoint({s.x, s.y, 12});
        // On the ray, at depth 12 along the forward axis.
        EXPECT_NEAR(cross(w - ray.origin, ray.direction).length(), 0, 1e-3f);
        EXPECT_GT(dot(w - ray.origin, ray.direction), 0);
        EXPECT_NEAR(dot(w - o.position(), o.forward()), 12, 1e-3f);
        EXPECT_NEAR(dot(ray.origin - o.position(), o.forward()), cam.nearClip, 1e-4f) << "starts on the near plane";
        const Vec3 back = cam.worldToScreenPoint(w);
        EXPECT_NEAR(back.x, s.x, 1e-2f);
        EXPECT_NEAR(back.y, s.y, 1e-2f);
        EXPECT_NEAR(back.z, 12, 1e-3f);
        // What is drawn there: normalised device coordinates of the same screen point.
        const Vec3 ndc = viewProj.transformPoint(w);
        EXPECT_NEAR(ndc.x, 2 * s.x / c.screen.x - 1, 1e-4f);
        EXPECT_NEAR(ndc.y, 2 * s.y / c.screen.y - 1, 1e-4f);
        EXPECT_GT(ndc.z, -1);
        EXPECT_LT(ndc.z, 1);
    }
    // The centre looks along forward; bottom to top spans the vertical field of view, and the
    // top of the screen is up.
    EXPECT_NEAR(angleDeg(cam.screenPointToRay(c.screen * 0.5f).direction, o.forward()), 0, 1e-2f);
    const Vec3 bottom = cam.screenPointToRay({c.screen.x / 2, 0}).direction;
    const Vec3 top = cam.screenPointToRay({c.screen.x / 2, c.screen.y}).direction;
    EXPECT_NEAR(angleDeg(bottom, top), c.fov, 1e-2f);
    EXPECT_GT(dot(top - bottom, o.up()), 0);
    const Vec3 left = cam.screenPointToRay({0, c.screen.y / 2}).direction;
    const Vec3 right = cam.screenPointToRay({c.screen.x, c.screen.y / 2}).direction;
    EXPECT_GT(dot(right - left, o.right()), 0);
    const float tanHalf = std::tan(c.fov * mathf::kDeg2Rad / 2);
    EXPECT_NEAR(angleDeg(left, right), 2 * std::atan(tanHalf * c.screen.x / c.screen.y) * mathf::kRad2Deg, 1e-2f);
    // Depth is the distance in front of the camera, not along the ray.
    EXPECT_NEAR(distance(cam.screenToWorldPoint({c.screen.x / 2, c.screen.y / 2, 5}), o.position() + o.forward() * 5), 0,
                1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Poses, ScreenRoundTrip,
                         ::testing::Values(Pose{"AtOrigin", {}, {}, {1280, 720}, 60},
                                           Pose{"TurnedAndRaised", {1, 1.8f, -7}, {15, 200, 0}, {1280, 720}, 60},
                                           Pose{"RolledPortrait", {-3, 2, 4}, {-30, 45, 20}, {720, 1280}, 40}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Camera, PointBehindTheCameraHasNegativeDepth) {
    TestEngine te;
    auto& cam = te->scene().create("Cam").addComponent<Camera>();
    EXPECT_NEAR(cam.worldToScreenPoint({0, 0, -4}).z, -4, 1e-5f);
    EXPECT_NEAR(cam.worldToScreenPoint({1, 0, 5}).x, 640 + 640 / (5 * std::tan(30 * mathf::kDeg2Rad) * 1280 / 720.0f), 1e-2f)
        << "+x is to the right";
}

// A point at the edge of the minimum horizontal angle lands on the screen's side edge in
// portrait; landscape, wide enough already, keeps the authored vertical angle.
TEST(Camera, MinimumHorizontalAngleOpensTheViewOnNarrowScreens) {
    struct Case {
        const char* name;
        Vec2 screen;
        float wantVertical;
    };
    const float portraitV = 2 * std::atan(std::tan(27.5f * mathf::kDeg2Rad) * 1280 / 720) * mathf::kRad2Deg;
    const Case cases[] = {{"landscape", {1280, 720}, 60}, {"portrait", {720, 1280}, portraitV}};
    for (const Case& c : cases) {
        TestEngine te;
        te->setScreenSize(c.screen);
        auto& cam = te->scene().create("Cam").addComponent<Camera>();
        cam.minHorizontalFieldOfView = 55;
        EXPECT_NEAR(cam.verticalFieldOfView(), c.wantVertical, 1e-3f) << c.name;
        const float edge = std::max(27.5f, std::atan(std::tan(30 * mathf::kDeg2Rad) * c.screen.x / c.screen.y) *
                                               mathf::kRad2Deg);
        const Vec3 p{std::tan(edge * mathf::kDeg2Rad) * 5, 0, 5};
        EXPECT_NEAR(cam.worldToScreenPoint(p).x, c.screen.x, 0.05f) << c.name;
        // Rays go through the same projection the picture is drawn with.
        const Ray r = cam.screenPointToRay({c.screen.x, c.screen.y / 2});
        EXPECT_NEAR(r.direction.x / r.direction.z, p.x / p.z, 1e-4f) << c.name;
    }
}

TEST(Camera, MainIsTheFirstActiveCamera) {
    TestEngine te;
    EXPECT_EQ(Camera::main(*te), nullptr);
    SceneObject& a = te->scene().create("A");
    auto& first = a.addComponent<Camera>();
    auto& second = te->scene().create("B").addComponent<Camera>();
    EXPECT_EQ(Camera::main(*te), &first);
    a.setActive(false);
    EXPECT_EQ(Camera::main(*te), &second);
    a.setActive(true);
    EXPECT_EQ(Camera::main(*te), &first);
    te->scene().destroyImmediate(a);
    EXPECT_EQ(Camera::main(*te), &second);
    te->scene().clear();
    EXPECT_EQ(Camera::main(*te), nullptr);
}

TEST(Camera, AuthoredFieldsAreRegistered) {
    TestEngine te;
    const TypeInfo* t = te->registry().find("Camera");
    ASSERT_NE(t, nullptr);
    for (const char* f : {"fieldOfView", "nearClip", "farClip", "background"}) EXPECT_NE(t->field(f), nullptr) << f;
}

}  // namespace
}  // namespace swish::test
