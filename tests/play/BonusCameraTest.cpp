// The bonus shot on the real match scene, thrown by the built-in player: from the release of the
// fire ball to the level-up the view stays on the player's side of the hoop with the ball and
// the ring on the screen, whether the ball scores or not.
#include <gtest/gtest.h>

#include <memory>

#include "app/Autoplay.h"
#include "court/GoalHoop.h"
#include "game/Sounds.h"
#include "match/GameMgr.h"
#include "platform/camera/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "support/TestEngine.h"

namespace swish::test {
namespace {

constexpr Vec3 kRingCentre = GoalHoop::kRingCentre;

bool onScreen(const Camera& cam, Vec3 world, Vec2 screen) {
    const Vec3 s = cam.worldToScreenPoint(world);
    return s.z > 0 && s.x >= 0 && s.x <= screen.x && s.y >= 0 && s.y <= screen.y;
}

class BonusCamera : public ::testing::TestWithParam<uint64_t> {};

TEST_P(BonusCamera, KeepsBallAndRingInViewFromBehindForTheWholeFlight) {
    EngineConfig cfg = TestEngine::quietConfig();
    cfg.seed = GetParam();
    TestEngine te(cfg);
    ASSERT_EQ(te.loadShipped(), "");
    // A level of two seconds whose target is met at once: the bonus shot comes at five.
    te.bonusEvery(2);
    std::unique_ptr<FrameDriver> player = makeAutoplay(0.5f, cfg.seed);
    const Camera& cam = *te->scene().find("ShooterCam")->getComponent<Camera>();
    const SceneObject& hoop = *te->scene().find("Hoop");
    const SceneObject& levelUp = *te->scene().find("LevelUpPanel");
    int followed = 0;
    for (int f = 0; f < 20 * 60 && !levelUp.activeSelf(); ++f) {
        player->beforeFrame(*te);
        te->step(1.0f / 60);
        const SceneObject* ball = te->scene().find("FireBall (Clone)");
        if (!ball || levelUp.activeSelf()) continue;
        ++followed;
        const Vec3 ring = hoop.transformPoint(kRingCentre);
        const Vec3 eye = cam.object().position();
        SCOPED_TRACE("frame " + std::to_string(f));
        ASSERT_LT(eye.z, ring.z) << "the view swung round to the far side of the hoop";
        ASSERT_TRUE(onScreen(cam, ball->position(), te->screenSize())) << "the ball left the view";
        ASSERT_TRUE(onScreen(cam, ring, te->screenSize())) << "the ring left the view";
    }
    EXPECT_TRUE(levelUp.activeSelf());
    EXPECT_GT(followed, 150);  // 3.3 real seconds of flight
}

INSTANTIATE_TEST_SUITE_P(Seeds, BonusCamera, ::testing::Values(1, 2, 3, 4, 5));

}  // namespace
}  // namespace swish::test
