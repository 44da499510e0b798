#pragma once
// A short zoom kick of the camera on every combo goal, bigger as the streak grows, and a
// smaller one when a ball clangs hard off the rim. It only narrows the view for a moment (no
// transform moves), so the shooter's glide and the follow camera never see it.
#include <cstdint>

#include "platform/camera/Camera.h"
#include "platform/core/Reflect.h"
#include "platform/scene/Component.h"

namespace swish {

class GameMgr;
class GoalHoop;

class CameraPunch final : public Component {
public:
    explicit CameraPunch(SceneObject& o) : Component(o) {}
    static void reflect(TypeBuilder<CameraPunch>& b);
    void start() override;
    void lateUpdate() override;

    float degrees = 1.5f;   // narrowing of the second goal of a streak; each further goal adds one more
    int32_t maxSteps = 3;   // the kick stops growing here
    float duration = 0.35f; // real seconds
    float rimDegrees = 0.8f; // a hard hit on the rim (the object named Hoop)

    // The narrowing now, in degrees (0 when at rest).
    float kick() const;

private:
    Ref<GameMgr> gm_;
    Ref<GoalHoop> hoop_;
    int32_t lastHardHits_ = 0;
    Camera* cam_ = nullptr;
    float baseFov_ = 60, baseMinH_ = 0;
    int32_t lastCombo_ = 0;
    float strength_ = 0;
    float age_ = -1;
};

}  // namespace swish
