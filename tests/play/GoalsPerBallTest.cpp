// The built-in player on the real match scene, in this process, with a witness on the goal
// trigger: across long runs no ball scores more than once.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "app/Autoplay.h"
#include "game/Sounds.h"
#include "match/GameMgr.h"
#include "match/GoalArea.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"
#include "platform/sceneio/SceneManager.h"
#include "support/TestEngine.h"

namespace swish::test {
namespace {

// Sits on the goal trigger after the goal component, so for every entry it sees whether that
// entry changed the score, and puts each goal down to the ball that made it.
class GoalWitness final : public Component {
public:
    explicit GoalWitness(SceneObject& o) : Component(o) {}
    GameMgr* gm = nullptr;
    std::map<int32_t, int>* goalsByBall = nullptr;
    int32_t seenScore = 0;
    void onTriggerEnter(Collider& other) override {
        if (gm->score == seenScore) return;
        seenScore = gm->score;
        ++(*goalsByBall)[other.object().instanceId()];
    }
};

class GoalsPerBall : public ::testing::TestWithParam<uint64_t> {};

TEST_P(GoalsPerBall, NoBallScoresTwiceInTenMinutesOfPlayAtHalfSkill) {
    EngineConfig cfg = TestEngine::quietConfig();
    cfg.seed = GetParam();
    TestEngine te(cfg);
    ASSERT_EQ(te.loadShipped(), "");
    std::unique_ptr<FrameDriver> player = makeAutoplay(0.5f, cfg.seed);
    std::map<int32_t, int> goalsByBall;
    const int frames = 600 * 60;
    for (int f = 0; f < frames; ++f) {
        // Each new match (the player retries after a game over) gets its own witness.
        SceneObject* goal = te->scene().find("GoalArea");
        ASSERT_NE(goal, nullptr);
        if (!goal->getComponent<GoalWitness>()) {
            auto& w = goal->addComponent<GoalWitness>();
            w.gm = te->scene().find("GameManager")->getComponent<GameMgr>();
            w.goalsByBall = &goalsByBall;
        }
        player->beforeFrame(*te);
        te->step(1.0f / 60);
    }
    int goals = 0;
    for (const auto& [ball, n] : goalsByBall) {
        EXPECT_EQ(n, 1) << "ball " << ball << " scored " << n << " times";
        goals += n;
    }
    EXPECT_GE(goals, 50) << "the player must score often for this to mean anything";
}

INSTANTIATE_TEST_SUITE_P(Seeds, GoalsPerBall, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace swish::test
