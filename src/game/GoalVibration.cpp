#include "game/GoalVibration.h"

#include <cassert>
#include <span>

#include "match/GameMgr.h"
#include "platform/device/Device.h"
#include "platform/engine/Engine.h"
#include "platform/settings/SettingsStore.h"

namespace swish {

void GoalVibration::reflect(TypeBuilder<GoalVibration>&) {}

void GoalVibration::start() {
    SceneObject* manager = find("GameManager");
    assert(manager && "GoalVibration needs an object named GameManager");
    gm_ = manager ? manager->getComponent<GameMgr>() : nullptr;
    // Read from the store, not the manager: the manager may start after this.
    bestBefore_ = engine().settings().getInt("Best", 0);
    if (const GameMgr* gm = gm_.get()) lastScore_ = gm->score;
}

void GoalVibration::update() {
    const GameMgr* gm = gm_.get();
    if (!gm) return;
    // The bonus goal may end the bonus shot in the frame it scores.
    const bool bonus = gm->islastshot || lastShot_;
    lastShot_ = gm->islastshot;
    const int32_t score = gm->score;
    const bool goal = score > lastScore_;
    lastScore_ = score;
    if (!goal) return;
    const bool newBest = !beatBest_ && score > bestBefore_ && bestBefore_ > 0;
    if (score > bestBefore_) beatBest_ = true;
    Device& device = engine().device();
    if (!device.canVibrate() || engine().settings().getInt("vibration", 1) == 0) return;
    if (bonus) device.vibrate(kFireBall);
    else if (newBest) device.vibrate(kNewBest);
    else device.vibrate(kGoal);
}

}  // namespace swish
