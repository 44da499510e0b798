/*
 * Watches the combo and the rim's hard-hit count after the frame's updates and turns a rise or
 * change into a brief narrowing of the view. lateUpdate starts or ages the kick, and kick gives
 * its present size, applied to the angles saved by start.
 */
#include "game/CameraPunch.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "court/GoalHoop.h"
#include "match/GameMgr.h"
#include "platform/engine/Engine.h"
#include "platform/math/Mathf.h"
#include "platform/reflect/Registry.h"

namespace swish {

void CameraPunch::reflect(TypeBuilder<CameraPunch>& b) {
    b.field("degrees", &CameraPunch::degrees);
    b.field("maxSteps", &CameraPunch::maxSteps);
    b.field("duration", &CameraPunch::duration);
    b.field("rimDegrees", &CameraPunch::rimDegrees);
}

void CameraPunch::start() {
    SceneObject* manager = find("GameManager");
    assert(manager && "CameraPunch needs an object named GameManager");
    gm_ = manager ? manager->getComponent<GameMgr>() : nullptr;
    if (SceneObject* hoop = find("Hoop")) hoop_ = hoop->getComponent<GoalHoop>();
    // Starting from the present count keeps earlier hits from causing a kick.
    lastHardHits_ = hoop_ ? hoop_->hardHits() : 0;
    cam_ = getComponent<Camera>();
    assert(cam_ && "CameraPunch sits on a camera");
    if (cam_) {
        baseFov_ = cam_->fieldOfView;
        baseMinH_ = cam_->minHorizontalFieldOfView;
    }
}

float CameraPunch::kick() const {
    if (age_ < 0 || duration <= 0) return 0;
    // In at once, out with a small overshoot: a punch rather than a zoom.
    const float t = std::min(age_ / duration, 1.0f);
    // Full strength at t = 0, zero at 0.4, then slightly negative: at 0.6 the view is wider by
    // 0.28 of the strength.
    return strength_ * std::cos(t * mathf::kPi * 1.25f) * (1 - t);
}

void CameraPunch::lateUpdate() {
    const GameMgr* gm = gm_.get();
    if (!gm || !cam_) return;
    const int32_t hardHits = hoop_ ? hoop_->hardHits() : 0;
    if (gm->combo > lastCombo_ && gm->combo >= 2) {
        // With the defaults, combos 2, 3 and 4 give 1.5, 3 and 4.5 degrees; longer streaks stay at
        // 4.5.
        strength_ = degrees * float(std::min(gm->combo - 1, std::max(maxSteps, 1)));
        age_ = 0;
    } else if (hardHits != lastHardHits_ && rimDegrees > kick()) {
        strength_ = rimDegrees;
        age_ = 0;
    } else if (age_ >= 0) {
        age_ += engine().time().unscaledDeltaTime();
        if (age_ >= duration) age_ = -1;
    }
    lastCombo_ = gm->combo;
    lastHardHits_ = hardHits;
    const float k = kick();
    cam_->fieldOfView = baseFov_ - k;
    // Scaled by the same ratio as the main angle.
    if (baseMinH_ > 0) cam_->minHorizontalFieldOfView = baseMinH_ * (baseFov_ - k) / baseFov_;
}

}  // namespace swish
