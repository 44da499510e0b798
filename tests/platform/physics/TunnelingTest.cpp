// A continuous ball at full shot speed never passes through a rim sphere, head on or grazing,
// from any direction. Grazing paths are timed so that the discrete steps straddle the sphere:
// only the swept test can see them.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>

#include "PhysicsFixture.h"

namespace swish::test {
namespace {

constexpr float kRim = 0.042f;
constexpr float kSpeed = 12;

struct TunnelCase {
    int index;  // of the direction, for the test's name
    Vec3 direction;
    float radius;
    bool grazing;
    bool shared;  // the rim sphere shares its object with another collider, as on the hoop
};

std::string caseName(const ::testing::TestParamInfo<TunnelCase>& i) {
    auto sign = [](float v) { return v > 0 ? 'P' : v < 0 ? 'N' : '0'; };
    const Vec3 d = i.param.direction;
    std::string name = "d";
    name += std::to_string(i.param.index);
    name += '_';
    name += sign(d.x);
    name += sign(d.y);
    name += sign(d.z);
    name += i.param.radius < 0.3f ? "_r25" : "_r50";
    name += i.param.grazing ? "_grazing" : "_headOn";
    if (i.param.shared) name += "_shared";
    return name;
}

Vec3 somePerpendicular(Vec3 d) {
    const Vec3 a = std::fabs(d.y) < 0.9f ? Vec3::up() : Vec3::right();
    return cross(d, a).normalized();
}

class Tunneling : public ::testing::TestWithParam<TunnelCase> {};

TEST_P(Tunneling, FastBallNeverPassesThroughARimSphere) {
    const TunnelCase& c = GetParam();
    TestEngine te;
    const Vec3 rimCenter{1, 2, 3};
    SceneObject& rim = makeSphere(*te, "Rim", rimCenter, kRim);
    if (c.shared) {
        auto& other = rim.addComponent<SphereCollider>();
        other.setRadius(kRim);
        other.setCenter({0, 0, -20});  // far behind the ball's start
    }
    const Vec3 dir = c.direction.normalized();
    const float reach = c.radius + kRim;
    const float offset = c.grazing ? reach - 0.02f : 0.0f;
    // Steps of 0.24: the ball is 0.12 short of the closest point at one step, 0.12 past it at the next.
    const float approach = 8 * kSpeed * kStep + 0.5f * kSpeed * kStep;
    Ball ball = makeBall(*te, "Ball", rimCenter - dir * approach + somePerpendicular(dir) * offset, c.radius, true, 0.6f);
    ball.body->setUseGravity(false);
    ball.body->setVelocity(dir * kSpeed);

    float deepest = 0;
    for (int i = 0; i < 30; ++i) {
        te.step(1, kStep);
        deepest = std::max(deepest, reach - distance(ball.obj->position(), rimCenter));
    }
    EXPECT_EQ(ball.log->hitsWith("Rim"), 1);
    EXPECT_LT(deepest, 0.045f) << "overlapped the rim";
    const Vec3 v = ball.body->velocity();
    if (c.grazing) {
        EXPECT_LT(dot(v.normalized(), dir), std::cos(10 * 3.1415927f / 180)) << "not deflected";
    } else {
        EXPECT_LT(dot(v, dir), 0) << "a head-on ball comes back";
        EXPECT_LT(dot(ball.obj->position() - rimCenter, dir), 0) << "ended behind the rim";
    }
}

std::vector<TunnelCase> cases() {
    const Vec3 dirs[] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},  {0, -1, 0}, {0, 0, 1},
                         {0, 0, -1}, {1, 1, 0},  {1, -1, 1}, {-1, 2, -3}, {0.3f, -1, 0.2f}};
    std::vector<TunnelCase> out;
    for (int i = 0; i < int(std::size(dirs)); ++i)
        for (float r : {0.25f, 0.5f})
            for (bool g : {false, true}) out.push_back({i, dirs[i], r, g, false});
    for (int i = 0; i < int(std::size(dirs)); ++i)
        for (bool g : {false, true}) out.push_back({i, dirs[i], 0.25f, g, true});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Directions, Tunneling, ::testing::ValuesIn(cases()), caseName);

}  // namespace
}  // namespace swish::test
