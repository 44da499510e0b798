// What the game hands the renderer each drawn frame, without a window: the nets' strands swung
// by a ball, the fire ball's glows, the lights dimmed in slow motion, and which looks are drawn.
#include <gtest/gtest.h>

#include "court/NetSim.h"
#include "platform/render/Drawing.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Widgets.h"
#include "support/TestEngine.h"

namespace swish {
namespace {

const DrawView kView{{0, 2, -10}, {1, 0, 0}, {0, 1, 0}};

struct Court {
    test::TestEngine te;
    DrawnExtras out;
    SceneObject& add(const char* name, const char* look, MeshShape shape, Vec3 at, Vec3 scale) {
        SceneObject& o = te->scene().create(name);
        MeshRenderer& mr = o.addComponent<MeshRenderer>();
        mr.look = look;
        mr.shape = shape;
        o.setPosition(at);
        o.setLocalScale(scale);
        return o;
    }
    // One engine frame, then one drawn frame.
    void frame(const DrawView* view = &kView) {
        te.step();
        te->drawing().produce(*te, view, out);
    }
};

float farthest(const std::vector<Strand>& now, const std::vector<Strand>& rest) {
    float most = 0;
    for (size_t i = 0; i < now.size() && i < rest.size(); ++i) most = std::max(most, distance(now[i].b, rest[i].b));
    return most;
}

TEST(GameDrawing, ANetIsStrandsAndABallDroppingThroughSwingsThem) {
    Court c;
    c.add("Net", "net", MeshShape::Cylinder, {0, 3, 0}, {1, 1.25f, 1});
    SceneObject& ball = c.add("Ball", "ball", MeshShape::Sphere, {5, 3.5f, 0}, {0.5f, 0.5f, 0.5f});
    c.frame();
    ASSERT_EQ(c.out.strands.size(), size_t(2 * NetSim::kRows * NetSim::kColumns));
    const std::vector<Strand> rest = c.out.strands;
    // Straight down through the rim at 6 units per second.
    ball.setPosition({0.2f, 3.5f, 0});
    float most = 0;
    for (int i = 0; i < 40; ++i) {
        ball.setPosition(ball.position() + Vec3{0, -0.1f, 0});
        c.frame();
        most = std::max(most, farthest(c.out.strands, rest));
    }
    EXPECT_GT(most, 0.05f) << "the ball went through the net without moving it";
}

TEST(GameDrawing, OnlyBallsSwingTheNetAndNothingIsHandedOverWithoutAView) {
    Court c;
    c.add("Net", "net", MeshShape::Cylinder, {0, 3, 0}, {1, 1.25f, 1});
    SceneObject& rock = c.add("Rock", "", MeshShape::Sphere, {0.2f, 3.5f, 0}, {0.5f, 0.5f, 0.5f});
    c.frame();
    const std::vector<Strand> rest = c.out.strands;
    for (int i = 0; i < 40; ++i) {
        rock.setPosition(rock.position() + Vec3{0, -0.1f, 0});
        c.frame();
    }
    EXPECT_EQ(farthest(c.out.strands, rest), 0.0f) << "a plain sphere pushed the net";
    c.frame(nullptr);
    EXPECT_TRUE(c.out.strands.empty());
    EXPECT_TRUE(c.out.glows.empty());
}

TEST(GameDrawing, TheFireBallLeavesAGrowingTrailOfGlowsThatGoesWithIt) {
    Court c;
    SceneObject& ball = c.add("Fire", "fireball", MeshShape::Sphere, {0, 2, 0}, {0.5f, 0.5f, 0.5f});
    c.add("Ball", "ball", MeshShape::Sphere, {3, 2, 0}, {0.5f, 0.5f, 0.5f});
    c.frame();
    const size_t first = c.out.glows.size();
    EXPECT_GT(first, 0u);
    for (int i = 0; i < 5; ++i) {
        ball.setPosition(ball.position() + Vec3{0.3f, 0, 0});
        c.frame();
    }
    EXPECT_GT(c.out.glows.size(), first) << "the trail did not grow as the ball moved";
    ball.setActive(false);
    c.frame();
    EXPECT_TRUE(c.out.glows.empty());
}

// Drawn between the physics steps, a ball moves a little every frame: in slow motion, or on a
// fast screen, less each frame than the puffs are apart.
TEST(GameDrawing, AFireBallMovingALittleEachFrameStillLeavesATrail) {
    Court c;
    SceneObject& ball = c.add("Fire", "fireball", MeshShape::Sphere, {0, 2, 0}, {0.5f, 0.5f, 0.5f});
    c.frame();
    const size_t first = c.out.glows.size();
    for (int i = 0; i < 30; ++i) {
        ball.setPosition(ball.position() + Vec3{0.02f, 0, 0});  // a twelfth of its radius
        c.frame();
    }
    EXPECT_GE(c.out.glows.size(), first * 3) << "the trail did not grow as the ball moved";
}

TEST(GameDrawing, TheLightsDimInSlowMotionAndComeBack) {
    Court c;
    c.frame();
    EXPECT_EQ(c.te->drawing().lightLevel, 1.0f);
    c.te->time().setTimeScale(0.3f);
    for (int i = 0; i < 120; ++i) c.frame();
    EXPECT_NEAR(c.te->drawing().lightLevel, 0.55f, 0.01f);
    c.te->time().setTimeScale(1);
    for (int i = 0; i < 120; ++i) c.frame();
    EXPECT_NEAR(c.te->drawing().lightLevel, 1.0f, 0.01f);
}

// How the renderer treats each authored look (see the scenes' MeshRenderer looks).
TEST(GameDrawing, LooksTheRendererNeedsToKnow) {
    test::TestEngine te;
    const Drawing& d = te->drawing();
    EXPECT_LT(d.look("net").shading, 0) << "the net is drawn as strands, not as a mesh";
    EXPECT_TRUE(d.look("floor").isFloor);
    EXPECT_TRUE(d.look("board").anchorsCourt);
    for (const char* big : {"floor", "wall", "ceiling"}) {
        EXPECT_FALSE(d.look(big).castsShadow) << big;
        EXPECT_GT(d.look(big).drawLater, 1e4f) << big << " is drawn before what it hides";
    }
    EXPECT_EQ(d.look("").shading, 0);
    EXPECT_EQ(d.look("no such look").shading, 0);
    EXPECT_NE(d.look("ball").shading, d.look("fireball").shading);
}

}  // namespace
}  // namespace swish
