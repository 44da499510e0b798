#pragma once
// Vibrates the device on a goal: a short tap on a goal, a longer pattern on the fire ball's
// goal and on the goal that first beats the best score of the visit. Only where the device
// vibrates and the player has not turned it off (setting "vibration", on by default).
#include <cstdint>

#include "platform/scene/Component.h"
#include "platform/core/Reflect.h"

namespace swish {

class GameMgr;

class GoalVibration final : public Component {
public:
    explicit GoalVibration(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<GoalVibration>& b);
    void start() override;
    void update() override;

    static constexpr int32_t kGoal[] = {35};
    static constexpr int32_t kFireBall[] = {90, 60, 90, 60, 160};
    static constexpr int32_t kNewBest[] = {60, 50, 60, 50, 60, 50, 220};

private:
    Ref<GameMgr> gm_;
    int32_t lastScore_ = 0;
    int32_t bestBefore_ = 0;  // the best score when the match started
    bool beatBest_ = false;
    bool lastShot_ = false;  // the bonus shot was under way last frame
};

}  // namespace swish
