// The real match scene's shooter starts in the pose the glide gives it at its first point, so
// the view does not jump when the first goal starts the glide.
#include <gtest/gtest.h>

#include "game/Sounds.h"
#include "match/GameMgr.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "support/TestEngine.h"

namespace swish::test {
namespace {

TEST(StartPose, IsTheOneTheGlideLeavesAtTheFirstPoint) {
    TestEngine te;
    ASSERT_EQ(te.loadShipped(), "");
    te.step();
    GameMgr& gm = *te->scene().find("GameManager")->getComponent<GameMgr>();
    SceneObject& shooter = *gm.shooter;
    ASSERT_LT(distance(shooter.position(), gm.points[0]->position()), 1e-4f);
    const Quat authored = shooter.rotation();
    gm.pointindex = 0;
    gm.switchPoint();  // a glide step on the spot: only its turn to the court centre acts
    EXPECT_LT(Quat::angle(authored, shooter.rotation()), 0.01f);
    EXPECT_LT(distance(shooter.position(), gm.points[0]->position()), 1e-4f);
}

}  // namespace
}  // namespace swish::test
