#pragma once
// Tweens with named parameters that read well at the call site:
//
//   tween::moveTo(panel, {.position = p, .easetype = EaseType::EaseOutExpo, .time = 1.5f});
//   tween::scaleTo(panel, {.scale = Vec3::one(), .time = 0.5f, .ignoretimescale = true});
//
// Unset parameters keep the package defaults: 1 second, ease-out-expo, no loop, scaled time.
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace swish {

class SceneObject;

enum class EaseType : int32_t {
    Linear,
    EaseInQuad, EaseOutQuad, EaseInOutQuad,
    EaseInCubic, EaseOutCubic, EaseInOutCubic,
    EaseInExpo, EaseOutExpo, EaseInOutExpo,
    EaseInSine, EaseOutSine, EaseInOutSine,
};
enum class LoopType : int32_t { None, Loop, PingPong };

float ease(EaseType type, float t);  // 0..1 -> eased 0..1 (exact at both ends)

struct MoveTo {
    Vec3 position{};
    EaseType easetype = EaseType::EaseOutExpo;
    float time = 1;
    LoopType looptype = LoopType::None;
    bool ignoretimescale = false;
    float delay = 0;
};
struct ScaleTo {
    Vec3 scale{1, 1, 1};
    EaseType easetype = EaseType::EaseOutExpo;
    float time = 1;
    LoopType looptype = LoopType::None;
    bool ignoretimescale = false;
    float delay = 0;
};
// Shakes the local rotation about each axis by up to `amount` degrees, dying away over `time`.
struct ShakeRotation {
    Vec3 amount{};
    EaseType easetype = EaseType::EaseOutExpo;
    float time = 1;
    LoopType looptype = LoopType::None;
    bool ignoretimescale = false;
    float delay = 0;
};

namespace tween {
void moveTo(SceneObject& target, const MoveTo& p);
void scaleTo(SceneObject& target, const ScaleTo& p);
void shakeRotation(SceneObject& target, const ShakeRotation& p);
void stopAll(SceneObject& target);
int count(const SceneObject& target);  // running tweens on the object
}  // namespace tween

}  // namespace swish
