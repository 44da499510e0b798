#pragma once
// Tweens with named parameters that read well at the call site:
//
//   tween::moveTo(panel, {.position = p, .easetype = EaseType::EaseOutExpo, .time = 1.5f});
//   tween::scaleTo(panel, {.scale = Vec3::one(), .time = 0.5f, .ignoretimescale = true});
//
// Unset parameters keep the package defaults: 1 second, ease-out-expo, no loop, scaled time.
// A tween runs on its object: one per kind (a new moveTo replaces a running moveTo), stopped
// when the object is deactivated or destroyed; on an inactive object a call does nothing. A
// time of 0 puts the object at the end at once. Loops never end: Loop starts each cycle over,
// PingPong runs every other cycle backwards (a shake starts over every cycle either way).
#include <cstdint>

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
// Shakes the local rotation about each axis by up to `amount` degrees, dying away over `time`
// as the ease runs from 0 to 1, and back exactly at the start rotation at the end.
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
