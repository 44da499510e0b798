// The bonus camera on the real match scene, played by the built-in player at half skill over
// several bonus shots per seed, scored and missed: from the release to the level-up the view
// moves and turns a little each frame (no cut back to the follow distance, no swing round the
// ring), stays on the player's side of the backboard and is at rest when the level-up comes;
// the next level starts from that view and turns to the centre without a jump. And what the
// player sees: the fire ball in the middle of the picture with the floor below it, and the ring
// in the picture as the ball comes down on it.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/Autoplay.h"
#include "court/GoalHoop.h"
#include "match/GameMgr.h"
#include "platform/camera/Camera.h"
#include "platform/math/Mathf.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "support/TestEngine.h"

namespace swish::test {
namespace {

float turnDeg(Vec3 a, Vec3 b) { return std::atan2(cross(a, b).length(), dot(a, b)) * mathf::kRad2Deg; }

class BonusCameraMotion : public ::testing::TestWithParam<uint64_t> {};

TEST_P(BonusCameraMotion, NoCutNoSwingAndNoJumpIntoTheNextLevel) {
    EngineConfig cfg = TestEngine::quietConfig();
    cfg.seed = GetParam();
    TestEngine te(cfg);
    ASSERT_EQ(te.loadShipped(), "");
    // Levels of three seconds whose targets are met at once: a bonus shot every few seconds.
    const GameMgr& gm = te.bonusEvery(3);
    std::unique_ptr<FrameDriver> player = makeAutoplay(0.5f, cfg.seed);
    const SceneObject& eye = *te->scene().find("ShooterCam");
    const SceneObject& board = *te->scene().find("Backboard");
    const SceneObject& levelUp = *te->scene().find("LevelUpPanel");

    constexpr int kBonuses = 4;
    int bonuses = 0, followed = 0, levelStarts = 0;
    float largestMove = 0, largestTurn = 0, largestStartTurn = 0, largestAtLevelUp = 0;
    bool inBonus = false;
    int sinceStart = -1;
    Vec3 lastPos = eye.position(), lastFwd = eye.forward(), beforeLast = lastPos, beforeFwd = lastFwd;
    int32_t lastLevel = gm.currentlevel;
    for (int f = 0; f < 120 * 60 && levelStarts < kBonuses; ++f) {
        player->beforeFrame(*te);
        te->step(1.0f / 60);
        const Vec3 pos = eye.position(), fwd = eye.forward();
        if (!inBonus && te->scene().find("FireBall (Clone)") && gm.islastshot && !levelUp.activeSelf()) {
            inBonus = true;
            ++bonuses;
        }
        if (inBonus) {
            ++followed;
            SCOPED_TRACE(testing::Message() << "frame " << f << ", bonus " << bonuses);
            largestMove = std::fmax(largestMove, (pos - lastPos).length());
            largestTurn = std::fmax(largestTurn, turnDeg(lastFwd, fwd));
            ASSERT_LT(pos.z, board.position().z - 1) << "the view went round the backboard";
            if (levelUp.activeSelf()) {
                inBonus = false;
                // The frame before the panel came: the view was already still.
                largestAtLevelUp = std::fmax(largestAtLevelUp, (lastPos - beforeLast).length() + turnDeg(beforeFwd, lastFwd));
            }
        }
        if (gm.currentlevel != lastLevel) {
            lastLevel = gm.currentlevel;
            ++levelStarts;
            sinceStart = 0;
        }
        if (sinceStart >= 0 && sinceStart++ < 120) largestStartTurn = std::fmax(largestStartTurn, turnDeg(lastFwd, fwd));
        beforeLast = lastPos;
        beforeFwd = lastFwd;
        lastPos = pos;
        lastFwd = fwd;
    }
    ASSERT_EQ(levelStarts, kBonuses);
    EXPECT_GT(followed, bonuses * 150);  // 3.3 real seconds of flight each
    // The ball flies at up to 12 units a second, half that in the slow motion.
    EXPECT_LT(largestMove, 0.5f) << "the view cut from one place to another";
    EXPECT_LT(largestTurn, 3.0f) << "the view whipped round";
    EXPECT_LT(largestStartTurn, 6.0f) << "the next level snapped the view to the centre";
    EXPECT_LT(largestAtLevelUp, 1e-3f) << "the level-up came while the view still moved";
}

INSTANTIATE_TEST_SUITE_P(Seeds, BonusCameraMotion, ::testing::Values(1, 2, 3, 4, 5, 6));

class BonusFraming : public ::testing::TestWithParam<uint64_t> {};

TEST_P(BonusFraming, BallInTheMiddleFloorBelowAndRingInViewAsItNears) {
    EngineConfig cfg = TestEngine::quietConfig();
    cfg.seed = GetParam();
    TestEngine te(cfg);
    ASSERT_EQ(te.loadShipped(), "");
    te.bonusEvery(2);
    std::unique_ptr<FrameDriver> player = makeAutoplay(0.5f, cfg.seed);
    const Camera& cam = *te->scene().find("ShooterCam")->getComponent<Camera>();
    const SceneObject& hoop = *te->scene().find("Hoop");
    const SceneObject& levelUp = *te->scene().find("LevelUpPanel");
    const Vec2 screen = te->screenSize();
    int followed = 0, nearing = 0, noFloor = 0, ringOut = 0;
    float worstBand = 0, worstBandFrame = -1;  // the ball's height on the screen, 0 middle, 1 edge
    for (int f = 0; f < 20 * 60 && !levelUp.activeSelf(); ++f) {
        player->beforeFrame(*te);
        te->step(1.0f / 60);
        const SceneObject* ball = te->scene().find("FireBall (Clone)");
        if (!ball || levelUp.activeSelf()) continue;
        ++followed;
        SCOPED_TRACE(testing::Message() << "frame " << f);
        const Vec3 b = cam.worldToScreenPoint(ball->position());
        ASSERT_GT(b.z, 0) << "the ball went behind the view";
        ASSERT_GE(b.x, 0);
        ASSERT_LE(b.x, screen.x);
        const float band = std::fabs(2 * b.y / screen.y - 1);
        // It leaves from the resting ball's place low in the picture; the view has a moment to find it.
        if (followed > 6 && band > worstBand) worstBand = band, worstBandFrame = float(f);
        // The floor shows along the bottom of the picture.
        if (cam.screenPointToRay({screen.x / 2, 0}).direction.y >= 0) ++noFloor;
        const Vec3 ring = hoop.transformPoint(GoalHoop::kRingCentre);
        const Vec3 gap = ring - ball->position();
        if (std::hypot(gap.x, gap.z) < 3) {
            ++nearing;
            const Vec3 r = cam.worldToScreenPoint(ring);
            if (!(r.z > 0 && r.x >= 0 && r.x <= screen.x && r.y >= 0 && r.y <= screen.y)) ++ringOut;
        }
    }
    EXPECT_TRUE(levelUp.activeSelf());
    EXPECT_GT(followed, 150);
    EXPECT_GT(nearing, 10);
    EXPECT_EQ(noFloor, 0) << "frames whose picture shows no floor";
    EXPECT_EQ(ringOut, 0) << "frames with the ring out of the picture as the ball nears it";
    EXPECT_LT(worstBand, 0.6f) << "the ball strayed from the middle of the picture at frame " << worstBandFrame;
}

INSTANTIATE_TEST_SUITE_P(Seeds, BonusFraming, ::testing::Values(1, 2, 3, 4, 5, 6));

}  // namespace
}  // namespace swish::test
